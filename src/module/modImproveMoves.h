// Moves of the improvement: a move takes one to three strands out of the
// set, lists every strand that fits into the windows then free and uses a
// window of theirs (within a quota), and puts back the best packing of them
// when the set does not shrink (a move of the same size and classes that
// lowers the runs of free windows only now and then). The strands taken
// out are, in half of the moves, those a strand grown over free windows
// runs into, else drawn with a preference for strands of many window
// classes; every 16th move takes out none and lists the strands that fit
// as they are. Rounds of moves (8 per job) are evaluated side by side on
// --jobs threads, at most one per usable core, and applied in a fixed
// order, so the outcome does not depend on timing. The time limit and
// signals are read inside a round as well: the moves done by then are
// applied, the others dropped.
//
// On the threads, a move reads: the set and the table of window owners
// (both unchanged during a round), the settings, the rules of
// modImproveRules, the piece tables of modImproveDeadlines (StrandDeadline,
// PieceFrom), the packing of modImprovePacking, the energy windows of modEnergyWindows
// (WindowsStrandPasses, WindowsPairPasses), the end of the time limit and
// iInterruptSignal; it writes only its thread's work area, its own result
// and the stop flag, and draws only from its own splitmix stream word. It
// must not call the engine's checks (see modImproveRules for why), nor draw
// from pfnDraw, whose generator is the search's. Moves are applied, and the
// set and the owners changed, on the main thread between rounds.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// What the moves of a set did, for the outcome line.
struct MovesOutcome {
    uint64_t uiMoves = 0; // moves tried
    double dToFinal = 0;  // seconds the moves took to reach the final size
    std::string sStop;    // why they stopped, as the console shows it
};

// Empties the table of window owners and clears the stop flag.
void ResetMoves();

// Runs moves on vsSet, set uiSet, in rounds of 8 per job of uiOptJobs (ImproveRulesBegin
// and CollectPieces must have run for it) until the set is full (SeqMax),
// ImprovePatience moves bring no gain, uiOptImproveTime passes, or no strand
// fits. The draws come from the set's splitmix stream (SplitMixSetSeed).
// vsSet holds the improved set afterwards, in held order.
MovesOutcome RunMoves(uint32_t uiSet, std::vector<std::string>& vsSet);
