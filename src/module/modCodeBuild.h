// Distance codes in compact form: the construction and local search behind
// --code. A strand of n bases is a 64-bit word of 2-bit digits in the
// window code (A 0, C 1, G 2, T 3, first base highest), so that the
// complement of a word is the word XOR all ones and addition over GF(4)
// (with 2 and 3 as the field's two other elements) is XOR.
//
// Every code word c casts a shadow: the words within distance D - 1 of c,
// of its reverse complement, and (for the Sequence-Levenshtein distance,
// which reversal does not keep) the reverse complements of the words near
// c. A word may join a code exactly when no code word's shadow holds it;
// the shadows are spelt out word by word (the balls of CodeBall) and kept
// as a bitmap (greedy construction) or as counts (local search) over all
// 4^n words, which bounds n (uiCodeMostCountLength, uiCodeMostBitmapLength).
//
// These are the builder's fast forms: the set it makes is judged by the
// plain check of --check before it is written (modCode), never by them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modDistance.h"

// What a code must keep: its strands' length, least distance and metric,
// and whether the distance holds against reverse complements too.
struct CodeRule {
    uint32_t uiLength = 0;            // n, bases per strand, 1..32
    uint32_t uiDistance = 1;          // D: distinct strands differ by at least D
    DistanceKind eMetric = dkHamming; // which distance
    bool bRevComp = false;            // also every strand against every reverse complement, its own included
};

// Longest strands whose shadows are kept as counts (local search): 4^12 counts of 16 bits.
inline constexpr uint32_t uiCodeMostCountLength = 12;
// Longest strands whose shadows are kept as a bitmap (greedy): 4^14 bits.
inline constexpr uint32_t uiCodeMostBitmapLength = 14;

// A bitmap over the 4^n words.
struct CodeBitmap {
    std::vector<uint64_t> vuiBits;
    bool Test(uint64_t w) const { return (vuiBits[w >> 6] >> (w & 63)) & 1; }
    void Set(uint64_t w) { vuiBits[w >> 6] |= uint64_t(1) << (w & 63); }
};

// The state of a local search over a code: counts of shadows per word, the
// code's members and where each stands in the list.
struct CodeSearch {
    CodeRule rule;
    const CodeBitmap* pAdmissible = nullptr; // words that pass every strand rule
    std::vector<uint16_t> vuiShadow;         // per word: shadows of code words that hold it
    std::vector<uint64_t> vuiCode;           // the code, in no particular order
    std::vector<uint32_t> vuiPlace;          // per word: 1 + its index in vuiCode, 0 when not a member
    uint64_t uiState = 0;                    // the search's splitmix64 stream
};

// Reverse complement of a word of n bases.
uint64_t CodeRevComp(uint64_t w, uint32_t n);

// Text of a word of n bases; the word of a text (A, C, G, T only).
std::string CodeText(uint64_t w, uint32_t n);
uint64_t CodeWordOf(const std::string& s);

// Distance of two words of n bases under the metric (Levenshtein and
// Sequence-Levenshtein by their dynamic programmes).
uint32_t CodeDistance(DistanceKind eMetric, uint64_t a, uint64_t b, uint32_t n);

// Appends to vuiOut every word of n bases within distance r of x under the
// metric, some of them more than once; x itself among them.
void CodeBall(DistanceKind eMetric, uint64_t x, uint32_t n, uint32_t r, std::vector<uint64_t>& vuiOut);

// Appends the shadow of word c under the rule (see the top of this file).
void CodeShadow(const CodeRule& rule, uint64_t c, std::vector<uint64_t>& vuiOut);

// True when a word may stand in a code with reverse complements: its own
// reverse complement is at least D away (always true without them).
bool CodeSelfFits(const CodeRule& rule, uint64_t w);

// Greedy: takes the words of vuiOrder in turn, each that no shadow of the
// words taken holds (in the bitmap blocked, 4^n bits, updated); returns
// them. Stops at uiMost words.
std::vector<uint64_t> CodeGreedy(const CodeRule& rule, const std::vector<uint64_t>& vuiOrder, CodeBitmap& blocked,
                                 uint64_t uiMost);

// Starts a local search on the code vuiStart (a valid code of admissible
// words); uiSeed seeds its stream.
void CodeSearchBegin(CodeSearch& cs, const CodeRule& rule, const CodeBitmap& admissible,
                     const std::vector<uint64_t>& vuiStart, uint64_t uiSeed);

// One move: a word outside the code held by one or two shadows, the
// members whose shadows hold it taken out, and the words then free near
// them packed back in random order, the held word first. The move is kept
// when the code did not shrink (with bMayLose, when it lost at most one
// strand: a kick out of a local optimum), else undone. Returns the gain.
int CodeSearchMove(CodeSearch& cs, bool bMayLose);
