// Distances between strands: Hamming, edit (Levenshtein) and
// Sequence-Levenshtein distance, each exact and in a bounded form that stops
// as soon as the distance reaches a bound, and each also against the
// reverse complement of the second strand. The distance rules of new sets,
// the check's distance report and the code builder all measure with these.
//
// Definitions (a of length n, b of length m, letters compared as bytes):
// - Hamming: the positions 0 .. min(n, m) - 1 at which a and b differ, plus
//   |n - m| (a strand of another length differs in the missing positions).
// - Edit: the least number of substitutions, insertions and deletions of
//   single letters that turn a into b (the Levenshtein table D, D[i][j] the
//   distance of the first i letters of a and the first j letters of b).
// - Sequence-Levenshtein: the edit distance of a barcode that a read
//   continues with other sequence. An insertion pushes the barcode's last
//   letter out of the n letters read, a deletion pulls in a letter of what
//   follows, so the alignment ends free: the least D[i][m] over i (a's tail
//   cut off) and D[n][j] over j (b's tail cut off), i.e. the minimum over
//   the last row and the last column of the table. It is symmetric, at most
//   the edit distance and at most the Hamming distance for equal lengths.
//
// Bounded forms (...Within, bound k): the distance when it is below k, else
// k. The edit forms compute only the band |i - j| < k of the table (a cell
// outside it is at least k) and stop when a whole row reaches k (row minima
// never fall), so a pair far apart costs n * (2k - 1) cells at most.
//
// Packed strands: a strand of at most 32 letters A, C, G, T packed in the
// window code of modCoding.h (two bits a letter, the first letter highest);
// the Hamming distance of two packed strands of one length is one XOR and
// one popcount.
//
// Thread use: no state; every function may run on any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The three distances the rules and reports measure.
enum DistanceKind : uint8_t {
    dkHamming = 0, // substitutions only, positions fixed
    dkEdit = 1,    // substitutions, insertions and deletions
    dkSeqLev = 2,  // edit distance with the alignment's end free
};

// Longest strand a packed code holds.
inline constexpr uint32_t uiDistancePackMax = 32;

// Hamming distance of a and b (see the header comment for other lengths).
uint32_t HammingDistance(std::string_view svA, std::string_view svB);

// min(Hamming distance, uiBound); stops at the bound.
uint32_t HammingWithin(std::string_view svA, std::string_view svB, uint32_t uiBound);

// Edit (Levenshtein) distance of a and b.
uint32_t EditDistance(std::string_view svA, std::string_view svB);

// min(edit distance, uiBound), by the banded table; 0 when uiBound is 0.
uint32_t EditWithin(std::string_view svA, std::string_view svB, uint32_t uiBound);

// Sequence-Levenshtein distance of a and b.
uint32_t SeqLevDistance(std::string_view svA, std::string_view svB);

// min(Sequence-Levenshtein distance, uiBound), by the banded table.
uint32_t SeqLevWithin(std::string_view svA, std::string_view svB, uint32_t uiBound);

// The distance of kind eKind.
uint32_t DistanceOf(DistanceKind eKind, std::string_view svA, std::string_view svB);

// min(distance of kind eKind, uiBound).
uint32_t DistanceWithin(DistanceKind eKind, std::string_view svA, std::string_view svB, uint32_t uiBound);

// Reverse complement: reversed, A<->T and C<->G; other bytes unchanged.
std::string DistanceRevComp(std::string_view svStrand);

// min(distance of kind eKind between a and the reverse complement of b, uiBound).
uint32_t DistanceRcWithin(DistanceKind eKind, std::string_view svA, std::string_view svB, uint32_t uiBound);

// The distance of a to the reverse complement of b.
uint32_t DistanceRcOf(DistanceKind eKind, std::string_view svA, std::string_view svB);

// The name of a kind as the outputs give it: "Hamming", "edit", "Sequence-Levenshtein".
const char* DistanceKindName(DistanceKind eKind);

// True when a strand packs: at most 32 letters, each A, C, G or T.
bool DistancePacks(std::string_view svStrand);

// Packed code of a strand that packs (window code, first letter highest).
uint64_t DistancePack(std::string_view svStrand);

// Packed code of the reverse complement of a packed strand of uiLen letters.
uint64_t DistancePackedRevComp(uint64_t uiCode, uint32_t uiLen);

// Hamming distance of two packed strands of the same length.
inline uint32_t HammingPacked(uint64_t uiA, uint64_t uiB)
{
    uint64_t uiDiff = uiA ^ uiB;
    return static_cast<uint32_t>(__builtin_popcountll((uiDiff | (uiDiff >> 1)) & 0x5555555555555555ULL));
}

// The edit distance the window rule guarantees between two strands of
// uiLen letters that share no window of uiWindow letters: every edit
// breaks at most uiWindow of the uiLen - uiWindow + 1 windows, so at least
// ceil((uiLen - uiWindow + 1) / uiWindow) edits; 0 when uiWindow is 0 or
// above uiLen. It bounds the Hamming distance too.
uint32_t WindowRuleDistance(uint32_t uiLen, uint32_t uiWindow);

// The longest run of one letter in a strand (0 for an empty strand).
uint32_t LongestRun(std::string_view svStrand);

// ------------------------------------------------------------ sets

// Pairs at the least distance a set's figures keep (the first ones found).
inline constexpr size_t uiDistancePairsKept = 100;

// One distance of one set, exact over every pair, as the reports give it.
// Among strands: pairs i < j. To reverse complements: every strand i and
// the reverse complement of every strand j, i == j included; the pair's
// distance is the least of d(s_i, rc(s_j)) and d(s_j, rc(s_i)) (the same
// for Hamming and edit distance), pairs i <= j.
struct DistanceFigures {
    DistanceKind eKind = dkHamming;
    bool bRc = false;                                       // to the reverse complements
    uint32_t uiMin = 0;                                     // least distance; 0 with no pair (vuiNearest empty)
    uint64_t uiPairsAtMin = 0;                              // pairs at uiMin
    std::vector<std::pair<uint32_t, uint32_t>> vPairsAtMin; // the first uiDistancePairsKept, by index from 0
    std::vector<uint32_t> vuiNearest;                       // per strand, the distance to its nearest partner
    std::vector<uint64_t> vuiHistogram;                     // [d]: strands whose nearest partner lies at d
};

// The figures of eKind (bRc: to the reverse complements) for vsSet. Fast
// forms, each exact: Hamming distances of strands that pack, of one length,
// through a two-block index (see modDistance.cpp); every other case by all
// pairs with the bounded forms, each pair bounded by the nearest distances
// found so far.
DistanceFigures DistanceMeasure(const std::vector<std::string>& vsSet, DistanceKind eKind, bool bRc);

// The same for eKind, with dfHamming (DistanceMeasure of dkHamming, same
// strands, its bRc) as the start of its bounds, so that a report of
// several kinds measures the Hamming distances once.
DistanceFigures DistanceMeasureAfter(const std::vector<std::string>& vsSet, DistanceKind eKind,
                                     const DistanceFigures& dfHamming);
