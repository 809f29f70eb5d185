// Codes made of whole orbits (--code-orbits): for the Hamming distance, a
// group of symmetries that keep the distance and commute with the reverse
// complement (permutations of the positions that commute with reversal,
// and per position one of the maps of bases that commute with the
// complement, the same on a position and its mirror) splits the admissible
// words into orbits. An orbit whose words keep the distance among
// themselves is one vertex; two orbits conflict when a word of one is too
// close to a word of the other or to its reverse complement, and by the
// symmetry one word of the first orbit tells. A set of orbits without
// conflicts is a code; a local search over the orbit graph (one orbit
// forced in, the orbits it conflicts with taken out, the free ones packed
// back) finds large ones. Groups are drawn from the run's stream, one
// generator each, and the largest code over all draws is kept.
//
// The code found is the builder's start; the set it gives is judged by the
// plain check before it is written (modCode), never by this module.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modCodeBuild.h"

// Longest strands the orbits are computed for (an orbit number per word of 4^n).
inline constexpr uint32_t uiCodeOrbitMostLength = 10;

// The largest code of whole orbits found over uiGroups drawn groups (or
// until dSeconds pass, or a code of uiMost words), among the words that
// admissible holds, for a Hamming rule of at most uiCodeOrbitMostLength
// bases; the stream uiState draws the groups and the moves. sWhat gets a
// line for the console: groups tried and the best group's orbits.
std::vector<uint64_t> CodeOrbitSearch(const CodeRule& rule, const CodeBitmap& admissible, uint64_t& uiState,
                                      uint32_t uiGroups, double dSeconds, uint64_t uiMost, std::string& sWhat);
