// Properties that every set of a run must have, whatever the random order
// of the critons: checked on the set files of seeded runs over a spread of
// settings with a checker written from the rules, independent of the
// program's own (indexed, incremental) checks.
#include <set>

#include "e2e_support.h"
#include "literal_checks.h"

using namespace e2e;

namespace {

struct PropertyCase {
    const char* pcName;
    unsigned uiLs, uiLc;
    const char* pcLhp; // "" for blank (test off)
    const char* pcLsc;
    const char* pcGCmin; // "" for blank
    const char* pcGCmax;
    const char* pcLsl;
    bool bGCEnds;
    unsigned uiSeqMax, uiSetMax, uiSeed;
    const char* pcForbidden = nullptr;  // forbidden.txt, or none
    const char* pcIncluded = nullptr;   // the included file, or none
    const char* pcNeighbours = nullptr; // the neighbouring file, or none
    unsigned uiLni = 0;
    bool bDeltaG = false;
};

// The settings a run works with once validation has corrected them.
struct Effective {
    unsigned uiLs, uiLc, uiQuant;
    bool bHairpin, bSelfCompl, bSliding, bGCCount, bGCEnds;
    unsigned uiStem, uiSelfCompl, uiSliding, uiGCmin, uiGCmax;
};

unsigned NumberOr(const char* pc, unsigned uiBlank)
{
    return *pc == '\0' ? uiBlank : unsigned(std::stoul(pc));
}

Effective EffectiveSettings(const PropertyCase& c)
{
    Effective e{};
    e.uiLs = c.uiLs;
    e.uiLc = c.uiLc;
    e.uiQuant = (c.uiLs + c.uiLc - 1) / c.uiLc;
    e.bHairpin = *c.pcLhp != '\0';
    e.uiStem = NumberOr(c.pcLhp, 0);
    e.bSelfCompl = *c.pcLsc != '\0';
    e.uiSelfCompl = NumberOr(c.pcLsc, 0) / 2 * 2; // an odd length is lowered by one
    if (e.bSelfCompl && e.bHairpin && 2 * e.uiStem <= e.uiSelfCompl) e.bSelfCompl = false;
    e.bSliding = *c.pcLsl != '\0';
    e.uiSliding = NumberOr(c.pcLsl, 0);
    e.uiGCmin = NumberOr(c.pcGCmin, 0);
    e.uiGCmax = NumberOr(c.pcGCmax, c.uiLs);
    e.bGCCount = !(e.uiGCmin == 0 && e.uiGCmax == c.uiLs);
    e.bGCEnds = c.bGCEnds;
    return e;
}

// The plain structure checks read the settings record of the program.
void SetCheckGlobals(const Effective& e)
{
    ResetConfig();
    uiLength = e.uiLs;
    bHairpin = e.bHairpin;
    uiStem = e.uiStem;
    bSelfCompl = e.bSelfCompl;
    uiSelfCompl = e.uiSelfCompl;
    bSliding = e.bSliding;
    uiSlidingLength = e.uiSliding;
}

Config CaseConfig(const PropertyCase& c)
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", std::to_string(c.uiLs));
    SetKey(config, "L_c[bases]", std::to_string(c.uiLc));
    SetKey(config, "L_hp[base pairs]", c.pcLhp);
    SetKey(config, "L_sc[bases]", c.pcLsc);
    SetKey(config, "GC_min[bases]", c.pcGCmin);
    SetKey(config, "GC_max[bases]", c.pcGCmax);
    SetKey(config, "L_sl[bases]", c.pcLsl);
    SetKey(config, "GC_ends", c.bGCEnds ? "y" : "n");
    SetKey(config, "SeqMax", std::to_string(c.uiSeqMax));
    SetKey(config, "SetMax", std::to_string(c.uiSetMax));
    SetKey(config, "Included", c.pcIncluded ? "included.txt" : "");
    SetKey(config, "Neighboring", c.pcNeighbours ? "neighbours.txt" : "");
    SetKey(config, "L_ni[base pairs]", std::to_string(c.uiLni));
    SetKey(config, "deltaG", c.bDeltaG ? "y" : "n");
    SetKey(config, "Seed", std::to_string(c.uiSeed));
    return config;
}

// Lines of a sequence file as the program reads them (a last line without
// line end counts; nothing after a final line end).
std::vector<std::string> FileLines(const char* pcText)
{
    std::vector<std::string> vsLines = SplitLines(pcText);
    if (!vsLines.empty() && vsLines.back().empty()) vsLines.pop_back();
    return vsLines;
}

// Every window of length L of s, in order.
std::vector<std::string> Windows(const std::string& s, size_t L)
{
    std::vector<std::string> vs;
    for (size_t i = 0; i + L <= s.size(); ++i) vs.push_back(s.substr(i, L));
    return vs;
}

// The L-windows of every line and of its reverse complement.
std::set<std::string> WindowsBothWays(const std::vector<std::string>& vsLines, size_t L)
{
    std::set<std::string> set;
    for (const std::string& sLine : vsLines)
        for (const std::string& s : {sLine, literal::Comp(sLine)})
            for (const std::string& w : Windows(s, L)) set.insert(w);
    return set;
}

bool IsGC(char c)
{
    return c == 'G' || c == 'C';
}

// The checks of a single strand against the settings and the files.
void CheckStrand(const std::string& s, const Effective& e, const std::vector<std::string>& vsForbidden,
                 const std::set<std::string>& setFileWindows)
{
    SCOPED_TRACE("strand " + s);
    ASSERT_EQ(s.size(), e.uiLs);
    ASSERT_EQ(s.find_first_not_of("ATGC"), std::string::npos);
    const unsigned uiGC = literal::GCcontent(s);
    if (e.bGCCount) {
        EXPECT_GE(uiGC, e.uiGCmin);
        EXPECT_LE(uiGC, e.uiGCmax);
    }
    if (e.bGCEnds) {
        // Both ends, also for a strand of one criton.
        EXPECT_TRUE(IsGC(s.back()));
        EXPECT_TRUE(IsGC(s.front()));
    }
    EXPECT_FALSE(literal::SelfCompAndStem(s));
    EXPECT_FALSE(literal::Sliding(s));
    for (const std::string& sForbidden : vsForbidden) EXPECT_FALSE(Contains(s, sForbidden)) << sForbidden;
    for (const std::string& w : Windows(s, e.uiLc)) EXPECT_EQ(setFileWindows.count(w), 0u) << w;
}

// Runs one case (with the options in front of the file name) and checks
// every set. Returns the total number of strands.
size_t CheckCase(const std::string& sDir, const PropertyCase& c, const std::vector<std::string>& vsOptions = {})
{
    SCOPED_TRACE(c.pcName);
    const Effective e = EffectiveSettings(c);
    SetCheckGlobals(e);
    if (c.pcForbidden) WriteTextFile(sDir, "forbidden.txt", c.pcForbidden);
    if (c.pcIncluded) WriteTextFile(sDir, "included.txt", c.pcIncluded);
    if (c.pcNeighbours) WriteTextFile(sDir, "neighbours.txt", c.pcNeighbours);
    WriteTextFile(sDir, "config.txt", ConfigText(CaseConfig(c)));
    std::vector<std::string> vsArgs = vsOptions;
    vsArgs.push_back("config.txt");
    const RunResult run = RunVarno(sDir, vsArgs);
    EXPECT_EQ(run.iStatus, 0) << run.sErr;

    std::vector<std::string> vsForbidden;
    if (c.pcForbidden)
        for (const std::string& sLine : FileLines(c.pcForbidden))
            if (!sLine.empty()) vsForbidden.push_back(sLine);
    std::vector<std::string> vsFileLines, vsNeighbours;
    if (c.pcIncluded) vsFileLines = FileLines(c.pcIncluded);
    if (c.pcNeighbours) {
        vsNeighbours = FileLines(c.pcNeighbours);
        vsFileLines.insert(vsFileLines.end(), vsNeighbours.begin(), vsNeighbours.end());
    }
    const std::set<std::string> setFileWindows = WindowsBothWays(vsFileLines, c.uiLc);

    size_t uiRunStrand = 0; // strands of the run so far, across sets
    for (unsigned uiSet = 1; uiSet <= c.uiSetMax; ++uiSet) {
        SCOPED_TRACE("set " + std::to_string(uiSet));
        const SetFile set =
            ParseSetFile(ReadOutputFile(sDir, "Set" + std::to_string(uiSet) + ".txt"), uiSet, c.bDeltaG);
        EXPECT_EQ(set.sProblem, "");
        EXPECT_LE(set.vsLines.size(), c.uiSeqMax);
        // Windows of the strands accepted so far in this set, and of their
        // reverse complements.
        std::set<std::string> setTaken;
        for (const std::string& sLine : set.vsLines) {
            const std::string s = StrandOf(sLine);
            CheckStrand(s, e, vsForbidden, setFileWindows);
            if (c.pcNeighbours) {
                // The strands are paired with the neighbours in file order,
                // cycling, continued from one set into the next; a strand
                // avoids every L_ni piece of the reverse complement of each
                // neighbour used so far, its own included.
                const size_t uiN = vsNeighbours.size();
                EXPECT_EQ(sLine, vsNeighbours[uiRunStrand % uiN] + " " + s);
                const std::vector<std::string> vsUsed(vsNeighbours.begin(),
                                                      vsNeighbours.begin() + std::min(uiRunStrand + 1, uiN));
                for (const std::string& sNeighbour : vsUsed)
                    for (const std::string& sPiece : Windows(literal::Comp(sNeighbour), c.uiLni))
                        EXPECT_FALSE(Contains(s, sPiece)) << sPiece << " of the neighbour " << sNeighbour;
            } else {
                EXPECT_EQ(sLine, s);
            }
            // Uniqueness as the program guarantees it: every L_c window of an
            // accepted strand and of its reverse complement is forbidden for
            // the later strands of the set. So no L_c window of a strand
            // equals a window of an earlier strand of the set or of that
            // strand's reverse complement; as the reverse complement of a
            // window of one strand is a window of the other's, this covers
            // every pair of strands in both directions. Repeats within one
            // strand are the sliding rule's business, not this one's.
            for (const std::string& w : Windows(s, c.uiLc)) EXPECT_EQ(setTaken.count(w), 0u) << w << " in " << s;
            for (const std::string& w : Windows(s, c.uiLc)) setTaken.insert(w);
            for (const std::string& w : Windows(literal::Comp(s), c.uiLc)) setTaken.insert(w);
            ++uiRunStrand;
        }
        // The program's own checker agrees: the set passes --check.
        const std::string sSetFile = OutputDir(sDir) + "/Set" + std::to_string(uiSet) + ".txt";
        const RunResult check = RunVarno(sDir, {"--check", sSetFile, "config.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
        EXPECT_TRUE(
            HasLine(check.sOut, std::to_string(set.vsLines.size()) + " strand" + (set.vsLines.size() == 1 ? "" : "s") +
                                    " checked: " + std::to_string(set.vsLines.size()) + " pass, 0 fail (0 violations)"))
            << check.sOut;
    }
    ResetConfig();
    std::cout << c.pcName << ": " << uiRunStrand << " strands checked" << std::endl;
    return uiRunStrand;
}

class Properties : public E2eTest {};

} // namespace

// Exhausted sets: SeqMax far above what the library allows.
TEST_F(Properties, SetsRunUntilExhausted)
{
    const std::vector<PropertyCase> vCases = {
        {"default-settings", 24, 5, "3", "4", "11", "13", "5", false, 1250, 2, 101},
        {"lc3-no-structure-tests-gc-ends", 17, 3, "", "", "", "", "", true, 1250, 2, 103},
        {"lc2-selfcompl-only", 10, 2, "", "2", "3", "7", "3", false, 1250, 2, 108},
        {"lc1-no-tests", 8, 1, "", "", "", "", "", false, 1250, 1, 109},
    };
    for (const PropertyCase& c : vCases) {
        const std::string sCase = sDir + "/" + c.pcName;
        fs::create_directory(sCase);
        const size_t uiStrands = CheckCase(sCase, c);
        EXPECT_GT(uiStrands, 0u) << c.pcName;
    }
}

// Sets cut short by SeqMax, with files, deltaG and a spread of lengths.
TEST_F(Properties, SetsWithFilesAndVariedSettings)
{
    const std::vector<PropertyCase> vCases = {
        {"lc4-same-length-gc-ends-deltag", 20, 4, "3", "4", "8", "12", "4", true, 30, 2, 102, nullptr, nullptr, nullptr,
         0, true},
        // L_sc 7 becomes 6 and stays on, as 2 * 4 > 6.
        {"lc6-forbidden-included", 30, 6, "4", "7", "12", "18", "6", false, 20, 2, 104,
         "GGGG\nACGTAC\nTTTAAAC\nCA\nGATTACAGATTACA\nTTAA", "ATTGCCGATTAGGCA\nCCCCGGGGAAAATTTT\n"},
        {"gcmax-blank-hairpin-only", 18, 5, "2", "", "6", "", "", true, 15, 1, 110, "TTT\n"},
        {"strand-of-one-criton", 6, 6, "3", "4", "2", "4", "3", true, 40, 1, 107},
        // L_ni below L_c; three neighbours over two sets of five, so the
        // rotation wraps inside a set and goes on into the next.
        {"neighbours-lni-4", 24, 5, "3", "4", "11", "13", "5", false, 5, 2, 105, nullptr, nullptr,
         "AACCGTTAGCATCGGATTCAGGCA\nGGGCAGTCCATTTGAACGTTCAAT\nCTTAGAGACCGGTATATCGCAAGT\n", 4},
        // L_ni above L_c, with an included file, GC ends and deltaG.
        {"neighbours-lni-7-included", 22, 5, "3", "4", "9", "13", "5", true, 4, 2, 106, nullptr, "ACGGATCCTTAG\n",
         "TTGACCAGGTAACGTAGCATCA\nCAGTTGGCATAACTGAGG", 7, true},
    };
    for (const PropertyCase& c : vCases) {
        const std::string sCase = sDir + "/" + c.pcName;
        fs::create_directory(sCase);
        const size_t uiStrands = CheckCase(sCase, c);
        EXPECT_GT(uiStrands, 0u) << c.pcName;
    }
}

// The window walk keeps every rule of the search, over both of its
// generators: the trail cover (no strand test, files of windows and short
// entries only) and the strand walk (strand tests, long forbidden entries,
// neighbours). Each case exhausts its sets or stops at SeqMax.
TEST_F(Properties, WalkSetsKeepEveryRule)
{
    const std::vector<PropertyCase> vCases = {
        {"walk-windows-only", 15, 6, "", "", "", "", "", false, 100000, 2, 201},
        {"walk-windows-included-short-forbidden", 14, 5, "", "", "", "", "", false, 100000, 1, 202, "GGGG\nACGTA\nCA\n",
         "ATTGCCGATTAGGCA\nCCCCGGGGAAAATTTT\n"},
        {"walk-long-forbidden-entry", 14, 4, "", "", "", "", "", false, 100000, 1, 203, "ACGTACG\nTTTAAAC\n"},
        {"walk-default-settings", 24, 5, "3", "4", "11", "13", "5", false, 100000, 2, 204},
        {"walk-gc-ends-deltag", 20, 4, "3", "4", "8", "12", "4", true, 100000, 1, 205, nullptr, nullptr, nullptr, 0,
         true},
        {"walk-strand-of-one-window", 6, 6, "3", "4", "2", "4", "3", true, 100000, 1, 206},
        {"walk-lc1", 8, 1, "", "", "", "", "", false, 100000, 1, 207},
        {"walk-seqmax", 24, 7, "3", "4", "11", "13", "5", false, 37, 2, 208, "TTT\n"},
        // Below half the bound the trail is cut as it is walked.
        {"walk-seqmax-trail-cover", 24, 7, "", "", "", "", "", false, 41, 2, 211},
        {"walk-seqmax-trail-included-short-forbidden", 20, 7, "", "", "", "", "", false, 60, 1, 212,
         "GGGG\nACGTAC\nCA\n", "ATTGCCGATTAGGCA\nCCCCGGGGAAAATTTT\n"},
        {"walk-neighbours-lni-4", 24, 5, "3", "4", "11", "13", "5", false, 100000, 2, 209, nullptr, nullptr,
         "AACCGTTAGCATCGGATTCAGGCA\nGGGCAGTCCATTTGAACGTTCAAT\nCTTAGAGACCGGTATATCGCAAGT\n", 4},
        {"walk-neighbours-lni-7-included", 22, 5, "3", "4", "9", "13", "5", true, 100000, 1, 210, "GATTACAGATTACA\n",
         "ACGGATCCTTAG\n", "TTGACCAGGTAACGTAGCATCA\nCAGTTGGCATAACTGAGG", 7, true},
    };
    for (const PropertyCase& c : vCases) {
        const std::string sCase = sDir + "/" + c.pcName;
        fs::create_directory(sCase);
        const size_t uiStrands = CheckCase(sCase, c, {"--walk"});
        EXPECT_GT(uiStrands, 0u) << c.pcName;
        if (c.uiSeqMax < 100000) {
            EXPECT_EQ(uiStrands, size_t(c.uiSeqMax) * c.uiSetMax) << c.pcName;
        }
    }
}
