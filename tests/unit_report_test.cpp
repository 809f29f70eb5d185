// The nearest approach of the report: the sorted-window search against a
// literal pairwise one; the page of a check drawn from its outcome alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "modOptions.h"
#include "modReport.h"
#include "modReportSvg.h"
#include "modShared.h"
#include "test_hooks.h"
#include "test_support.h"

// Reverse complement, other letters kept.
static std::string RevComp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
    return r;
}

// Per strand the longest stretch of A C G T that also occurs in another
// strand or in another strand's reverse complement, by trying every one.
static std::vector<uint32_t> LiteralNearest(const std::vector<std::string>& vs)
{
    std::vector<uint32_t> vuiOut(vs.size(), 0);
    for (size_t i = 0; i < vs.size(); ++i)
        for (size_t a = 0; a < vs[i].size(); ++a)
            for (size_t b = a + 1; b <= vs[i].size(); ++b) {
                const std::string sPiece = vs[i].substr(a, b - a);
                if (sPiece.find_first_not_of("ACGT") != std::string::npos) break;
                bool bFound = false;
                for (size_t j = 0; j < vs.size() && !bFound; ++j)
                    bFound = j != i && (vs[j].find(sPiece) != std::string::npos ||
                                        RevComp(vs[j]).find(sPiece) != std::string::npos);
                if (bFound) vuiOut[i] = std::max<uint32_t>(vuiOut[i], uint32_t(b - a));
            }
    return vuiOut;
}

TEST(UnitReport, CasesByHand)
{
    struct Case {
        std::vector<std::string> vsStrands;
        std::vector<uint32_t> vuiLongest;
    };
    const std::vector<Case> vCases = {
        {{}, {}},
        {{"ACGTACGT"}, {0}},                         // alone: nothing to share with
        {{"AAAACCCC", "GGGGTTTT"}, {8, 8}},          // each the other's reverse complement
        {{"AAAAAAAA", "CCCCCCCC"}, {0, 0}},          // no base in common
        {{"ACGTTTTT", "GGGGACGA"}, {3, 3}},          // ACG directly; ACGT is not in the other nor its complement
        {{"AANAAAAA", "AAAAAGGG"}, {5, 5}},          // N breaks the windows of the first
        {{"CATCAT", "GGATGG", "TTTTTT"}, {4, 4, 1}}, // CATC in the complement CCATCC; T in common
        {{std::string(40, 'A'), std::string(40, 'A')}, {31, 31}} // capped where 62 code bits and 1 index bit fill 64
    };
    for (const Case& c : vCases) {
        uint32_t uiCap = 0;
        EXPECT_EQ(ReportNearestApproach(c.vsStrands, 5, uiCap), c.vuiLongest) << ::testing::PrintToString(c.vsStrands);
    }
    uint32_t uiCap = 0;
    ReportNearestApproach({std::string(40, 'A'), std::string(40, 'A')}, 5, uiCap);
    EXPECT_EQ(uiCap, 31u);
}

TEST(UnitReport, MatchesTheLiteralSearchOnRandomSets)
{
    std::mt19937 rng(1158);
    for (int iRound = 0; iRound < 400; ++iRound) {
        const size_t n = 1 + rng() % 12, L = 1 + rng() % 20;
        std::vector<std::string> vs(n);
        for (std::string& s : vs) {
            const size_t uiLen = 1 + rng() % L;
            for (size_t p = 0; p < uiLen; ++p) s += "ACGTACGTACGTACGTN"[rng() % (iRound % 3 == 0 ? 17 : 16)];
        }
        // Some strands carry a piece of another, directly or reverse-complemented.
        if (n > 1 && iRound % 2 == 0) {
            const std::string& sFrom = vs[rng() % n];
            const size_t a = rng() % sFrom.size(), b = a + 1 + rng() % (sFrom.size() - a);
            std::string sPiece = sFrom.substr(a, b - a);
            if (rng() % 2) sPiece = RevComp(sPiece);
            vs[rng() % n] += sPiece;
        }
        const uint32_t uiStart = 1 + rng() % 8;
        uint32_t uiCap = 0;
        ASSERT_EQ(ReportNearestApproach(vs, uiStart, uiCap), LiteralNearest(vs))
            << ::testing::PrintToString(vs) << " from " << uiStart;
    }
}

using UnitReportDir = varno_unit::VarnoDirTest;

// The figures of a check's page come from its outcome, not from modCheck's
// state nor from a second computation: figures no strand could have (a Tm
// of 11.11 C) must reach the page's data as they are, and the counts, the
// tally and the failing strands likewise.
TEST_F(UnitReportDir, CheckPageIsDrawnFromTheOutcomeAlone)
{
    sOptReport = "page.html";
    bOptEnergy = true;
    CheckOutcome co;
    co.crRead.vsStrands = {"ACGTACGTAC", "TTGGCCAATT", "ACGNACGTAC"};
    co.crRead.vsNeighbours.assign(3, "");
    co.crRead.vuiSet.assign(3, 0);
    co.crRead.vsNotStrands = {"mine.txt line 4: not a strand: 'xyz'"};
    co.crRead.vsNames = {"fw", "", "probe"};
    co.crRead.vuiNumbers = {1, 2, 5};
    co.vcfFailures = {{"", 3, "probe", "ACGNACGTAC", {"letter N at 4 is not a base"}}};
    co.vTally = {{"not a base", 1}};
    co.uiViolations = 1;
    co.uiFailed = 1;
    co.iStatus = 6;
    CheckSetEnergy& se = co.vseEnergy.emplace_back();
    se.vsStrands = {"ACGTACGTAC", "TTGGCCAATT"};
    se.vsNames = {"1", "2"};
    se.vuiFigure = {0, 1, std::string::npos};
    se.pf.vdTm = {11.11, 22.22};
    se.pf.vdHairpin = {-1.23, 0};
    se.pf.vdHomodimer = {-4.56, -7.89};
    se.pf.vdWorstDimer = {-3.21, -3.21};
    se.pf.vuiPartner = {1, 0};
    se.pf.vdPairs = {-4.56, -3.21, -3.21, -7.89};
    ReportCheck(co, "mine.txt");
    std::ifstream ifs("page.html");
    std::stringstream ssPage;
    ssPage << ifs.rdbuf();
    const std::string sPage = ssPage.str();
    for (const char* pcPart :
         {"\"status\":6", "\"tally\":{\"not a base\":1}", "\"strands\":2", "\"tm\":[11.11,22.22]",
          "\"hairpin\":[-1.23,0.00]", "\"homodimer\":[-4.56,-7.89]", "\"worst_dimer\":[-3.21,-3.21]",
          "\"heatmap\":[-4.56,-3.21,-3.21,-7.89]", "<th>Strands</th><td>3: 2 pass, 1 fail (1 violation)</td>",
          "<th>Other strands, not plotted</th><td>1</td>", "letter N at 4 is not a base",
          "mine.txt line 4: not a strand: 'xyz'", "\"names\":[\"fw\",\"2\"]",
          "<td class=\"num\">fw</td><td class=\"sequence\">ACGTACGTAC</td>",
          "<td class=\"num\">probe</td><td class=\"seq\">ACGNACGTAC</td>"})
        EXPECT_NE(sPage.find(pcPart), std::string::npos) << pcPart;
}

// The page reaches its path by a rename: a failed write (each of its file
// operations in turn) leaves the earlier file whole and no hidden file;
// a signal caught meanwhile ends the check once the page is whole, and one
// caught while a run's page was built ends the run before it is written.
TEST_F(UnitReportDir, PageIsWholeOrTheEarlierFileStays)
{
    sOptReport = "page.html";
    CheckOutcome co;
    co.crRead.vsStrands = {"ACGTACGTAC"};
    co.crRead.vsNeighbours.assign(1, "");
    co.crRead.vuiSet.assign(1, 0);
    const auto fnPage = [] {
        std::ifstream ifs("page.html");
        std::stringstream ss;
        ss << ifs.rdbuf();
        return ss.str();
    };
    const auto fnEntries = [] {
        std::vector<std::string> vs;
        for (const auto& entry : std::filesystem::directory_iterator(".")) vs.push_back(entry.path().filename());
        std::sort(vs.begin(), vs.end());
        return vs;
    };
    for (int iFault = 1; iFault <= 6; ++iFault) {
        {
            std::ofstream ofs("page.html");
            ofs << "the earlier page\n";
        }
        iFileFaultCountdown = iFault;
        const varno_unit::Outcome out = varno_unit::RunCaptured([&] { ReportCheck(co, "mine.txt"); });
        iFileFaultCountdown = 0;
        ASSERT_TRUE(out.bExited) << iFault;
        EXPECT_EQ(out.iStatus, 3) << iFault;
        EXPECT_NE(out.sErr.find("varno: cannot write the report 'page.html': "), std::string::npos) << out.sErr;
        EXPECT_EQ(fnPage(), "the earlier page\n") << iFault;
        EXPECT_EQ(fnEntries(), std::vector<std::string>{"page.html"}) << iFault;
    }
    iInterruptSignal = SIGTERM;
    varno_unit::Outcome out = varno_unit::RunCaptured([&] { ReportCheck(co, "mine.txt"); });
    EXPECT_TRUE(out.bExited);
    EXPECT_EQ(out.iStatus, 128 + SIGTERM);
    EXPECT_EQ(out.sErr, "Interrupted by SIGTERM: the report 'page.html' is whole.\n");
    EXPECT_NE(fnPage().find("</html>\n"), std::string::npos);
    EXPECT_EQ(fnEntries(), std::vector<std::string>{"page.html"});
    std::filesystem::remove("page.html");
    iInterruptSignal = SIGINT;
    out = varno_unit::RunCaptured([&] { ReportRun(0, 0, {}); });
    EXPECT_TRUE(out.bExited);
    EXPECT_EQ(out.iStatus, 128 + SIGINT);
    EXPECT_TRUE(fnEntries().empty());
}

// The heatmap's colour bar runs between round values and labels each step;
// a real histogram reaches the bounds it is given, so that their markers
// fall on the plot.
TEST(UnitReport, ScalesReadInRoundNumbersAndReachTheBounds)
{
    struct Case {
        std::vector<double> vdMatrix;
        std::vector<std::string> vsLabels;
    };
    const std::vector<Case> vCases = {
        {{-5.99421, -3.2, -3.2, -1.07}, {">-6</text>", ">-4</text>", ">-2</text>", ">0</text>"}},
        {{-12.3, -0.4, -0.4, -7.7}, {">-15</text>", ">-10</text>", ">-5</text>", ">0</text>"}},
        {{-0.31, -0.3, -0.3, -0.29}, {">-0.4</text>", ">-0.3</text>", ">-0.1</text>", ">0</text>"}},
    };
    for (const Case& c : vCases) {
        const std::string sSvg = SvgHeatmap("h", c.vdMatrix, 2);
        for (const std::string& sLabel : c.vsLabels) EXPECT_NE(sSvg.find(sLabel), std::string::npos) << sLabel;
        EXPECT_EQ(sSvg.find(SvgNumber(c.vdMatrix[0]) + "</text>"), std::string::npos) << c.vdMatrix[0];
    }
    const Histogram h = RealHistogram({52.4, 55.1, 57.9}, {50, 60});
    EXPECT_LE(h.dLo, 50);
    EXPECT_GE(h.dLo + h.dStep * double(h.vuiCount.size()), 60);
    EXPECT_EQ(h.vuiCount[0], 0u);
}
