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

// For tests: makes the owner table, the marks of the windows that may stand
// in a strand and the reach table of vsSet, as RunMoves does first.
void MovesTestBegin(const std::vector<std::string>& vsSet);

// For tests, after MovesTestBegin: true when every window of sStrand is
// marked as one that may stand in a strand.
bool MovesWindowsUsable(const std::string& sStrand);

// For tests, after MovesTestBegin(vsSet): uiSteps times, from the stream
// uiStream, the reach table of a move taking out up to three drawn strands,
// then the set's own after strands left it or came back, each compared
// with the table worked out whole (and a move's first windows with a scan
// of every window). Returns how many differed; 0 when there is no table.
uint32_t MovesReachMismatches(const std::vector<std::string>& vsSet, uint64_t uiStream, uint32_t uiSteps);

// For tests, after MovesTestBegin(vsSet): how taking out the strands
// viRemoved and putting in vsChosen changes the set's free runs (walks of
// four free windows), as the moves work it out from the windows they change.
long MovesFreeRunsChange(const std::vector<std::string>& vsSet, const std::vector<int>& viRemoved,
                         const std::vector<std::string>& vsChosen);
