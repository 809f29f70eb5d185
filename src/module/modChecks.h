// Strand checks: the reverse complement and the tests applied to critons,
// partial strands and whole strands. No state of their own beyond the
// substring indexes that speed up the forbidden-piece test; they read the
// settings and the forbidden lists of the generation engine.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

// Hash for heterogeneous look-ups of string views in sets of strings.
struct StringViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view sv) const { return std::hash<std::string_view>{}(sv); }
};

// Entries of one length: a bitset over the 2-bit codes of entries made of
// A, T, G, C (short lengths), a hash set of the 64-bit codes of such entries
// up to 32 letters, and a hash set of the texts of every other entry.
struct IndexSlot {
    std::vector<uint64_t> vuiBits;
    std::unordered_set<uint64_t> setCodes;
    std::unordered_set<std::string, StringViewHash, std::equal_to<>> setOther;
    size_t uiOtherBases = 0; // entries of setOther made of A, T, G, C only (longer than 32 letters)
};

// Index of a forbidden list for containment queries: a probe contains an
// entry exactly when one of its windows of an entry's length is indexed.
struct SubstringIndex {
    std::map<size_t, IndexSlot> mapSlots; // entry length -> its entries
    bool bHasEmpty = false;               // an empty entry occurs in every text
    size_t uiAbsorbed = 0;                // entries of the source list indexed so far
    uint64_t uiFirstPrint = 0;            // fingerprints of the first and last absorbed
    uint64_t uiLastPrint = 0;             // entries, to notice a list replaced wholesale
};

// Longest entry indexed in a bitset (4^11 bits, 512 KiB) rather than a hash set.
constexpr size_t uiMaxBitsetLength = 11;

// Longest entry indexed by its 64-bit code rather than by its text.
constexpr size_t uiMaxCodeLength = 32;

// Reverse complement: reversed, A<->T and G<->C; other characters unchanged.
std::string Comp(const std::string& sSequence);

// Number of upper-case G and C letters.
uint32_t GCcontent(std::string_view sSequence);

// True (fails) when a self-complementary window of L_sc letters or a hairpin
// stem of L_hp letters is found; each phase runs only when on and it fits.
bool SelfCompAndStem(std::string_view sSequence);

// True (passes) when the GC window test passes and neither Sliding nor
// SelfCompAndStem fails.
bool InSeqTest(std::string_view sSequence);

// Incremental forms for a probe whose first uiFrom letters already passed
// the same test (with uiFrom 0 they are the full tests): only windows that
// reach past uiFrom are examined, with the same result as the full test.
bool InSeqTestFrom(std::string_view sSequence, size_t uiFrom);
bool ForbiddenInProbeFrom(std::string_view sSequence, size_t uiFrom);

// Empties an index.
void IndexClear(SubstringIndex& idx);

// Brings an index up to date with its source list: absorbs the entries
// appended since the last call, rebuilds when the list shrank or its first
// or last absorbed entry changed. A list replaced wholesale by one that
// agrees at those places must be announced with IndexClear.
void IndexSync(SubstringIndex& idx, const std::vector<std::string>& vsSource);

// True when an entry equal to sText is indexed.
bool IndexHolds(const SubstringIndex& idx, std::string_view sText);

// True when an indexed entry of at most uiMaxLen letters occurs in sText at
// a window that ends after position uiFrom.
bool IndexFindIn(const SubstringIndex& idx, std::string_view sText, size_t uiFrom, size_t uiMaxLen);
