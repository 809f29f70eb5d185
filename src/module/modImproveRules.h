// Strand rules of the improvement: the tests a candidate strand must pass
// as the improvement's moves grow it letter by letter, on several threads.
//
// Why a copy of the engine's rules: the moves run side by side on threads
// (modImproveMoves), and the engine's own checks are not safe there: InSeqTest,
// InSeqTestFrom, SelfCompAndStem and Sliding of modChecks keep static
// window-code caches, ForbiddenInProbe and IndexSync rewrite the substring
// indexes in place, and modProbe and modBaseComb hold the state of strand
// assembly in module globals. So the structure tests and the criton-library
// test are written here again, for the newest letter of a growing strand.
//
// While moves run, these functions read only: the settings of modConfig
// (bOptWalk, uiCriton, uiLength, uiQuantCriton, bFraying, bSelfCompl, uiSelfCompl,
// bHairpin, uiStem, bSliding, uiSlidingLength), the master vectors' bit sets
// (csFirstCr0, csBasisCr0, csLastCr0), and idxForb0 through IndexFindIn, which
// only reads an index; they call CritonCode, a pure function. They must not
// call any of the functions named above. ImproveRulesBegin prepares all of
// it on the main thread before the first move. modImprove checks the final
// set once more on the main thread, with the engine's InSeqTest among others.
#pragma once

#include <cstddef>
#include <string_view>

// Nothing to reset: the rules keep no state of their own.
void ResetImproveRules();

// Before the moves of a set, on the main thread: syncs idxForb0 with
// vsForb0. The criton-library test reads the masters' bit sets directly.
void ImproveRulesBegin();

// The structure tests for the windows that end at the last letter of sv:
// self-complementary window, hairpin stem, repeated window. The earlier
// windows passed already, so together this is the whole-strand test.
bool NewestLetterPasses(std::string_view sv);

// True when the criton that ends at letter sv.size() (if one does) is in
// the master vector serving its position. With --walk, which has no criton
// library, true unless GC_ends is on and an end letter is not G or C.
bool CritonAllowed(std::string_view sv);

// True when an entry of vsForb0 occurs in sv at a window that ends after
// position uiFrom.
bool ForbiddenEntryFrom(std::string_view sv, size_t uiFrom);
