// Linear codes over GF(4) for --code: a parity-check matrix built column by
// column so that any D - 1 of its columns are independent (the code then
// keeps Hamming distance D: shortened Hamming codes for D 3, and greedy
// Gilbert-Varshamov codes in general), and the words of one coset of it,
// read as strands with a chosen assignment of the four field elements to
// the four bases. Which coset and assignment: the one that keeps the most
// strands of a sample through the strand rules.
//
// Field elements are the digits 0..3 with XOR as addition (2 and 3 the
// roots of x^2 + x + 1); a strand's word is its digits in the window code.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

// A linear code of length n given by its parity-check columns, and the
// systematic form that spells out its cosets.
struct LinearCode {
    uint32_t n = 0;                  // length
    uint32_t uiRedundancy = 0;       // rows of the parity-check matrix
    std::vector<uint32_t> vuiColumn; // per position: its column, 2 bits per row
    std::vector<uint32_t> vuiInfo;   // positions set freely (the code has 4^size words)
    std::vector<uint32_t> vuiPivot;  // positions that the syndrome then fixes
    std::vector<uint64_t> vuiParity; // per syndrome: the word on the pivot positions that gives it
};

// Product in GF(4).
uint32_t GF4Mul(uint32_t a, uint32_t b);

// A code of length n and Hamming distance at least D with the fewest rows
// the greedy column search finds (trying the columns in rising order and
// in a few orders drawn from uiSeed); false when none with at most
// uiMostRows rows (then no code is made).
bool LinearCodeBuild(uint32_t n, uint32_t D, uint64_t uiSeed, uint32_t uiMostRows, LinearCode& lc);

// Syndrome of a word (its digits as field elements).
uint64_t LinearSyndrome(const LinearCode& lc, uint64_t w);

// The word of the coset of syndrome uiSyndrome whose free positions hold
// the digits of uiInfo (one digit per free position, the first highest).
uint64_t LinearCosetWord(const LinearCode& lc, uint64_t uiSyndrome, uint64_t uiInfo);

// Calls fnWord with each word of the coset of syndrome uiSyndrome, with
// its digits mapped by auiMap, until it returns false.
void LinearCosetWords(const LinearCode& lc, uint64_t uiSyndrome, const uint8_t (&auiMap)[4],
                      const std::function<bool(uint64_t)>& fnWord);

// Word w with each digit x replaced by auiMap[x].
uint64_t MapDigits(uint64_t w, uint32_t n, const uint8_t (&auiMap)[4]);

// An additive code (closed under addition only, as GF(2)^2n): position p
// adds vuiHigh[p] for the high bit of its digit and vuiLow[p] for the low
// bit to an m-bit syndrome; the code is the words of syndrome 0, a coset
// those of another, 2^(2n - m) words each. Any D - 1 positions' spans meet
// only in 0, so the code keeps Hamming distance D.
struct AdditiveCode {
    uint32_t n = 0;
    uint32_t uiRows = 0;           // m, bits of a syndrome
    std::vector<uint32_t> vuiHigh; // per position
    std::vector<uint32_t> vuiLow;  // per position
};

// An additive code of length n and Hamming distance at least D with the
// fewest rows (at most uiMostRows, at least uiLeastRows) that random greedy
// choices of each position's two columns find, uiTries orders per number
// of rows drawn from uiSeed; false when none.
bool AdditiveCodeBuild(uint32_t n, uint32_t D, uint64_t uiSeed, uint32_t uiLeastRows, uint32_t uiMostRows,
                       uint32_t uiTries, AdditiveCode& ac);

// Syndrome of a word of the additive code's length.
uint32_t AdditiveSyndrome(const AdditiveCode& ac, uint64_t w);
