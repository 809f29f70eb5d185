// Set packing of the improvement: the window classes of a strand (a window
// together with its reverse complement) and, among candidate strands, the
// most that share no class, which is the most that may stand in one set.
// Pure functions of their arguments and the settings; safe on the moves'
// threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The distinct classes of a strand's L_c windows, sorted; a class is the
// smaller of a window's code and its reverse complement's.
std::vector<uint32_t> StrandClasses(const std::string& sStrand);

// The best packing of vsCand into viChosen (candidate indices) and the
// number of their classes into uiChosenClasses: most candidates, then
// fewest classes. Exact within a node budget for a few thousand candidates,
// else the best of a greedy packing and several randomised ones, drawn
// from the stream uiRng. Empty when there are no candidates.
void PackBest(const std::vector<std::string>& vsCand, uint64_t& uiRng, std::vector<int>& viChosen,
              uint32_t& uiChosenClasses);
