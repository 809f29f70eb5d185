// Probe decisions of strand assembly: which candidates of a criton vector
// extend the partial strand so that the probe passes InSeqTest and not
// ForbiddenInProbe. The answers are those of the two checks; the work is
// arranged so that a position costs microseconds:
// - what depends only on the partial strand (its window codes, the codes of
//   their reverse complements, its G/C count) is computed once per position;
// - a candidate is decided letter by letter with 2-bit window codes, each
//   new letter looking only at the windows that end at it;
// - every check only gets stricter as letters are added, so a failing letter
//   rejects every candidate that begins with the same letters: at a position
//   where the first candidates fail, a depth-first pass over the letters of
//   the vector's critons lists all passing candidates at once, which are then
//   handed out in the vector's order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Where the search stands at one position of the strand being built.
struct ProbePosition {
    size_t uiNext = 0;                 // next vector index to try, or to hand out from
    bool bListed = false;              // the passing candidates were listed at once
    std::vector<uint32_t> vuiPassing;  // their vector indexes, ascending (a short list)
    size_t uiListNext = 0;             // next entry of vuiPassing to hand out
    std::vector<uint64_t> vuiPassBits; // or a bit per vector index (a long list); empty otherwise
};

// Gives the module its start state and frees its tables.
void ResetProbe();

// True when the settings allow the letter-wise decision: every structure
// window within a 64-bit code and L_sc even. Otherwise the caller probes
// candidates with InSeqTest and ForbiddenInProbe.
bool ProbeUsable();

// Takes the forbidden lists as they stand for one search call (they do not
// change during it) and forgets the vector orders. Call again after a
// vector was reshuffled.
void ProbeBeginCall();

// Sets the partial strand (letters A, T, G, C) that the candidates extend.
void ProbeSetPrefix(const std::string& sPrefix);

// True when the partial strand followed by the criton passes InSeqTest and
// then not ForbiddenInProbe.
bool ProbeCandidate(uint32_t uiCode);

// Index of the next candidate of vector vuiVector (identified by iVector,
// 0..2, for its position map) that passes at the position described by
// pos, in the vector's order from pos.uiNext on; SIZE_MAX when none is
// left. Advances pos past the index returned.
size_t ProbeNextPassing(const std::vector<uint32_t>& vuiVector, int iVector, ProbePosition& pos);
