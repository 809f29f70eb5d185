// The two-channel rule of the dyes of Illumina's newer sequencers, where C
// shows in the red channel, T in the green, A in both and G in none: a
// strand read as an index must not start with GG (two dark cycles read as
// no cluster), and every cycle of a set needs a signal in at least one
// channel (a cycle where every strand has G is dark). The exports check
// their indexes with it; --two-channel makes it a rule of new sets (the
// per-strand part, in modDistanceRules) and of --check, whose report and
// page show the colour balance per cycle.
//
// No state: each function judges the strands it is given.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The bases of one cycle (one position of every strand that reaches it)
// and whether the two-channel rule holds for it.
struct CycleBalance {
    uint32_t auiBases[4] = {0, 0, 0, 0}; // A, C, G, T
    bool bSignal = false;                // some strand has a base other than G
};

// The two-channel check of a set of strands.
struct TwoChannelCheck {
    std::vector<CycleBalance> vcb;   // per cycle, first base first, up to the longest strand
    std::vector<size_t> vuiStartsGG; // the strands that start with GG
    bool bPasses = false;            // no GG start and a signal in every cycle
};

// True when sv starts with GG.
bool TwoChannelStartsGG(std::string_view sv);

// Checks vsStrands (of A, C, G, T) against the two-channel rule.
TwoChannelCheck CheckTwoChannel(const std::vector<std::string>& vsStrands);

// The table of the colour balance, one line per cycle after a heading,
// each indented by two blanks: the counts of A, C, G, T and the shares of
// the strands reaching the cycle that light the red channel (A, C), the
// green (A, T) and none (G); "  no signal" ends a dark cycle's line.
std::string TwoChannelTable(const TwoChannelCheck& tc);
