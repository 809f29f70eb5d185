// The repair of the walk's sets (--walk). The strand walk (modWalkStrand)
// grows strands forwards only, each from the end of the one before or from
// a start, and where it gets stuck the free windows are pieces of free
// paths mostly shorter than a strand, between the windows of strands
// already made. The repair works on those pieces once the walk is stuck:
// for each free window (those of extreme G/C share first, which few
// strands can hold) it looks for a strand through it made of free windows
// only, at any place in the strand; where there is none, it takes out a
// strand that holds a window next to it, and keeps the change only when
// two strands fit into the free windows and those of the strand taken out.
// Each strand found passes every strand test, as the walk's do. The set
// file is then replaced by the repaired set. The repair works on the
// bitmap and the set's letters that modWalkShared keeps.
#pragma once

#include <cstdint>
#include <string>

// True when the settings let the strand walk's set be repaired once the
// walk is stuck: a whole library without neighbours, with windows of at
// most uiRepairMostCriton (12) letters (the set also needs few windows
// failing the strand tests on their own, which the set driver samples).
bool RepairApplies();

// Repairs the set the strand walk made (its strands in sLetters, which it
// takes) and, when it grew, replaces the set file's strands with the
// repaired set, uiWalkSeqCount and vsWalkKept with its strands.
void RepairWalk(uint32_t uiSet, std::string& sLetters);
