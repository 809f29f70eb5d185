// Energy windows and figures, end to end: sets made with each window (by the
// search, the improvement and the walk) keep it, as the energy module
// computes it here in the test and as --check with the same window judges
// it, while a plain set broken by the window fails that check; windows that
// cannot bite change no strand; the report of --check --energy and the
// energy columns of strands.tsv show the module's figures; bad values, idle
// options and sets beyond the size limit are refused with status 2. The
// expectations hold for any energy model: bounds are chosen from the
// figures of a plain set, and every figure shown is compared with what the
// module returns for the same strands.
#include <algorithm>
#include <cstdio>

#include "e2e_support.h"
#include "modEnergy.h"

using namespace e2e;

namespace {

// 16-base strands of 5-base critons with hairpins and self-complementary
// windows allowed, so that the energy windows have something to refuse;
// about 38 strands in a plain run.
Config EnergyConfig()
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", "16");
    SetKey(config, "L_hp[base pairs]", "");
    SetKey(config, "L_sc[bases]", "");
    SetKey(config, "GC_min[bases]", "6");
    SetKey(config, "GC_max[bases]", "10");
    SetKey(config, "SeqMax", "40");
    SetKey(config, "SetMax", "1");
    SetKey(config, "Seed", "7");
    return config;
}

// A figure as the outputs write it: two decimals, no minus zero.
std::string Num(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.2f", d);
    return std::string(acText) == "-0.00" ? "0.00" : acText;
}

// The figures of a set at the default conditions, computed here.
struct Figures {
    std::vector<double> vdTm, vdHairpin, vdHomodimer, vdWorst; // vdWorst: most stable heterodimer, 0 alone
    std::vector<std::vector<double>> vvdPair;                  // [i][j] dimer of i (earlier) and j (later)
    // The Tm of the hairpin and of the hottest dimer (with itself or another)
    // that form (dG below 0), no lower than 0: each Tm bound is at least 0.
    std::vector<double> vdHairpinTm, vdDimerTm;
    // The dimers that pair a 3' end: with itself, and the most stable with another.
    std::vector<double> vdHomodimer3, vdWorst3;
};

// The fields of a row of strands.tsv.
std::vector<std::string> TabFields(const std::string& sRow)
{
    std::vector<std::string> vs(1);
    for (char c : sRow) {
        if (c == '\t') vs.emplace_back();
        else vs.back() += c;
    }
    return vs;
}

// The Tm of a structure as a Tm bound weighs it: 0 when it does not form.
double BoundTm(const EnergyStructure& es)
{
    return es.dDeltaG < 0 ? std::max(0.0, es.dTm) : 0;
}

Figures FiguresOf(const std::vector<std::string>& vsStrands, const EnergyConditions& ec = EnergyConditions())
{
    EnergySetConditions(ec);
    Figures f;
    const size_t n = vsStrands.size();
    f.vvdPair.assign(n, std::vector<double>(n, 0));
    f.vdWorst.assign(n, 0);
    f.vdDimerTm.assign(n, 0);
    f.vdWorst3.assign(n, 0);
    for (size_t i = 0; i < n; ++i) {
        f.vdHomodimer3.push_back(std::min(0.0, EnergyDimer3End(vsStrands[i], vsStrands[i]).dDeltaG));
        for (size_t j = 0; j < n; ++j)
            if (j != i) f.vdWorst3[i] = std::min(f.vdWorst3[i], EnergyDimer3End(vsStrands[i], vsStrands[j]).dDeltaG);
        f.vdTm.push_back(EnergyTm(vsStrands[i]));
        // A structure above 0 does not form: its figure is 0.
        f.vdHairpin.push_back(std::min(0.0, EnergyHairpin(vsStrands[i]).dDeltaG));
        f.vdHomodimer.push_back(std::min(0.0, EnergyDimer(vsStrands[i], vsStrands[i]).dDeltaG));
        f.vdHairpinTm.push_back(BoundTm(EnergyHairpin(vsStrands[i])));
        f.vdDimerTm[i] = std::max(f.vdDimerTm[i], BoundTm(EnergyDimer(vsStrands[i], vsStrands[i])));
        for (size_t j = i + 1; j < n; ++j) {
            f.vvdPair[i][j] = f.vvdPair[j][i] = EnergyDimer(vsStrands[i], vsStrands[j]).dDeltaG;
            f.vdWorst[i] = std::min(f.vdWorst[i], f.vvdPair[i][j]);
            f.vdWorst[j] = std::min(f.vdWorst[j], f.vvdPair[i][j]);
            const double dTm = BoundTm(EnergyDimer(vsStrands[i], vsStrands[j]));
            f.vdDimerTm[i] = std::max(f.vdDimerTm[i], dTm);
            f.vdDimerTm[j] = std::max(f.vdDimerTm[j], dTm);
        }
    }
    return f;
}

// The most stable dimer of each strand: with itself or with another.
std::vector<double> MostStableDimers(const Figures& f)
{
    std::vector<double> vd;
    for (size_t i = 0; i < f.vdTm.size(); ++i) vd.push_back(std::min(f.vdHomodimer[i], f.vdWorst[i]));
    return vd;
}

// Halfway between the lowest and the highest value: a bound that some of
// the values break, unless they are all alike.
double Halfway(const std::vector<double>& vd)
{
    const auto [itLow, itHigh] = std::minmax_element(vd.begin(), vd.end());
    return (*itLow + *itHigh) / 2;
}

std::string Text(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.4f", d);
    return acText;
}

// One window: its option, the figure it bounds (per strand) and whether it
// is a lower bound.
struct Window {
    const char* pcOption;
    const char* pcRule; // as the check's tally names it
    std::vector<double> (*pfnValues)(const Figures&);
    bool bLower;
};

const Window aWindows[] = {
    {"--tm-min", "Tm window", [](const Figures& f) { return f.vdTm; }, true},
    {"--tm-max", "Tm window", [](const Figures& f) { return f.vdTm; }, false},
    {"--hairpin-min", "hairpin dG", [](const Figures& f) { return f.vdHairpin; }, true},
    {"--dimer-min", "dimer dG", MostStableDimers, true},
    {"--hairpin-tm-max", "hairpin Tm", [](const Figures& f) { return f.vdHairpinTm; }, false},
    {"--dimer-tm-max", "dimer Tm", [](const Figures& f) { return f.vdDimerTm; }, false},
    {"--dimer3-min", "3' dimer dG",
     [](const Figures& f) {
         std::vector<double> vd;
         for (size_t i = 0; i < f.vdTm.size(); ++i) vd.push_back(std::min(f.vdHomodimer3[i], f.vdWorst3[i]));
         return vd;
     },
     true},
};

class Energy : public E2eTest {
protected:
    // Runs config.txt with the arguments into the directory sOut and returns
    // the strands of Set1.txt.
    std::vector<std::string> MakeSet(const std::string& sOut, std::vector<std::string> vsArgs)
    {
        return MakeSetOf(EnergyConfig(), sOut, std::move(vsArgs));
    }
};

} // namespace

// Each window, in the search, the improvement and the walk: the set keeps
// it, the check with the same window passes it, and the plain set, where
// the window bites, fails that check under the window's rule.
TEST_F(Energy, EveryWindowBindsItsSetsAndTheCheckAgrees)
{
    const std::vector<std::string> vsPlain = MakeSet("plain", {});
    ASSERT_GE(vsPlain.size(), 10u);
    const Figures fPlain = FiguresOf(vsPlain);
    const std::pair<std::vector<std::string>, const char*> aGenerators[] = {
        {{}, "search"}, {{"--improve", "--improve-patience", "60", "--jobs", "2"}, "improve"}, {{"--walk"}, "walk"}};
    int iBitten = 0;
    for (const Window& window : aWindows) {
        const std::vector<double> vdPlain = window.pfnValues(fPlain);
        const double dBound = Halfway(vdPlain);
        const std::vector<std::string> vsWindow = {window.pcOption, Text(dBound)};
        for (const auto& [vsGenerator, pcGenerator] : aGenerators) {
            if (std::string(pcGenerator) == "walk" && std::string(window.pcOption).rfind("--dimer", 0) == 0) continue;
            SCOPED_TRACE(std::string(window.pcOption) + " " + Text(dBound) + " " + pcGenerator);
            std::vector<std::string> vsArgs = vsGenerator;
            vsArgs.insert(vsArgs.end(), vsWindow.begin(), vsWindow.end());
            const std::string sOut = std::string(pcGenerator) + &window.pcOption[1];
            const std::vector<std::string> vsSet = MakeSet(sOut, vsArgs);
            EXPECT_FALSE(vsSet.empty());
            for (double d : window.pfnValues(FiguresOf(vsSet)))
                EXPECT_TRUE(window.bLower ? d >= dBound - 1e-9 : d <= dBound + 1e-9) << d;
            const std::string sLog = ReadTextFile(sDir + "/" + sOut + "/log.txt");
            EXPECT_TRUE(Contains(sLog, "\nEnergy windows: ")) << sLog;
            EXPECT_TRUE(Contains(sLog, "\nEnergy conditions and model: " + EnergyConditionsText())) << sLog;
            std::vector<std::string> vsCheck = vsWindow;
            vsCheck.push_back("--energy");
            const RunResult run = Check(sOut + "/Set1.txt", vsCheck);
            EXPECT_EQ(run.iStatus, 0) << run.sOut;
            EXPECT_TRUE(Contains(run.sOut, " pass, 0 fail (0 violations)")) << run.sOut;
        }
        size_t uiBroken = 0;
        for (double d : vdPlain) uiBroken += window.bLower ? d < dBound - 1e-9 : d > dBound + 1e-9;
        if (uiBroken == 0) continue; // the plain figures are all alike: nothing to bite
        ++iBitten;
        const RunResult run = Check("plain/Set1.txt", vsWindow);
        EXPECT_EQ(run.iStatus, 6) << run.sOut;
        // A pair below the dimer bound makes a line at each of its strands.
        const std::string sTally = std::string("  ") + window.pcRule + ": ";
        const size_t uiAt = run.sOut.find(sTally);
        ASSERT_NE(uiAt, std::string::npos) << run.sOut;
        EXPECT_GE(std::stoul(run.sOut.substr(uiAt + sTally.size())), uiBroken) << run.sOut;
        EXPECT_TRUE(Contains(run.sOut, std::to_string(vsPlain.size() - uiBroken) + " pass, " +
                                           std::to_string(uiBroken) + " fail"))
            << run.sOut;
    }
    EXPECT_GE(iBitten, 2) << "the Tm windows at least must bite on a plain set";
}

// Windows no strand can break leave every draw and every strand as it was,
// in the search and in the walk; only log.txt states them.
TEST_F(Energy, WindowsThatCannotBiteChangeNoStrand)
{
    const std::vector<std::string> vsAll = {"--tm-min",      "0",    "--tm-max",    "100",
                                            "--hairpin-min", "-100", "--dimer-min", "-100"};
    const std::vector<std::string> vsPlain = MakeSet("plain", {});
    EXPECT_EQ(vsPlain, MakeSet("wide", vsAll));
    EXPECT_EQ(vsPlain, MakeSet("widetm", {"--hairpin-tm-max", "100", "--dimer-tm-max", "100"}));
    EXPECT_EQ(MakeSet("walk", {"--walk"}), MakeSet("widewalk", {"--walk", "--tm-min", "0", "--hairpin-min", "-100"}));
    EXPECT_FALSE(Contains(ReadTextFile(sDir + "/plain/log.txt"), "Energy"));
    EXPECT_TRUE(Contains(ReadTextFile(sDir + "/wide/log.txt"),
                         "\nEnergy windows: Tm 0 to 100 C, hairpin dG at least -100 kcal/mol, homodimer and dimer dG "
                         "at least -100 kcal/mol\n"));
}

// A strand outside a window is a failed candidate and nothing else: a run
// whose forbidden.txt lists, as whole strands, the strands the window
// refuses walks the same search, since a forbidden entry as long as the
// strand also fails a finished strand only. The list is grown from the
// outputs until the run with it makes no strand outside the window; then
// both runs must make the same set, in the search and in the walk.
TEST_F(Energy, ARefusedStrandIsAFailedCandidateAndNothingElse)
{
    const std::vector<std::string> vsPlain = MakeSet("plain", {});
    const Figures fPlain = FiguresOf(vsPlain);
    std::vector<double> vdTm = fPlain.vdTm;
    std::sort(vdTm.begin(), vdTm.end());
    // A bound that refuses few strands (the highest Tm values of the plain
    // set) keeps the rounds few: each round mends the first place where the
    // two runs part.
    size_t uiBelow = vdTm.size() * 9 / 10;
    while (uiBelow > 0 && vdTm[uiBelow] == vdTm.back()) --uiBelow;
    ASSERT_LT(vdTm[uiBelow], vdTm.back()) << "the plain Tm values are all alike";
    const double dHigh = (vdTm[uiBelow] + vdTm.back()) / 2;
    const std::vector<std::string> vsWindow = {"--tm-max", Text(dHigh)};
    const auto Outside = [&](double d) { return d > std::stod(Text(dHigh)); };
    for (const std::vector<std::string>& vsGenerator :
         {std::vector<std::string>{}, std::vector<std::string>{"--walk"}}) {
        SCOPED_TRACE(vsGenerator.empty() ? "search" : "walk");
        const std::string sName = vsGenerator.empty() ? "search" : "walk";
        std::vector<std::string> vsArgs = vsGenerator;
        vsArgs.insert(vsArgs.end(), vsWindow.begin(), vsWindow.end());
        const std::vector<std::string> vsWindowed = MakeSet(sName + "-window", vsArgs);
        std::string sForbidden;
        std::vector<std::string> vsListed;
        bool bSettled = false;
        for (int iRound = 0; iRound < 100 && !bSettled; ++iRound) {
            Write("forbidden.txt", sForbidden);
            vsListed = MakeSet(sName + "-listed" + std::to_string(iRound), vsGenerator);
            const Figures f = FiguresOf(vsListed);
            size_t uiOutside = 0;
            for (size_t i = 0; i < vsListed.size(); ++i)
                if (Outside(f.vdTm[i])) {
                    sForbidden += vsListed[i] + "\n";
                    ++uiOutside;
                }
            bSettled = uiOutside == 0;
        }
        std::remove((sDir + "/forbidden.txt").c_str());
        ASSERT_TRUE(bSettled);
        EXPECT_FALSE(sForbidden.empty()) << "the window refused no strand";
        EXPECT_EQ(vsWindowed, vsListed);
    }
}

// The report of --check --energy: the conditions, one line per strand with
// its figures and its most stable partner, the Tm range and the most stable
// pairs, all as the module computes them at the given conditions; the usual
// output before it and the status stay; --jobs changes nothing.
TEST_F(Energy, CheckReportShowsTheFiguresOfTheModule)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    const std::vector<std::string> vsStrands = {"CAGAGTCTACTATGAA", "TGTCCGTGCTTAATGA", "TTCATAGTAGACTCTG",
                                                "GGATCCGGATCCAACG"};
    std::string sFile;
    for (const std::string& s : vsStrands) sFile += s + "\n";
    Write("strands.txt", sFile);
    const std::vector<std::string> vsConditions = {"--temperature", "25.5", "--monovalent",  "120", "--divalent", "1.5",
                                                   "--dntp",        "0.2",  "--strand-conc", "250"};
    std::vector<std::string> vsArgs = vsConditions;
    vsArgs.push_back("--energy");
    const RunResult run = Check("strands.txt", vsArgs);
    const RunResult runPlain = Check("strands.txt", {});
    EXPECT_EQ(run.iStatus, runPlain.iStatus);
    ASSERT_EQ(run.sOut.substr(0, runPlain.sOut.size()), runPlain.sOut) << "the usual output comes first, unchanged";

    EnergyConditions ec;
    ec.dTempC = 25.5;
    ec.dMonovalentMM = 120;
    ec.dDivalentMM = 1.5;
    ec.dDntpMM = 0.2;
    ec.dStrandNM = 250;
    const Figures f = FiguresOf(vsStrands, ec);
    // A structure at 0 or above does not form: "none" in every field.
    const auto Formed = [](double d) { return d < 0 ? Num(d) : std::string("none"); };
    const auto TmOf = [](double d, const EnergyStructure& es) { return d < 0 ? Num(es.dTm) : std::string("none"); };
    const std::vector<std::string> vsLines = SplitLines(run.sOut);
    for (size_t i = 0; i < vsStrands.size(); ++i) {
        std::string sLine = "energy strand " + std::to_string(i + 1) + " " + vsStrands[i] + ": Tm " + Num(f.vdTm[i]) +
                            " C, dG kcal/mol: hairpin " + Formed(f.vdHairpin[i]) + ", homodimer " +
                            Formed(f.vdHomodimer[i]) + ", heterodimer ";
        // Ties: any partner of the lowest value will do; the line must name one.
        const auto it =
            std::find_if(vsLines.begin(), vsLines.end(), [&](const std::string& s) { return s.rfind(sLine, 0) == 0; });
        ASSERT_NE(it, vsLines.end()) << sLine << "\n" << run.sOut;
        const std::string sRest = it->substr(sLine.size());
        const std::string sTms = "; structure Tm C: hairpin " + TmOf(f.vdHairpin[i], EnergyHairpin(vsStrands[i])) +
                                 ", homodimer " + TmOf(f.vdHomodimer[i], EnergyDimer(vsStrands[i], vsStrands[i])) +
                                 ", heterodimer ";
        if (f.vdWorst[i] == 0) {
            EXPECT_EQ(sRest, "none" + sTms + "none") << *it;
            continue;
        }
        EXPECT_EQ(sRest.substr(0, sRest.find(' ')), Num(f.vdWorst[i])) << *it;
        const size_t uiNo = std::stoul(sRest.substr(sRest.find("with strand ") + 12)) - 1;
        ASSERT_LT(uiNo, vsStrands.size()) << *it;
        EXPECT_NE(uiNo, i);
        EXPECT_EQ(Num(f.vvdPair[i][uiNo]), Num(f.vdWorst[i])) << *it;
        EXPECT_TRUE(Contains(*it, " with strand " + std::to_string(uiNo + 1) + " " + vsStrands[uiNo] + sTms +
                                      Num(EnergyDimer(vsStrands[std::min(i, uiNo)], vsStrands[std::max(i, uiNo)]).dTm)))
            << *it;
    }
    EXPECT_TRUE(Contains(run.sOut, "\nenergy: " + EnergyConditionsText() + "; ")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "\nenergy Tm range: " + Num(*std::min_element(f.vdTm.begin(), f.vdTm.end())) +
                                       " to " + Num(*std::max_element(f.vdTm.begin(), f.vdTm.end())) + " C"))
        << run.sOut;
    // All six pairs and the homodimers below 0, most stable first, each with
    // its own value and the Tm of its structure.
    std::vector<double> vdExpected, vdShown;
    for (size_t i = 0; i < vsStrands.size(); ++i)
        for (size_t j = i; j < vsStrands.size(); ++j)
            if (f.vvdPair[i][j] < 0 || (i == j && f.vdHomodimer[i] < 0))
                vdExpected.push_back(i == j ? f.vdHomodimer[i] : f.vvdPair[i][j]);
    for (const std::string& sLine : vsLines) {
        if (sLine.rfind("energy most stable pair ", 0) != 0) continue;
        const size_t uiColon = sLine.find(": ");
        const std::string sValue = sLine.substr(uiColon + 2, sLine.find(' ', uiColon + 2) - uiColon - 2);
        const size_t uiA = std::stoul(sLine.substr(sLine.find(", strand ") + 9)) - 1;
        const bool bItself = Contains(sLine, " with itself, ");
        const size_t uiB = bItself ? uiA : std::stoul(sLine.substr(sLine.find(" with strand ") + 13)) - 1;
        ASSERT_LE(uiA, uiB);
        ASSERT_LT(uiB, vsStrands.size());
        const double dValue = uiA == uiB ? f.vdHomodimer[uiA] : f.vvdPair[uiA][uiB];
        EXPECT_EQ(sValue, Num(dValue)) << sLine;
        EXPECT_TRUE(Contains(sLine, ", structure Tm " + Num(EnergyDimer(vsStrands[uiA], vsStrands[uiB]).dTm) + " C"))
            << sLine;
        vdShown.push_back(dValue);
    }
    EXPECT_EQ(vdShown.size(), vdExpected.size()) << run.sOut;
    EXPECT_GT(vdShown.size(), 6u) << "homodimers are in the list: " << run.sOut;
    EXPECT_TRUE(std::is_sorted(vdShown.begin(), vdShown.end())) << run.sOut;

    vsArgs.insert(vsArgs.begin(), {"--jobs", "3"});
    const RunResult runJobs = Check("strands.txt", vsArgs);
    EXPECT_EQ(runJobs.sOut, run.sOut);
    EXPECT_EQ(runJobs.iStatus, run.iStatus);
}

// --ntthal-values: the figures of primer3's parameter values (a homodimer
// without the T-A/A-A stack, a hairpin without the tetraloop's entropy
// bonus), said on the conditions line; without it the published ones.
TEST_F(Energy, NtthalValuesAreUsedAndSaid)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    Write("strands.txt", "ACTAAGAG\nGGGTCTTGACCC\n");
    const RunResult run = Check("strands.txt", {"--energy", "--ntthal-values"});
    const RunResult runPublished = Check("strands.txt", {"--energy"});
    EXPECT_EQ(run.iStatus, runPublished.iStatus);
    EXPECT_TRUE(Contains(run.sOut, "homodimer -1.35,")) << run.sOut;
    EXPECT_TRUE(Contains(runPublished.sOut, "homodimer -1.96,")) << runPublished.sOut;
    EXPECT_TRUE(Contains(run.sOut, "hairpin -0.32,")) << run.sOut;
    EXPECT_TRUE(Contains(runPublished.sOut, "hairpin -3.23,")) << runPublished.sOut;
    EXPECT_TRUE(Contains(run.sOut, "; parameter values as primer3's ntthal has them\n")) << run.sOut;
    EXPECT_FALSE(Contains(runPublished.sOut, "primer3's ntthal has them")) << runPublished.sOut;
}

// A window admits no strand whose model holds a structure below its bound
// at the stated conditions: structures that a choice at 37 C and 1 M NaCl
// hid (ntthal itself gives -2.85 for this homodimer and -3.18 for this
// hairpin at 65 C) fail the check with their violation lines.
TEST_F(Energy, WindowsCatchTheStructuresMostStableAtTheConditions)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    Write("strands.txt", "AAATGACGCCTAAGGTTACATTT\nACCGAATTCGGCTACTAGCCGAATTCGG\n");
    const RunResult runDimer = Check("strands.txt", {"--dimer-min", "-2.5"});
    EXPECT_EQ(runDimer.iStatus, 6) << runDimer.sOut;
    EXPECT_TRUE(Contains(runDimer.sOut, "strand 1 AAATGACGCCTAAGGTTACATTT: homodimer dG -3.34 kcal/mol below -2.5\n"))
        << runDimer.sOut;
    const RunResult runHairpin = Check("strands.txt", {"--temperature", "65", "--hairpin-min", "-3"});
    EXPECT_EQ(runHairpin.iStatus, 6) << runHairpin.sOut;
    EXPECT_TRUE(
        Contains(runHairpin.sOut, "strand 2 ACCGAATTCGGCTACTAGCCGAATTCGG: hairpin dG -3.49 kcal/mol below -3\n"))
        << runHairpin.sOut;
}

// A table with a set column: the figures of each set are its own (partners
// only within the set), each line named by its set; a strand with another
// letter (FASTA keeps it) gets no figures and the check fails it as usual.
TEST_F(Energy, CheckReportKeepsTheSetsOfATable)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    Write("strands.fa", ">a\nCAGAGTCTACTATGAA\n>b\nGGATCCGGAXCCAACG\n");
    RunResult run = Check("strands.fa", {"--energy"});
    EXPECT_EQ(run.iStatus, 6) << run.sOut;
    EXPECT_TRUE(HasLine(
        run.sOut,
        "energy 1 strand has no figures (letters other than bases and IUPAC codes, or more than 4096 expansions)"))
        << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "\nenergy strand a CAGAGTCTACTATGAA: Tm ")) << run.sOut;
    Write("strands.tsv", "set\tsequence\nA\tCAGAGTCTACTATGAA\nB\tTGTCCGTGCTTAATGA\nA\tTTCATAGTAGACTCTG\n");
    run = Check("strands.tsv", {"--energy"});
    EXPECT_EQ(run.iStatus, 6) << "strand 3 is the reverse complement of strand 1: " << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "\nenergy set A strand 1 CAGAGTCTACTATGAA: Tm ")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "\nenergy set A strand 2 TTCATAGTAGACTCTG: Tm ")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, " with strand 2 TTCATAGTAGACTCTG; structure Tm C: ")) << run.sOut;
    EXPECT_TRUE(Contains(run.sOut, "\nenergy set B strand 1 TGTCCGTGCTTAATGA: Tm ")) << run.sOut;
    const size_t uiB = run.sOut.find("energy set B strand 1 ");
    ASSERT_NE(uiB, std::string::npos);
    EXPECT_TRUE(Contains(run.sOut.substr(uiB, run.sOut.find('\n', uiB) - uiB), "heterodimer none"))
        << "alone in its set: " << run.sOut;
}

// One rule for structures above 0: they do not form, so every field shows
// "none" (this strand's hairpin and homodimer lie above 0 with primer3's
// values); homodimers stand in the most stable list beside the pairs (here
// the two self-complementary strands lead it).
TEST_F(Energy, CheckReportShowsNoneAboveZeroAndHomodimersInTheList)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    struct Case {
        std::string sStrands;
        std::vector<std::string> vsArgs;
        std::vector<std::string> vsLines; // lines the report holds, each from its start
    };
    const Case aCases[] = {
        {"GTAATAATACA\n",
         {"--ntthal-values"},
         {"energy strand 1 GTAATAATACA: Tm 11.44 C, dG kcal/mol: hairpin none, homodimer none, heterodimer none; "
          "structure Tm C: hairpin none, homodimer none, heterodimer none"}},
        {"GCGCGCGCGCGC\nTTATTTAAGT\nGAATTCGAATTC\n",
         {},
         {"energy most stable pair 1: ", "strand 1 GCGCGCGCGCGC with itself, structure Tm ",
          "energy most stable pair 2: ", "strand 3 GAATTCGAATTC with itself, structure Tm "}},
        // The 3'-end dimers close the line with --dimer3: the most stable
        // dimer of strands 1 and 2 pairs no 3' end, so their 3' dimers are
        // others.
        {"GGGCCCATTTTTTT\nTTTTGGGCCCTTTT\nTTTTTTTTGCGCGC\nAAAAAAAAA\n",
         {"--dimer3"},
         {"energy strand 1 GGGCCCATTTTTTT: ",
          "; 3' dimer dG kcal/mol: homodimer none, heterodimer -3.16 with strand 4 AAAAAAAAA; 3' dimer Tm C: "
          "homodimer none, heterodimer ",
          "energy strand 2 TTTTGGGCCCTTTT: ", "; 3' dimer dG kcal/mol: homodimer none, heterodimer -2.07 with strand 3",
          "energy strand 3 TTTTTTTTGCGCGC: ",
          "; 3' dimer dG kcal/mol: homodimer -8.59, heterodimer -3.62 with strand 4"}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sStrands);
        Write("strands.txt", c.sStrands);
        std::vector<std::string> vsArgs = c.vsArgs;
        vsArgs.push_back("--energy");
        const RunResult run = Check("strands.txt", vsArgs);
        for (size_t k = 0; k < c.vsLines.size(); ++k) {
            if (c.vsLines[k].rfind("energy ", 0) != 0) continue;
            const bool bPair = k + 1 < c.vsLines.size() && c.vsLines[k + 1].rfind("energy ", 0) != 0;
            const size_t uiAt = run.sOut.find("\n" + c.vsLines[k]);
            ASSERT_NE(uiAt, std::string::npos) << c.vsLines[k] << "\n" << run.sOut;
            const std::string sLine = run.sOut.substr(uiAt + 1, run.sOut.find('\n', uiAt + 1) - uiAt - 1);
            if (bPair) EXPECT_TRUE(Contains(sLine, c.vsLines[k + 1])) << sLine;
            else EXPECT_EQ(sLine.substr(0, c.vsLines[k].size()), c.vsLines[k]);
        }
    }
}

// The report page of a check with --energy lists homodimers among the most
// stable pairs, as the check's report does, and with --dimer3 the 3'-end
// dimers of each strand in its table, the figures of the module.
TEST_F(Energy, ReportPageListsHomodimersAndThreePrimeEndDimers)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    const std::vector<std::string> vsStrands = {"GCGCGCGCGCGC", "TTATTTAAGT", "GAATTCGAATTC", "TTTTTTTTGCGCGC"};
    Write("strands.txt", vsStrands[0] + "\n" + vsStrands[1] + "\n" + vsStrands[2] + "\n" + vsStrands[3] + "\n");
    const RunResult run = Check("strands.txt", {"--energy", "--dimer3", "--report", "page.html"});
    ASSERT_EQ(run.iStatus, 6) << run.sErr;
    const std::string sPage = ReadTextFile(sDir + "/page.html");
    EnergySetConditions(EnergyConditions());
    // Strand 1 with itself, the most stable structure of the set.
    const std::string sRow = "<td class=\"num\">1</td><td class=\"sequence\">" + vsStrands[0] +
                             "</td><td class=\"num\">itself</td><td class=\"sequence\">" + vsStrands[0] +
                             "</td><td class=\"num\">" + Num(EnergyDimer(vsStrands[0], vsStrands[0]).dDeltaG) + "</td>";
    EXPECT_TRUE(Contains(sPage, sRow)) << sPage;
    EXPECT_TRUE(Contains(sPage, "<th>3' homodimer dG</th><th>3' worst dimer dG</th><th>with strand</th>"));
    // Strand 4's 3' dimers: with itself, and with strand 1.
    double dWorst3 = 0;
    for (size_t j = 0; j < 3; ++j) dWorst3 = std::min(dWorst3, EnergyDimer3End(vsStrands[3], vsStrands[j]).dDeltaG);
    EXPECT_TRUE(Contains(sPage, "<td class=\"num\">" + Num(EnergyDimer3End(vsStrands[3], vsStrands[3]).dDeltaG) +
                                    "</td><td class=\"num\">" + Num(dWorst3) + "</td><td class=\"num\">1</td></tr>"))
        << sPage;
}

// --pcr-buffer: the conditions of a PCR buffer, the same figures as the
// four options that give them one by one, and the preset named on the
// conditions line.
TEST_F(Energy, PcrBufferIsItsFourConditions)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    Write("strands.txt", "CAGAGTCTACTATGAA\nTGTCCGTGCTTAATGA\n");
    const RunResult run = Check("strands.txt", {"--energy", "--pcr-buffer", "--temperature", "55"});
    const RunResult runSpelt = Check("strands.txt", {"--energy", "--temperature", "55", "--monovalent", "50",
                                                     "--divalent", "1.5", "--dntp", "0.6", "--strand-conc", "50"});
    const std::string sConditions = "\nenergy: 55 C, 50 mM monovalent, 1.5 mM divalent, 0.6 mM dNTP, 50 nM strands";
    EXPECT_TRUE(Contains(run.sOut, sConditions + " (PCR buffer, --pcr-buffer); Tm: ")) << run.sOut;
    EXPECT_TRUE(Contains(runSpelt.sOut, sConditions + "; Tm: ")) << runSpelt.sOut;
    std::string sNamed = run.sOut;
    sNamed.erase(sNamed.find(" (PCR buffer, --pcr-buffer)"), 27);
    EXPECT_EQ(sNamed, runSpelt.sOut);
    EXPECT_FALSE(Contains(Check("strands.txt", {"--energy"}).sOut, "PCR buffer"));
}

// strands.tsv with --energy: the energy columns after the usual ones, each
// figure as the module computes it, the partner named by its index; the
// table still reads back as a set for --check, also after an improvement
// rewrote the rows, and its report shows the same digits.
TEST_F(Energy, TsvColumnsHoldTheFiguresAndReadBack)
{
    for (const std::vector<std::string>& vsExtra :
         {std::vector<std::string>{}, std::vector<std::string>{"--improve", "--improve-patience", "60"}}) {
        SCOPED_TRACE(vsExtra.empty() ? "search" : "improve");
        const std::string sOut = vsExtra.empty() ? "tsv" : "improved";
        std::vector<std::string> vsArgs = {"--tsv", "--energy", "--jobs", "2"};
        vsArgs.insert(vsArgs.end(), vsExtra.begin(), vsExtra.end());
        const std::vector<std::string> vsSet = MakeSet(sOut, vsArgs);
        const std::vector<std::string> vsRows = SplitLines(ReadTextFile(sDir + "/" + sOut + "/strands.tsv"));
        ASSERT_EQ(vsRows.size(), vsSet.size() + 2);
        EXPECT_EQ(vsRows[0], "set\tindex\tsequence\tgc\tdeltaG\tneighbour\ttm\thairpin_dG\thomodimer_dG\t"
                             "worst_dimer_dG\tworst_partner");
        const Figures f = FiguresOf(vsSet);
        for (size_t i = 0; i < vsSet.size(); ++i) {
            std::vector<std::string> vsFields(1);
            for (char c : vsRows[i + 1]) {
                if (c == '\t') vsFields.emplace_back();
                else vsFields.back() += c;
            }
            ASSERT_EQ(vsFields.size(), 11u) << vsRows[i + 1];
            EXPECT_EQ(vsFields[2], vsSet[i]);
            EXPECT_EQ(vsFields[6], Num(f.vdTm[i]));
            EXPECT_EQ(vsFields[7], Num(f.vdHairpin[i]));
            EXPECT_EQ(vsFields[8], Num(f.vdHomodimer[i]));
            EXPECT_EQ(vsFields[9], Num(f.vdWorst[i]));
            if (f.vdWorst[i] < 0) {
                const size_t uiPartner = std::stoul(vsFields[10]) - 1;
                ASSERT_LT(uiPartner, vsSet.size());
                EXPECT_EQ(Num(f.vvdPair[i][uiPartner]), vsFields[9]);
            }
        }
        const RunResult run = Check(sOut + "/strands.tsv", {"--energy"});
        EXPECT_EQ(run.iStatus, 0) << run.sOut;
        EXPECT_TRUE(Contains(run.sOut, std::to_string(vsSet.size()) + " strands in 1 set checked: ")) << run.sOut;
        EXPECT_TRUE(Contains(run.sOut, "energy set 1 strand 1 " + vsSet[0] + ": Tm " + Num(f.vdTm[0]) + " C"))
            << run.sOut;
        EXPECT_TRUE(Contains(ReadTextFile(sDir + "/" + sOut + "/log.txt"), "\nEnergy columns in strands.tsv: "));
    }
}

// With --dimer3 strands.tsv gets three columns more: each strand's 3'-end
// homodimer and its most stable 3'-end dimer with another strand of the set
// (with that strand's index), the module's figures, after the improvement
// too; the check reads the table as before.
TEST_F(Energy, TsvColumnsHoldTheThreePrimeEndDimers)
{
    for (const std::vector<std::string>& vsExtra :
         {std::vector<std::string>{}, std::vector<std::string>{"--improve", "--improve-patience", "60"}}) {
        SCOPED_TRACE(vsExtra.empty() ? "search" : "improve");
        const std::string sOut = vsExtra.empty() ? "tsv3" : "improved3";
        std::vector<std::string> vsArgs = {"--tsv", "--energy", "--dimer3"};
        vsArgs.insert(vsArgs.end(), vsExtra.begin(), vsExtra.end());
        const std::vector<std::string> vsSet = MakeSet(sOut, vsArgs);
        const std::vector<std::string> vsRows = SplitLines(ReadTextFile(sDir + "/" + sOut + "/strands.tsv"));
        ASSERT_EQ(vsRows.size(), vsSet.size() + 2);
        EXPECT_EQ(vsRows[0], "set\tindex\tsequence\tgc\tdeltaG\tneighbour\ttm\thairpin_dG\thomodimer_dG\t"
                             "worst_dimer_dG\tworst_partner\thomodimer3_dG\tworst_dimer3_dG\tworst_partner3");
        const Figures f = FiguresOf(vsSet);
        for (size_t i = 0; i < vsSet.size(); ++i) {
            const std::vector<std::string> vsFields = TabFields(vsRows[i + 1]);
            ASSERT_EQ(vsFields.size(), 14u) << vsRows[i + 1];
            EXPECT_EQ(vsFields[11], Num(f.vdHomodimer3[i]));
            EXPECT_EQ(vsFields[12], Num(f.vdWorst3[i]));
            if (f.vdWorst3[i] < 0) {
                const size_t uiPartner = std::stoul(vsFields[13]) - 1;
                ASSERT_LT(uiPartner, vsSet.size());
                EXPECT_EQ(Num(EnergyDimer3End(vsSet[i], vsSet[uiPartner]).dDeltaG), vsFields[12]);
            } else {
                EXPECT_EQ(vsFields[13], "");
            }
        }
        const RunResult run = Check(sOut + "/strands.tsv", {"--energy"});
        EXPECT_EQ(run.iStatus, 0) << run.sOut;
        EXPECT_TRUE(Contains(ReadTextFile(sDir + "/" + sOut + "/log.txt"),
                             ", homodimer3_dG, worst_dimer3_dG, worst_partner3\n"));
    }
}

// Bad values, idle options and conflicts are refused before anything is
// made, and so are sets beyond the pairwise limit (in a check, and in a run
// whose table would get the pairwise columns).
TEST_F(Energy, RefusalsEndWithStatus2AndMakeNothing)
{
    Write("config.txt", ConfigText(EnergyConfig()));
    Config big = EnergyConfig();
    SetKey(big, "SeqMax", "5001");
    Write("big.txt", ConfigText(big));
    std::string sMany = "sequence\n";
    for (uint32_t k = 0; k < 5001; ++k) {
        std::string s;
        for (uint32_t x = k * 2654435761u, t = 0; t < 16; ++t, x = x * 1103515245u + 12345u) s += "ACGT"[x >> 30];
        sMany += s + "\n";
    }
    Write("many.tsv", sMany);
    const std::string sRange = "needs a number from ";
    const std::string sUsers = "'--energy', '--tm-min', '--tm-max', '--hairpin-min', '--dimer-min', "
                               "'--hairpin-tm-max', '--dimer-tm-max' or '--report'";
    const std::pair<std::vector<std::string>, std::string> aCases[] = {
        {{"--tm-min", "37x"}, "option '--tm-min' " + sRange + "0 to 100 (degrees C), not '37x'"},
        {{"--tm-max=1e2"}, "option '--tm-max' " + sRange + "0 to 100 (degrees C), not '1e2'"},
        {{"--tm-min", " 50"}, "option '--tm-min' " + sRange + "0 to 100 (degrees C), not ' 50'"},
        {{"--hairpin-min", "0.5"}, "option '--hairpin-min' " + sRange + "-100 to 0 (kcal/mol), not '0.5'"},
        {{"--dimer-min", "-.5"}, "option '--dimer-min' " + sRange + "-100 to 0 (kcal/mol), not '-.5'"},
        {{"--dimer-min", "-5.", "--energy", "--tsv"},
         "option '--dimer-min' " + sRange + "-100 to 0 (kcal/mol), not '-5.'"},
        {{"--tm-min", "1", "--temperature", "101"},
         "option '--temperature' " + sRange + "0 to 100 (degrees C), not '101'"},
        {{"--tm-min", "1", "--strand-conc", "0"},
         "option '--strand-conc' " + sRange + "0.001 to 1000000 (nM), not '0'"},
        {{"--tm-min", "1", "--monovalent=nan"}, "option '--monovalent' " + sRange + "0 to 10000 (mM), not 'nan'"},
        {{"--tm-min", "60", "--tm-max", "50.5"}, "option '--tm-min' (60) is above '--tm-max' (50.5)"},
        {{"--tm-min", "1", "--monovalent", "0", "--divalent", "1", "--dntp", "1"},
         "options '--monovalent', '--divalent' and '--dntp' leave no free cations (the salt correction needs some)"},
        {{"--hairpin-tm-max", "101"}, "option '--hairpin-tm-max' " + sRange + "0 to 100 (degrees C), not '101'"},
        {{"--walk", "--dimer-tm-max", "50"},
         "--dimer-tm-max cannot be used with --walk (its sets are too large to compare every pair)"},
        {{"--walk", "--dimer-min", "-5"},
         "--dimer-min cannot be used with --walk (its sets are too large to compare every pair)"},
        {{"--walk", "--dimer3-min", "-5"},
         "--dimer3-min cannot be used with --walk (its sets are too large to compare every pair)"},
        {{"--dimer3-min", "1"}, "option '--dimer3-min' " + sRange + "-100 to 0 (kcal/mol), not '1'"},
        {{"--tsv", "--dimer3"}, "option '--dimer3' does nothing without '--energy'"},
        {{"--temperature", "30"}, "option '--temperature' does nothing without " + sUsers},
        {{"--energy"}, "option '--energy' does nothing without '--check', '--tsv' or '--report'"},
        {{"--ntthal-values"}, "option '--ntthal-values' does nothing without " + sUsers},
        {{"--pcr-buffer"}, "option '--pcr-buffer' does nothing without " + sUsers},
        {{"--tm-min", "1", "--pcr-buffer", "--divalent", "3"},
         "option '--pcr-buffer' sets the conditions of '--divalent' itself; give one or the other"},
        {{"--jobs", "2", "--tsv", "--dimer-min", "-5"},
         "option '--jobs' does nothing without '--improve', '--energy' or '--check' with '--dimer-min'"},
    };
    for (const auto& [vsArgs, sMessage] : aCases) {
        SCOPED_TRACE(vsArgs[0]);
        std::vector<std::string> vsRun = vsArgs;
        vsRun.insert(vsRun.begin(), "--batch");
        vsRun.push_back("config.txt");
        const RunResult run = RunVarno(sDir, vsRun);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErr, "varno: " + sMessage + "\nTry 'varno --help' for the options.\n");
    }
    RunResult run = RunVarno(sDir, {"--check", "many.tsv", "--energy", "config.txt"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_EQ(run.sErr, "varno: --energy and --dimer-min compare every pair of strands of a set, at most 5000 "
                        "strands; many.tsv holds 5001\n");
    EXPECT_EQ(run.sOut, "");
    // The pair windows given are named.
    for (const auto& [vsArgs, sNames] : std::vector<std::pair<std::vector<std::string>, std::string>>{
             {{"--dimer3-min", "-5"}, "--dimer3-min compares"},
             {{"--energy", "--dimer-tm-max", "50", "--dimer3-min", "-5"},
              "--energy, --dimer-tm-max and --dimer3-min compare"}}) {
        std::vector<std::string> vsRun = {"--check", "many.tsv"};
        vsRun.insert(vsRun.end(), vsArgs.begin(), vsArgs.end());
        vsRun.push_back("config.txt");
        run = RunVarno(sDir, vsRun);
        EXPECT_EQ(run.iStatus, 2);
        EXPECT_EQ(run.sErr,
                  "varno: " + sNames + " every pair of strands of a set, at most 5000 strands; many.tsv holds 5001\n");
    }
    run = RunVarno(sDir, {"--batch", "--tsv", "--energy", "big.txt"});
    EXPECT_EQ(run.iStatus, 2);
    EXPECT_TRUE(Contains(run.sErr, "varno: --energy with --tsv compares every pair of strands of a set, at most "
                                   "5000 strands; SeqMax is 5001 (lower it, or leave out --energy)\n"))
        << run.sErr;
    EXPECT_TRUE(OutputDirs(sDir).empty());
    // The per-strand windows need no pairs: a large check with them runs.
    run = RunVarno(sDir, {"--check", "many.tsv", "--tm-min", "0", "--hairpin-min", "-100", "config.txt"});
    EXPECT_NE(run.iStatus, 2) << run.sErr;
}
