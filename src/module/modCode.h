// Distance codes (--code): the largest set of strands of length L_s whose
// every two strands are at least D apart (Hamming, edit or
// Sequence-Levenshtein distance, with --distance-rc also against every
// reverse complement), each strand passing the per-strand rules of the
// configuration and options (GC window, GC ends, longest run, L_sc, L_hp,
// L_sl, forbidden and included sequences, the Tm and hairpin windows). The
// window rule does not apply to a code, nor does the criton library.
//
// A set is built in three steps: the strands that pass the rules are
// listed (all 4^L_s words up to 14 bases); a construction (the best coset of
// a linear code over GF(4) for the Hamming distance, then a greedy pass in
// lexicographic order over every listed strand) makes a code; up to 12
// bases a local search takes strands out and packs more in until it finds
// no gain for a while or the time bound (--code-time) ends it. The set is
// then judged by the plain check of --check (modCheck, with the same
// distance options) and written as a normal run writes its sets; a set that
// fails it is not written.
//
// The construction wing: modCodeBuild (compact words, balls, greedy, local
// search) and modCodeLinear (linear codes and their cosets); this module is
// the driver above them and the only one the rest of the program includes.
#pragma once

#include <cstdint>
#include <string>

#include "modCodeBuild.h"

// Gives the builder's state its program-start values.
void ResetCode();

// After validation, with --code: ends the process with status 2 and a
// message on standard error when the options and settings do not make a
// code the builder can build (no distance, two distances, strands too long
// for the distance, neighbouring sequences, pair windows, --walk, --improve).
void CheckCodeSettings();

// Prints, in place of the criton library's lines, what the builder makes.
void CodeAnnounce();

// Builds set uiSet (see the top of this file), writes its strands, the
// console lines and the count line; the improvement's outcome goes to the
// log. Ends the process with status 6 when the plain check fails the set.
void CodeSet(uint32_t uiSet);

// The rule the options ask for, for the strands of L_s bases.
CodeRule CodeRuleOfOptions();

// The rule's words as the console and log give it: "Hamming distance >= 3
// (also to reverse complements)".
std::string CodeRuleText(const CodeRule& rule);
