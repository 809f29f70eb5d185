// Strand rules of the improvement: the letter-by-letter structure test
// against the plain versions of literal_checks.h over random settings and
// strands.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "literal_checks.h"
#include "modImproveRules.h"
#include "random_checks.h"
#include "test_support.h"

namespace {

using namespace varno_unit;
using namespace random_checks;

using UnitImproveRules = VarnoTest;

// The improvement grows strands letter by letter and tests only the windows
// that end at the newest letter: over all prefixes of a strand that must be
// the whole structure test (self-complementarity, stems, repeats).
TEST_F(UnitImproveRules, ImprovementLetterTestsAgreeWithThePlainVersions)
{
    rng.seed(2026);
    Tally tLetters;
    size_t uiMismatches = 0;
    for (int iSettings = 0; iSettings < 1500 && uiMismatches < 20; ++iSettings) {
        RandomSettings();
        for (int iStrand = 0; iStrand < 40; ++iStrand) {
            // The improvement grows strands of the four bases only.
            std::string s = StructuredStrand();
            for (char& c : s)
                if (c != 'A' && c != 'C' && c != 'G' && c != 'T') c = "ACGT"[Draw(0, 3)];
            bool bLetters = true;
            for (size_t n = 1; n <= s.size() && bLetters; ++n)
                bLetters = NewestLetterPasses(std::string_view(s).substr(0, n));
            const bool bPlain = !literal::SelfCompAndStem(s) && !literal::Sliding(s);
            if (bLetters != bPlain && ++uiMismatches) ADD_FAILURE() << Describe(s) << ": letters " << bLetters;
            Count(tLetters, bPlain);
        }
    }
    EXPECT_GT(tLetters.uiTrue, 5000u);
    EXPECT_GT(tLetters.uiFalse, 5000u);
}

} // namespace
