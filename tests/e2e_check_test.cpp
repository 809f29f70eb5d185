// Black-box tests of --check: valid sets in every file format pass, a table
// of planted faults (one per rule) fails with status 6 and names the fault,
// lines that are not strands are reported, tables are read by their header
// with a set column making sets, the output ends with a tally per rule, and
// bad input ends with a defined status without creating anything. VARNO's
// own sets are checked by the property tests, its strands.tsv here.
#include "e2e_support.h"

using namespace e2e;

namespace {

// 16-base strands with 4-base critons, GC ends, forbidden.txt and an
// included file; the four strands below pass every rule together.
Config CheckConfig()
{
    Config config = DefaultConfig();
    SetKey(config, "L_s[bases]", "16");
    SetKey(config, "L_c[bases]", "4");
    SetKey(config, "GC_min[bases]", "7");
    SetKey(config, "GC_max[bases]", "9");
    SetKey(config, "GC_ends", "y");
    SetKey(config, "Included", "included.txt");
    return config;
}

// The same with a neighbouring file instead of the included one, L_ni 3.
Config NeighbourConfig()
{
    Config config = CheckConfig();
    SetKey(config, "Included", "");
    SetKey(config, "Neighboring", "neighbours.txt");
    SetKey(config, "L_ni[base pairs]", "3");
    return config;
}

const char* const apcValid[] = {"CCAGGAAAGTAACGAC", "GTATGGGTAGTTCTCC", "CGGTGTGCTGAATGAC", "CTGCGATTAGAGTCCG"};

class Check : public E2eTest {
protected:
    void SetUp() override
    {
        E2eTest::SetUp();
        Write("forbidden.txt", "GATTAC\n");
        Write("included.txt", "TTTGCA\n");
        Write("neighbours.txt", "GTGATGTA\n");
    }

    RunResult RunCheck(const Config& config, const std::string& sFileText)
    {
        Write("config.txt", ConfigText(config));
        Write("strands.txt", sFileText);
        return RunVarno(sDir, {"--check", "strands.txt", "config.txt"});
    }
};

// The violation lines of a check's output, those of a named set included.
std::vector<std::string> ViolationLines(const std::string& sOut)
{
    std::vector<std::string> vsLines;
    for (const std::string& sLine : SplitLines(sOut))
        if (sLine.rfind("strand ", 0) == 0 || sLine.rfind("set ", 0) == 0) vsLines.push_back(sLine);
    return vsLines;
}

// The lines of a check's output from its tally to its end.
std::string TallyAndSummary(const std::string& sOut)
{
    const size_t uiAt = sOut.find("violations by rule:\n");
    return uiAt == std::string::npos ? "" : sOut.substr(uiAt);
}

} // namespace

TEST_F(Check, ValidSetPassesInEveryFormat)
{
    std::string sFasta, sSetFile = "Set Number 1 - Fri Dec 18 10:09:37 2026\n\n", sList = "# my strands\n\n";
    std::string sCsv = "Name, Sequence\n";
    for (const char* pc : apcValid) {
        const std::string s = pc;
        // FASTA over two lines, in lower case.
        sFasta += ">strand\n" + std::string(s.begin(), s.begin() + 8) + "\n";
        for (char c : s.substr(8)) sFasta += char(std::tolower(c));
        sFasta += "\r\n";
        sSetFile += s + "\n# deltaG=-20.5 kcal/mol\n";
        sList += s + "\n";
        sCsv += "\"strand, " + std::to_string(sCsv.size()) + "\", " + s + "\r\n";
    }
    sSetFile += "\n4 sequences generated.\n\nTime needed to generate set takes 0 seconds\n\n";
    for (const std::string& sText : {sFasta, sSetFile, sList, sCsv}) {
        Write("config.txt", ConfigText(CheckConfig()));
        Write("strands.txt", sText);
        const std::vector<std::string> vsBefore = ListEntries(sDir);
        const RunResult run = RunVarno(sDir, {"--check", "strands.txt", "config.txt"});
        EXPECT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
        EXPECT_TRUE(HasLine(run.sOut, "4 strands checked: 4 pass, 0 fail (0 violations)")) << run.sOut;
        EXPECT_FALSE(Contains(run.sOut, "*****")) << "no banner in check mode";
        EXPECT_FALSE(Contains(run.sOut, "Create sequences")) << "a check creates nothing: " << run.sOut;
        EXPECT_FALSE(Contains(run.sOut, "violations by rule")) << "no tally when all pass";
        EXPECT_EQ(ListEntries(sDir), vsBefore) << "a check creates nothing";
    }
}

TEST_F(Check, PlantedFaultsFailWithStatus6)
{
    const std::string s0 = apcValid[0];
    struct Fault {
        const char* pcRule;
        bool bNeighbours;
        std::string sFile;
        std::string sLine; // the one violation expected
    };
    const Fault aFaults[] = {
        {"length", false, "CCAGGAAAGTAACGACC\n", "strand 1 CCAGGAAAGTAACGACC: length 17, not 16"},
        {"GC window", false, "CTACACTAACTTGAAC\n", "strand 1 CTACACTAACTTGAAC: GC content 6 outside 7..9"},
        {"first base", false, "AGCGTAAGCGAACAGG\n", "strand 1 AGCGTAAGCGAACAGG: first base A is not G or C"},
        {"last base", false, "CAGTGTGAATCGCTTA\n", "strand 1 CAGTGTGAATCGCTTA: last base A is not G or C"},
        {"self-complementary", false, "CGCATGATACCTCTCC\n",
         "strand 1 CGCATGATACCTCTCC: window CATG at 3 is self-complementary"},
        {"hairpin", false, "GGCATTTCTGGATGGC\n",
         "strand 1 GGCATTTCTGGATGGC: hairpin stem CAT at 3 pairs with ATG at 12"},
        {"sliding", false, "GCTACACCATACCATC\n", "strand 1 GCTACACCATACCATC: window ACCAT at 6 occurs again at 11"},
        {"forbidden.txt", false, "CTACAAGATTACCGAG\n", "strand 1 CTACAAGATTACCGAG: forbidden piece GATTAC at 7"},
        {"included file", false, "GCTTTTTGTCTCCCAG\n",
         "strand 1 GCTTTTTGTCTCCCAG: window TTTG at 5 from the included file"},
        {"shared window", false, s0 + "\nCTGTGACCTAACTCTG\n",
         "strand 2 CTGTGACCTAACTCTG: window TAAC at 9 also in strand 1"},
        {"shared with the reverse complement", false, s0 + "\nGGATGTCTGGTAGTGC\n",
         "strand 2 GGATGTCTGGTAGTGC: window CTGG at 7 also in the reverse complement of strand 1"},
        {"letter in FASTA", false, ">a\nCCAGGAAAXTAACGAC\n", "strand a CCAGGAAAXTAACGAC: letter X at 9 is not a base"},
        {"neighbouring file", true, "GTGATGTA CTGTGACCTAACTCTG\n",
         "strand 1 CTGTGACCTAACTCTG: window GTGA at 3 from the neighbouring file"},
        {"neighbour piece", true, "GTGATGTA CTCAAGTAAGTCCTCG\n",
         "strand 1 CTCAAGTAAGTCCTCG: window TCA at 2 pairs with neighbour GTGATGTA"},
        {"unknown neighbour", true, "GGGGGGGG " + s0 + "\n",
         "strand 1 " + s0 + ": neighbour GGGGGGGG is not in the neighbouring file"},
    };
    for (const Fault& fault : aFaults) {
        SCOPED_TRACE(fault.pcRule);
        const RunResult run = RunCheck(fault.bNeighbours ? NeighbourConfig() : CheckConfig(), fault.sFile);
        EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
        EXPECT_EQ(ViolationLines(run.sOut), std::vector<std::string>{fault.sLine}) << run.sOut;
        EXPECT_TRUE(Contains(run.sOut, " pass, 1 fail (1 violation)\n")) << run.sOut;
    }
}

// A strand with IUPAC codes is judged as every strand it stands for: each
// rule is broken when one expansion breaks it, shown with the bases that do;
// beyond 4096 expansions the strand is refused with their count.
TEST_F(Check, DegenerateStrandsAreJudgedAsEveryExpansion)
{
    const std::string s0 = apcValid[0];
    struct Case {
        const char* pcRule;
        std::string sFile;
        std::vector<std::string> vsLines;
    };
    const Case aCases[] = {
        {"GC window and structure",
         "CCAGGSSAGTAACGAC\n",
         {"strand 1 CCAGGSSAGTAACGAC: GC content 10 outside 7..9",
          "strand 1 CCAGGSSAGTAACGAC: window GGCC at 4 is self-complementary"}},
        {"last base", "ccaggaaagtaacgan\n", {"strand 1 CCAGGAAAGTAACGAN: last base N is not G or C"}},
        {"hairpin of one expansion",
         "GGCWTTTCTGGATGGC\n",
         {"strand 1 GGCWTTTCTGGATGGC: hairpin stem CAT at 3 pairs with ATG at 12"}},
        {"forbidden entry",
         "CTACAAGAKTACCGAG\n",
         {"strand 1 CTACAAGAKTACCGAG: window GTAC at 9 is self-complementary",
          "strand 1 CTACAAGAKTACCGAG: hairpin stem TAC at 2 pairs with GTA at 9",
          "strand 1 CTACAAGAKTACCGAG: forbidden piece GATTAC at 7"}},
        {"included file",
         "GCTTTKTGTCTCCCAG\n",
         {"strand 1 GCTTTKTGTCTCCCAG: window TTTK at 3 from the included file",
          "strand 1 GCTTTKTGTCTCCCAG: window TKTG at 5 from the included file"}},
        {"set rule both ways",
         s0 + "\nCTGTGACCTRACTCTG\n",
         {"strand 2 CTGTGACCTRACTCTG: window CCTR at 7 also in the reverse complement of strand 1",
          "strand 2 CTGTGACCTRACTCTG: window TRAC at 9 also in strand 1"}},
        {"too many expansions",
         "CCNNNNNNNTAACGAC\n",
         {"strand 1 CCNNNNNNNTAACGAC: its IUPAC codes stand for 16384 strands; at most 4096 are checked"}},
        {"far too many",
         std::string(40, 'N') + "\n",
         {"strand 1 " + std::string(40, 'N') +
          ": its IUPAC codes stand for more than 10^19 strands; at most 4096 "
          "are checked"}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcRule);
        const RunResult run = RunCheck(CheckConfig(), c.sFile);
        EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
        EXPECT_EQ(ViolationLines(run.sOut), c.vsLines) << run.sOut;
    }
    const RunResult run = RunCheck(CheckConfig(), s0 + "\nGTATGGGTAGTTCTCS\n");
    EXPECT_EQ(run.iStatus, 0) << "an S at an end is G or C: " << run.sOut;
}

// "-" reads the file from standard input, its format sniffed as for a file:
// the output is that of the file, which is named "standard input".
TEST_F(Check, DashReadsStandardInput)
{
    const std::string s0 = apcValid[0];
    for (const std::string& sText : {"name,sequence\nP1," + s0 + "\nP2,ACGTJ\nP3,CTGTGACCTAACTCTG\n",
                                     ">P1\n" + s0 + "\n>P3\nCTGTGACCTAACTCTG\n", std::string("\n")}) {
        const RunResult runFile = RunCheck(CheckConfig(), sText);
        RunOptions options;
        options.sStdin = sText;
        const RunResult runStdin = RunVarno(sDir, {"--check", "-", "config.txt"}, options);
        EXPECT_EQ(runStdin.iStatus, runFile.iStatus) << runStdin.sOut << runStdin.sErr;
        std::string sExpected = runFile.sOut;
        for (size_t uiAt; (uiAt = sExpected.find("strands.txt")) != std::string::npos;)
            sExpected.replace(uiAt, 11, "standard input");
        EXPECT_EQ(runStdin.sOut, sExpected);
        EXPECT_TRUE(Contains(runStdin.sOut, "strand P3 CTGTGACCTAACTCTG: window TAAC at 9 also in strand P1") ||
                    Contains(runStdin.sOut, "no strands found in standard input"))
            << runStdin.sOut;
    }
}

// The lines of a check's output that begin with sPrefix.
std::vector<std::string> LinesStarting(const std::string& sOut, const std::string& sPrefix)
{
    std::vector<std::string> vsLines;
    for (const std::string& sLine : SplitLines(sOut))
        if (sLine.rfind(sPrefix, 0) == 0) vsLines.push_back(sLine);
    return vsLines;
}

// A primer panel of 30 rows (names, one row without, IUPAC codes, lengths
// of 17 to 55 bases, one row with a letter that is no base) checked with
// --energy and no configuration file: no rule but those the options give
// applies (not the length, not forbidden.txt, not the set rule), every line
// names its primer, a degenerate primer gets a figure per expansion, and the
// FASTA file of the same panel gives the same numbers and names.
TEST_F(Check, PanelWithoutAConfigurationKeepsItsNames)
{
    const std::string sCsv = ReadTextFile(std::string(VARNO_TEST_DATA) + "/check/panel30.csv");
    Write("panel.csv", sCsv);
    std::string sFasta;
    for (const std::string& sRow : SplitLines(sCsv)) {
        const size_t uiComma = sRow.find(','), uiNext = sRow.find(',', uiComma + 1);
        if (sRow.rfind("name,", 0) == 0 || uiComma == std::string::npos) continue;
        sFasta += ">" + sRow.substr(0, uiComma) + "\n" + sRow.substr(uiComma + 1, uiNext - uiComma - 1) + "\n";
    }
    Write("panel.fa", sFasta);
    const RunResult csv = RunVarno(sDir, {"--check", "panel.csv", "--energy"});
    EXPECT_EQ(csv.iStatus, 6) << "one row is no strand: " << csv.sOut << csv.sErr;
    EXPECT_TRUE(HasLine(csv.sOut, "panel.csv line 19: not a strand: 'GTGCCAGCXGCCGCGGTAA'")) << csv.sOut;
    EXPECT_TRUE(HasLine(csv.sOut, "29 strands checked: 29 pass, 0 fail (0 violations); 1 line is not a strand"))
        << csv.sOut;
    const std::vector<std::string> vsEnergy = LinesStarting(csv.sOut, "energy strand ");
    EXPECT_EQ(vsEnergy.size(), 101u) << "27F stands for 2 primers, 341F for 8, ...";
    for (const std::string sStart : {"energy strand 27F AGAGTTTGATCATGGCTCAG: Tm 49.36 C, dG kcal/mol: ",
                                     "energy strand 27F AGAGTTTGATCCTGGCTCAG: Tm 51.08 C, dG kcal/mol: ",
                                     "energy strand 27 ACCTGCCTGCCGTATGAATTC: Tm ", "energy strand BGHrev "})
        EXPECT_EQ(LinesStarting(csv.sOut, sStart).size(), 1u) << sStart << "\n" << csv.sOut;

    const RunResult fasta = RunVarno(sDir, {"--check", "panel.fa", "--energy"});
    EXPECT_EQ(ViolationLines(fasta.sOut),
              std::vector<std::string>{"strand 515F-typo GTGCCAGCXGCCGCGGTAA: letter X at 9 is not a base"})
        << fasta.sOut;
    std::vector<std::string> vsFastaEnergy = LinesStarting(fasta.sOut, "energy strand ");
    for (std::string& sLine : vsFastaEnergy)
        if (sLine.rfind("energy strand 27 ", 0) == 0) sLine.replace(14, 2, "27");
    EXPECT_EQ(vsFastaEnergy, vsEnergy) << "the same names and numbers in both formats";

    // The rules the options give, each strand judged as its worst expansion.
    const RunResult rules = RunVarno(sDir, {"--check", "panel.csv", "--dimer-min", "-9", "--length", "20"});
    EXPECT_EQ(rules.iStatus, 6) << rules.sOut << rules.sErr;
    for (const std::string sLine :
         {"strand 27 ACCTGCCTGCCGTATGAATTC: length 21, not 20",
          "strand 341F CCTACGGGNGGCWGCAG: dimer dG -11.31 kcal/mol with strand 515F GTGCCAGCAGCCGCGGTAA below -9",
          "strand Nextera-341F TCGTCGGCAGCGTCAGATGTGTATAAGAGACAGCCTACGGGNGGCWGCAG: homodimer dG -12.43 kcal/mol "
          "below -9",
          "strand ITS3 GCATCGATGAAGAACGCAGC: dimer dG -20.00 kcal/mol with strand ITS2 GCTGCGTTCTTCATCGATGC below "
          "-9"})
        EXPECT_TRUE(HasLine(rules.sOut, sLine)) << sLine << "\n" << rules.sOut;
    EXPECT_TRUE(LinesStarting(rules.sOut, "  also in").empty()) << "no set rule without --criton: " << rules.sOut;
    // forbidden.txt is read only when --forbidden names it.
    Write("forbidden.txt", "CATCGATG\n");
    EXPECT_FALSE(Contains(RunVarno(sDir, {"--check", "panel.csv"}).sOut, "forbidden piece"));
    EXPECT_TRUE(HasLine(RunVarno(sDir, {"--check", "panel.csv", "--forbidden", "forbidden.txt"}).sOut,
                        "strand ITS3 GCATCGATGAAGAACGCAGC: forbidden piece CATCGATG at 2"));
    const RunResult windows = RunVarno(sDir, {"--check", "panel.csv", "--criton", "8"});
    EXPECT_TRUE(HasLine(windows.sOut, "strand U6-F CTCGCTTCGGCAGCACA: window CGGCAGCA at 8 also in strand 341F"))
        << windows.sOut;
    // A config.txt in the directory is used as it always was, unless
    // setting options are given.
    Write("config.txt", ConfigText(CheckConfig()));
    const RunResult withFile = RunVarno(sDir, {"--check", "panel.csv"});
    EXPECT_TRUE(HasLine(withFile.sOut, "strand 27F AGAGTTTGATCMTGGCTCAG: length 20, not 16")) << withFile.sOut;
    EXPECT_FALSE(Contains(RunVarno(sDir, {"--check", "panel.csv", "--tm-min", "30", "--length", "20"}).sOut, "not 16"));
    const RunResult percent = RunVarno(sDir, {"--check", "panel.csv", "--gc", "40-60%"});
    EXPECT_EQ(percent.iStatus, 2);
    EXPECT_TRUE(Contains(percent.sErr, "varno: option '--gc 40-60%' in a check without a configuration file needs "
                                       "'--length' (a per-cent bound is of L_s)"))
        << percent.sErr;
}

// GC ends hold at both ends also for strands of a single criton.
TEST_F(Check, OneCritonStrandsNeedBothEnds)
{
    Config config = CheckConfig();
    for (const auto& [sKey, sValue] : std::vector<std::pair<std::string, std::string>>{{"L_s[bases]", "5"},
                                                                                       {"L_c[bases]", "5"},
                                                                                       {"L_hp[base pairs]", ""},
                                                                                       {"L_sc[bases]", ""},
                                                                                       {"GC_min[bases]", ""},
                                                                                       {"GC_max[bases]", ""},
                                                                                       {"L_sl[bases]", ""},
                                                                                       {"GC_ends", "y"}})
        SetKey(config, sKey, sValue);
    const RunResult run = RunCheck(config, "GATTC\nATTGC\n");
    EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
    EXPECT_EQ(ViolationLines(run.sOut), std::vector<std::string>{"strand 2 ATTGC: first base A is not G or C"})
        << run.sOut;
}

TEST_F(Check, BadInputEndsWithADefinedStatus)
{
    Write("config.txt", ConfigText(CheckConfig()));
    fs::create_directory(fs::path(sDir) / "folder");
    Write("empty.txt", "Set Number 1 - Fri Dec 18 10:09:37 2026\n\n\n0 sequences generated.\n");
    const RunResult missing = RunVarno(sDir, {"--check", "nothing.txt", "config.txt"});
    EXPECT_EQ(missing.iStatus, 2);
    EXPECT_TRUE(Contains(missing.sErr, "cannot open <<nothing.txt>>")) << missing.sErr;
    const RunResult folder = RunVarno(sDir, {"--check=folder", "config.txt"});
    EXPECT_EQ(folder.iStatus, 2);
    EXPECT_TRUE(Contains(folder.sErr, "cannot read <<folder>>")) << folder.sErr;
    const RunResult empty = RunVarno(sDir, {"--check", "empty.txt", "config.txt"});
    EXPECT_EQ(empty.iStatus, 6);
    EXPECT_TRUE(HasLine(empty.sOut, "0 strands checked: no strands found in empty.txt")) << empty.sOut;
    EXPECT_EQ(RunVarno(sDir, {"--check"}).iStatus, 2);
    EXPECT_EQ(RunVarno(sDir, {"--check="}).iStatus, 2);

    // The configuration is read and validated as for a run, with no
    // question asked: errors give 5, and nothing is created; without a
    // configuration file only the rules of the options apply (none here),
    // and no config.txt is offered even to a "y" on standard input.
    Config broken = CheckConfig();
    SetKey(broken, "GC_min[bases]", "12");
    Write("broken.txt", ConfigText(broken));
    const RunResult bad = RunVarno(sDir, {"--check", "empty.txt", "broken.txt"});
    EXPECT_EQ(bad.iStatus, 5);
    EXPECT_TRUE(Contains(bad.sErr, "GC_min could not be bigger than GC_max!")) << bad.sErr;
    const std::string sBare = MakeScratchDir();
    WriteTextFile(sBare, "strands.txt", std::string(apcValid[0]) + "\n");
    RunOptions answerYes;
    answerYes.sStdin = "y\n";
    const RunResult noConfig = RunVarno(sBare, {"--check", "strands.txt"}, answerYes);
    EXPECT_EQ(noConfig.iStatus, 0) << noConfig.sOut << noConfig.sErr;
    EXPECT_EQ(noConfig.sOut, "1 strand checked: 1 pass, 0 fail (0 violations)\n");
    EXPECT_EQ(ListEntries(sBare), std::vector<std::string>{"strands.txt"});
    // A forbidden.txt that cannot be read ends the check as it ends a run.
    WriteTextFile(sBare, "config.txt", ConfigText(DefaultConfig()));
    fs::create_directory(fs::path(sBare) / "forbidden.txt");
    const RunResult unreadable = RunVarno(sBare, {"--check", "strands.txt", "config.txt"});
    EXPECT_EQ(unreadable.iStatus, 3);
    EXPECT_TRUE(Contains(unreadable.sErr, "Error reading <<forbidden.txt>>")) << unreadable.sErr;
    fs::remove_all(sBare);
}

// In neighbour mode a file without neighbour columns is checked for every
// other rule, with a note that the neighbour pieces were not.
TEST_F(Check, ListWithoutNeighboursInNeighbourMode)
{
    std::string sList;
    for (const char* pc : apcValid) sList += std::string(pc) + "\n";
    const RunResult run = RunCheck(NeighbourConfig(), sList);
    EXPECT_EQ(run.iStatus, 0) << run.sOut << run.sErr;
    EXPECT_TRUE(Contains(run.sErr, "names no neighbours")) << run.sErr;
    EXPECT_FALSE(Contains(run.sOut, "Create sequences")) << run.sOut;
}

// Every line that should hold a strand and does not is named with its file
// and line and counted, and fails the check; U and N are not bases here.
TEST_F(Check, LinesThatAreNotStrandsAreReported)
{
    const std::string s0 = apcValid[0], s1 = apcValid[1];
    struct Case {
        const char* pcFormat;
        std::string sFile;
        std::vector<std::string> vsReports;
        std::string sSummary;
    };
    const Case aCases[] = {
        {"list",
         s0 + "\nACGUX\n\n# a note\n" + s1 + "\nGTGATGTA " + s1 + " x\n",
         {"strands.txt line 2: not a strand: 'ACGUX'", "strands.txt line 6: not a strand: 'GTGATGTA " + s1 + " x'"},
         "2 strands checked: 2 pass, 0 fail (0 violations); 2 lines are not strands"},
        {"set file",
         "Set Number 1 - Fri Dec 18 10:09:37 2026\n\n" + s0 +
             "\n# deltaG=-20.5 kcal/mol\nccaggaaagtaacgaj\n\n"
             "1 sequences generated.\n\nTime needed to generate set takes 0 seconds\n\n",
         {"strands.txt line 5: not a strand: 'ccaggaaagtaacgaj'"},
         "1 strand checked: 1 pass, 0 fail (0 violations); 1 line is not a strand"},
        {"table",
         "set\tsequence\n1\t" + s0 + "\n1\tCCAGGJAAGTAACGAC\n\n2\n",
         {"strands.txt line 3: not a strand: 'CCAGGJAAGTAACGAC'", "strands.txt line 5: not a strand: ''"},
         "1 strand in 1 set checked: 1 pass, 0 fail (0 violations); 2 lines are not strands"},
        {"nothing else",
         "ACGUX\n",
         {"strands.txt line 1: not a strand: 'ACGUX'"},
         "0 strands checked: no strands found in strands.txt; 1 line is not a strand"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcFormat);
        const RunResult run = RunCheck(CheckConfig(), c.sFile);
        EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
        for (const std::string& sReport : c.vsReports) EXPECT_TRUE(HasLine(run.sOut, sReport)) << run.sOut;
        EXPECT_TRUE(HasLine(run.sOut, c.sSummary)) << run.sOut;
    }
}

// A table is read by its header row: a set column makes sets of their own
// for the set rule, while the pieces of the neighbours carry from set to
// set, as they do in a run.
TEST_F(Check, TablesAreReadAsTheirSets)
{
    const std::string s0 = apcValid[0];
    std::string sTsv = "set\tindex\tsequence\tgc\tdeltaG\tneighbour\n";
    for (size_t k = 0; k < 4; ++k) sTsv += "1\t" + std::to_string(k + 1) + "\t" + apcValid[k] + "\t8\t\t\n";
    sTsv += "2\t1\t" + s0 + "\t8\t\t\n2\t2\tCTGTGACCTAACTCTG\t7\t\t\n";
    const RunResult run = RunCheck(CheckConfig(), sTsv);
    EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
    EXPECT_EQ(ViolationLines(run.sOut),
              std::vector<std::string>{"set 2 strand 2 CTGTGACCTAACTCTG: window TAAC at 9 also in strand 1"})
        << run.sOut;
    EXPECT_TRUE(HasLine(run.sOut, "6 strands in 2 sets checked: 5 pass, 1 fail (1 violation)")) << run.sOut;

    const std::string sNeighbours = "Set,Neighbour,Sequence\nA,GTGATGTA," + s0 +
                                    "\nB,,CTCAAGTAAGTCCTCG\n"
                                    "B,GGGGGGGG," +
                                    std::string(apcValid[1]) + "\n";
    const RunResult neighbours = RunCheck(NeighbourConfig(), sNeighbours);
    EXPECT_EQ(neighbours.iStatus, 6) << neighbours.sOut << neighbours.sErr;
    EXPECT_EQ(
        ViolationLines(neighbours.sOut),
        (std::vector<std::string>{"set B strand 1 CTCAAGTAAGTCCTCG: window TCA at 2 pairs with neighbour GTGATGTA",
                                  "set B strand 2 " + std::string(apcValid[1]) +
                                      ": neighbour GGGGGGGG is not in the neighbouring file"}))
        << neighbours.sOut;
}

// The output ends with a tally per rule broken, then the summary.
TEST_F(Check, TallyPerRule)
{
    const RunResult run = RunCheck(CheckConfig(), "CCAGGAAAGTAACGAC\nCCAGGAAAGTAACGAC\nCTACAAGATTACCGAG\n"
                                                  "CTACACTAACTTGAAC\nCCAGGAAAJTAACGAC\n");
    EXPECT_EQ(run.iStatus, 6) << run.sOut << run.sErr;
    EXPECT_EQ(TallyAndSummary(run.sOut), "violations by rule:\n"
                                         "  GC content: 1\n"
                                         "  forbidden piece: 1\n"
                                         "  also in strand: 3\n"
                                         "  also in the reverse complement of strand: 3\n"
                                         "  total: 8\n"
                                         "4 strands checked: 1 pass, 3 fail (8 violations); 1 line is not a strand\n");
    EXPECT_EQ(ViolationLines(run.sOut).size(), 8u) << run.sOut;
}

// One line of 300,000 letters, nearly all A: every rule is judged, and the
// partners of the hairpin and the self-complementary window lie far apart.
TEST_F(Check, LongRepeatLineIsJudgedWhole)
{
    const std::string s = std::string(150000, 'A') + "GATTAC" + std::string(149991, 'A') + "TTT";
    const RunResult run = RunCheck(CheckConfig(), s + "\n");
    EXPECT_EQ(run.iStatus, 6) << run.sErr;
    const std::string sAt = "strand 1 AAAAAAAAAAAAAAAAAAAA...AAAAAAAAAAAAAAAAATTT (300000 bases): ";
    const std::vector<std::string> vsExpected = {sAt + "length 300000, not 16",
                                                 sAt + "GC content 2 outside 7..9",
                                                 sAt + "first base A is not G or C",
                                                 sAt + "last base T is not G or C",
                                                 sAt + "window AATT at 299996 is self-complementary",
                                                 sAt + "hairpin stem ATT at 150002 pairs with AAT at 299996",
                                                 sAt + "window AAAAA at 1 occurs again at 2",
                                                 sAt + "forbidden piece GATTAC at 150001",
                                                 sAt + "window CAAA at 150006 from the included file"};
    EXPECT_EQ(ViolationLines(run.sOut), vsExpected);
    EXPECT_TRUE(HasLine(run.sOut, "1 strand checked: 0 pass, 1 fail (9 violations)"));
}

// A strand, stretch or neighbour of more than 100 bases is shown by its
// first and last 20 bases and its length, so that a long line with many
// findings does not print itself once per finding; up to 100 it is whole.
TEST_F(Check, LongLinesAreShownCut)
{
    const std::string s100(100, 'A'), s101(101, 'A');
    std::string sRepeats;
    for (int k = 0; k < 2000; ++k) sRepeats += "GTGATGTACC";
    struct Case {
        const char* pcName;
        Config config;
        std::string sFile;
        std::vector<std::string> vsLines; // violation lines expected among the output's
    };
    const std::string sCut101 = "AAAAAAAAAAAAAAAAAAAA...AAAAAAAAAAAAAAAAAAAA (101 bases)";
    const std::vector<Case> vCases = {
        {"100 bases whole, 101 cut, a long stretch cut",
         CheckConfig(),
         s100 + "\n" + s101 + "\n",
         {"strand 1 " + s100 + ": length 100, not 16", "strand 2 " + sCut101 + ": length 101, not 16",
          "strand 2 " + sCut101 + ": stretch " + sCut101 + " at 1 (98 windows of 4) also in strand 1"}},
        {"a long line with neighbouring windows all along",
         NeighbourConfig(),
         sRepeats + "\n",
         {"strand 1 GTGATGTACCGTGATGTACC...GTGATGTACCGTGATGTACC (20000 bases): stretch GTGATGTA at 1 (5 windows of 4) "
          "from "
          "the neighbouring file"}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pcName);
        const RunResult run = RunCheck(c.config, c.sFile);
        EXPECT_EQ(run.iStatus, 6) << run.sErr;
        const std::vector<std::string> vsLines = ViolationLines(run.sOut);
        for (const std::string& sLine : c.vsLines)
            EXPECT_NE(std::find(vsLines.begin(), vsLines.end(), sLine), vsLines.end()) << sLine << "\n"
                                                                                       << run.sOut.substr(0, 2000);
        for (const std::string& sLine : vsLines) EXPECT_LT(sLine.size(), 250u) << sLine.substr(0, 300);
    }
}

// What VARNO writes to strands.tsv reads back as its sets and passes, from
// the search, the improvement and the walk, with neighbours over two sets.
TEST_F(Check, StrandsTsvOfARunPasses)
{
    Write("neighbours.txt", "GTGATGTA\nCAGTTCAG\nTTGCCAAT\n");
    Config config = NeighbourConfig();
    SetKey(config, "SeqMax", "8");
    Write("config.txt", ConfigText(config));
    // The sanitizer build, far slower at the moves, tries fewer without gain:
    // they leave the set as it was.
#if defined(__SANITIZE_ADDRESS__)
    const char* const pcPatience = "20";
#else
    const char* const pcPatience = "60";
#endif
    const std::vector<std::vector<std::string>> vvsModes = {
        {}, {"--improve", "--improve-patience", pcPatience}, {"--walk"}};
    for (const std::vector<std::string>& vsMode : vvsModes) {
        SCOPED_TRACE(vsMode.empty() ? "search" : vsMode[0]);
        fs::remove_all(fs::path(sDir) / "out");
        std::vector<std::string> vsArgs = {"--batch", "--tsv", "--seed", "3", "-o", "out"};
        vsArgs.insert(vsArgs.end(), vsMode.begin(), vsMode.end());
        vsArgs.push_back("config.txt");
        ASSERT_EQ(RunVarno(sDir, vsArgs).iStatus, 0);
        const size_t uiRows = SplitLines(ReadTextFile(sDir + "/out/strands.tsv")).size() - 2;
        ASSERT_GT(uiRows, 2u);
        const RunResult check = RunVarno(sDir, {"--check", "out/strands.tsv", "config.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut << check.sErr;
        const std::string sCount = std::to_string(uiRows);
        EXPECT_TRUE(
            HasLine(check.sOut, sCount + " strands in 2 sets checked: " + sCount + " pass, 0 fail (0 violations)"))
            << check.sOut;
    }
}
