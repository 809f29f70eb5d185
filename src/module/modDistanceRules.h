// Distance rules of new sets (--min-hamming, --min-edit, --min-seqlev,
// --distance-rc, --max-run, --two-channel): the tests a finished strand must pass, alone
// and with the strands of its set, as the search, the improvement and (for
// --max-run and --two-channel) the walk apply them, and the rules as the log states them.
// Without a rule every test passes at once and nothing is computed.
//
// A pair passes when each distance given is at least its bound; with
// --distance-rc also the distance of each strand to the reverse complement
// of the other (both ways: the Sequence-Levenshtein distance is not
// symmetric under reversal), and a strand alone when it is at least the
// bound from its own reverse complement.
//
// Kept in step with: the check's distance rules (modCheck), which judge the
// same rules with plain pairwise loops of their own.
//
// Thread use: DistanceStrandPasses and DistancePairPasses only read the
// options, so the improvement's moves call them on their threads; the
// search's state (DistanceAdmit, DistanceNoteAccepted) belongs to the main
// thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Empties the accepted strands.
void ResetDistanceRules();

// True when some distance rule is given (--max-run and --two-channel among them).
bool DistanceRulesGiven();

// True when a rule on pairs is given (--min-hamming, --min-edit, --min-seqlev).
bool DistancePairRulesGiven();

// The tests of one strand: its longest run of one base, its first two
// bases (--two-channel), and with --distance-rc its distance to its own
// reverse complement.
bool DistanceStrandPasses(std::string_view svStrand);

// The test of a strand's beginning that a growing strand can fail early:
// with --two-channel a strand may not start with GG.
bool DistancePrefixPasses(std::string_view svPrefix);

// The pair tests: every distance given between the two strands (and with
// --distance-rc to each other's reverse complements) reaches its bound.
bool DistancePairPasses(std::string_view svEarlier, std::string_view svLater);

// The search's test of finished strand sStrand of set uiSet: alone and with
// every strand of the set noted before it.
bool DistanceAdmit(uint32_t uiSet, const std::string& sStrand);

// Notes a strand the search accepted into set uiSet (a new set number
// forgets the strands of the set before).
void DistanceNoteAccepted(uint32_t uiSet, const std::string& sStrand);

// True when every strand of the set passes alone and every pair passes.
bool DistanceSetHolds(const std::vector<std::string>& vsSet);

// True when each strand from uiFirstNew on passes with every strand before
// it (the pair tests only: each passed alone when it was listed).
bool DistanceNewHold(const std::vector<std::string>& vsSet, size_t uiFirstNew);

// The line log.txt gets when a rule is given ("Distance rules: Hamming
// distance at least 5, longest run of one base 2 (--min-hamming,
// --max-run)\n"); empty
// otherwise.
std::string DistanceRulesLogText();
