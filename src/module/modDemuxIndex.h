// The decoder of demultiplexing: assigns the barcode part of a read to the
// one barcode of a set within the correction radius t, under Hamming, edit
// or Sequence-Levenshtein distance. An index finds the candidates without
// comparing every barcode: for Hamming a hash of every barcode's radius-t
// neighbourhood (of a smaller radius for large sets, the read's own
// neighbourhood making up the rest); for edit and Sequence-Levenshtein a
// hash of every string made by deleting up to t bases of a barcode, probed
// with the deletions of the read's part (two strings within t edits share
// such a string), each candidate then measured by a banded edit-distance
// table. Reads whose part holds a letter other than A, C, G, T are compared
// with every barcode by the same measure, so both ways give one answer.
//
// The one module value is the bound on the Hamming table's entries (tests
// lower it); a built DemuxCode is read-only and may be shared by every
// decoding thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// How a read's part is compared with a barcode of L bases.
enum DemuxDistance {
    eDemuxHamming, // the first L letters, substitutions only
    eDemuxEdit,    // the whole part (the barcode fills it), substitutions, insertions, deletions
    eDemuxSeqlev,  // the part's best-matching start: edits of the barcode, whatever follows it
};

// A set's decoder, built by BuildDemuxCode.
struct DemuxCode {
    DemuxDistance eDistance = eDemuxHamming;
    uint32_t uiRadius = 0;               // t: parts within t of a barcode are assigned to it
    uint32_t uiLength = 0;               // L, the barcodes' length
    std::vector<std::string> vsBarcodes; // the barcodes as compared (reversed for a read's end)
    std::vector<uint64_t> vuiBarcodeKey; // their 2-bit codes (Hamming)
    uint32_t uiIndexedRadius = 0;        // Hamming: radius of the barcodes' neighbourhoods in the table
    std::vector<uint64_t> vuiSlotKey;    // hash table: key of each slot, 0 for an empty one
    std::vector<uint32_t> vuiSlotId;     // barcode of each slot
    uint32_t uiShift = 64;               // hash: the key's product is shifted right by this
    bool bProven = false;                // the set's distance is at least 2t + 1: one barcode within t at most
};

// The outcome of one part.
struct DemuxCall {
    int32_t iBarcode = -1;   // the barcode assigned, or eDemuxUnassigned or eDemuxAmbiguous
    uint32_t uiDistance = 0; // the distance to the nearest barcode; t + 1 when none is within t
};
constexpr int32_t eDemuxUnassigned = -1; // no barcode within t
constexpr int32_t eDemuxAmbiguous = -2;  // two or more barcodes nearest within t: no guess

// Gives the bound on the Hamming table's entries its initial value.
void ResetDemuxIndex();

// Builds the decoder of vsBarcodes (one length, at most 31 bases, no base
// other than A, C, G, T; checked by the reader) for radius uiRadius; with
// bFromEnd the barcodes are reversed, for parts read from the read's end
// backwards. With bProven the caller has measured the set's minimum
// distance to be at least 2t + 1, and a part's search stops at the first
// barcode within t (the edit distances; Hamming finds it in one probe
// anyway); without, every barcode within t is sought, for ties. Returns ""
// or, when two barcodes lie within 2t of each other under Hamming distance
// (their neighbourhoods meet), the message naming them: the radius is too
// large for the set.
std::string BuildDemuxCode(DemuxCode& code, const std::vector<std::string>& vsBarcodes, DemuxDistance eDistance,
                           uint32_t uiRadius, bool bFromEnd, bool bProven);

// The Hamming distance of two codes of 2 bits per base (of one length).
uint32_t DemuxCodeHamming(uint64_t a, uint64_t b);

// Decodes one read's part (the read from the barcode's first base on, or
// reversed from its last base backwards): Hamming compares its first L
// letters (it must hold them), edit all of it, Sequence-Levenshtein the
// best of its starts of L - t to L + t letters.
DemuxCall DecodePart(const DemuxCode& code, std::string_view svPart);

// DecodePart by comparing every barcode, without the table: the fallback
// for letters the table cannot hold, and the reference of the tests.
DemuxCall DecodeEveryBarcode(const DemuxCode& code, std::string_view svPart);
