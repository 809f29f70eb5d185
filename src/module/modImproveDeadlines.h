// Neighbour deadlines of the improvement: with a neighbouring file, the
// strand at position k of a set is written beside the k-th neighbour of the
// rotation and must avoid the pieces of the reverse complements of that
// neighbour and of every neighbour before it. So a strand may stand only
// below the first position whose pieces it meets, its deadline, and a set
// can be written only in an order that keeps each strand below its own.
//
// StrandDeadline and PieceFrom run on the moves' threads: they only read
// the piece tables, which CollectPieces fills on the main thread before
// the first move and nothing changes while moves run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern uint32_t uiImproveNeighbourAt; // neighbour rotation index when the current set began; modImprove reads it to
                                      // pair the final set

// Gives the neighbour state and the piece tables their program-start values.
void ResetDeadlines();

// Records the neighbour rotation index and the size of vsForbTemp at the
// start of a set, before its first strand.
void DeadlinesSetBegin();

// The neighbour of position k of the current set (vsStartsequences must not
// be empty).
const std::string& NeighbourAt(size_t k);

// The pieces each position must avoid: those held in vsForbTemp when the
// set began from position 0 on, and those of the neighbour of position k
// from k on. Empties the tables when no neighbouring file is in use.
void CollectPieces();

// The first position at which the strand meets a neighbour piece: it may
// be written at positions below this one only; UINT32_MAX when none.
uint32_t StrandDeadline(std::string_view sv);

// The first position whose strand must avoid the neighbour piece that ends
// at the last letter of sv; UINT32_MAX when there is none.
uint32_t PieceFrom(std::string_view sv);

// True when the strands can be written in some order in which each stands
// below its deadline: in order of deadlines, the k-th needs one above k.
bool OrderExists(std::vector<uint32_t> vuiDeadlines);

// Deadlines of the strands of vsSet, in order.
std::vector<uint32_t> SetDeadlines(const std::vector<std::string>& vsSet);
