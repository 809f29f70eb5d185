// Strand checks: the reverse complement and the tests applied to critons,
// partial strands and whole strands. No state of their own; they read the
// settings and the forbidden lists of the generation engine.
#pragma once

#include <cstdint>
#include <string>

// Reverse complement: reversed, A<->T and G<->C; other characters unchanged.
std::string Comp(const std::string& sSequence);

// Number of upper-case G and C letters.
uint32_t GCcontent(const std::string& sSequence);

// GC window test: passes (true) when the strand, or a partial strand that
// can still be completed, fits GC_min..GC_max; always passes when off.
bool GCWindowTest(const std::string& sSequence);

// True (fails) when a self-complementary window of L_sc letters or a hairpin
// stem of L_hp letters is found; each phase runs only when on and it fits.
bool SelfCompAndStem(const std::string& sSequence);

// True (fails) when some window of L_sl letters occurs twice in the strand.
bool Sliding(const std::string& sSequence);

// True (fails) when the strand contains an entry of vsForbTemp, equals a
// dead end of setForbTemp, or contains an entry of vsForb.
bool ForbiddenInProbe(const std::string& sSequence);

// True (passes) when the GC window test passes and neither Sliding nor
// SelfCompAndStem fails.
bool InSeqTest(const std::string& sSequence);
