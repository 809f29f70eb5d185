// Black-box tests of the sequence files: a FASTA primer whose windows span
// its line breaks, IUPAC codes in forbidden.txt and in the neighbouring
// file, and a missing included file named on standard error. Each set made
// is tested here with plain scans and passes --check with its settings.
#include <set>

#include "e2e_support.h"

using namespace e2e;

namespace {

std::string Comp(const std::string& s)
{
    std::string sRev(s.rbegin(), s.rend());
    for (char& c : sRev) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
    return sRev;
}

// Every text of A, C, G, T that sPattern matches, N standing for any base.
std::vector<std::string> Matches(const std::string& sPattern)
{
    std::vector<std::string> vsTexts{""};
    for (char c : sPattern) {
        std::vector<std::string> vsLonger;
        for (const std::string& s : vsTexts)
            for (char cBase : std::string(c == 'N' ? "ACGT" : std::string(1, c))) vsLonger.push_back(s + cBase);
        vsTexts.swap(vsLonger);
    }
    return vsTexts;
}

// The L-letter windows of s, each as every text it matches.
std::set<std::string> WindowTexts(const std::string& s, size_t L)
{
    std::set<std::string> setTexts;
    for (size_t p = 0; p + L <= s.size(); ++p)
        for (const std::string& sText : Matches(s.substr(p, L))) setTexts.insert(sText);
    return setTexts;
}

Config SeqConfig(const std::string& sSeed)
{
    Config config = DefaultConfig();
    SetKey(config, "SetMax", "1");
    SetKey(config, "Seed", sSeed);
    return config;
}

class SeqFiles : public E2eTest {
protected:
    // Runs "varno --batch [options] config.txt" and returns the lines of Set1.txt.
    std::vector<std::string> RunSet(const Config& config, const std::vector<std::string>& vsOptions, RunResult& run)
    {
        Write("config.txt", ConfigText(config));
        std::vector<std::string> vsArgs{"--batch"};
        vsArgs.insert(vsArgs.end(), vsOptions.begin(), vsOptions.end());
        vsArgs.push_back("config.txt");
        run = RunVarno(sDir, vsArgs);
        EXPECT_EQ(run.iStatus, 0) << run.sErr;
        const SetFile set = ParseSetFile(ReadOutputFile(sDir, "Set1.txt"), 1, false);
        EXPECT_EQ(set.sProblem, "");
        EXPECT_GT(set.vsLines.size(), 5u);
        return set.vsLines;
    }

    // The set passes --check with the configuration that made it; the run
    // directory is removed afterwards, so that the next run makes the only one.
    void ExpectCheckPasses()
    {
        const std::string sSet = OutputDir(sDir) + "/Set1.txt";
        const RunResult check = RunVarno(sDir, {"--check", sSet, "config.txt"});
        EXPECT_EQ(check.iStatus, 0) << check.sOut;
        fs::remove_all(OutputDir(sDir));
    }
};

// A primer in FASTA form over lines of three bases: every window of L_c 6
// spans a line break, and none of them, nor of the reverse complement,
// occurs in a strand; the header adds nothing.
TEST_F(SeqFiles, FastaPrimerWindowsAcrossLineBreaksAreExcluded)
{
    const std::string sPrimer = "AGATCGGAAGAGCACACGTCTGAACTCCAGTCACGGATCTCGTATGCCGTCTTCTGCTTG";
    std::string sFile = ">adapter one\n";
    for (size_t p = 0; p < sPrimer.size(); p += 3) sFile += sPrimer.substr(p, 3) + "\n";
    Write("primers.fa", sFile);
    Config config = SeqConfig("7");
    SetKey(config, "L_c[bases]", "6");
    SetKey(config, "Included", "primers.fa");
    std::set<std::string> setForbidden = WindowTexts(sPrimer, 6);
    for (const std::string& s : WindowTexts(Comp(sPrimer), 6)) setForbidden.insert(s);

    RunResult run;
    const std::vector<std::string> vsLines = RunSet(config, {}, run);
    EXPECT_EQ(run.sErr, "primers.fa (Included): 1 record, " + std::to_string(setForbidden.size()) + " windows\n");
    EXPECT_TRUE(Contains(run.sOut, "\n" + std::to_string(setForbidden.size()) + " forbidden critons\n"));
    for (const std::string& sLine : vsLines)
        for (const std::string& sWindow : WindowTexts(sLine, 6))
            EXPECT_EQ(setForbidden.count(sWindow), 0u) << sLine << " holds " << sWindow;
    ExpectCheckPasses();
}

// GGTCTCN forbids GGTCTC followed by any base; the log lists the four
// texts it stands for, standard error names the file.
TEST_F(SeqFiles, ForbiddenEntryWithCodesKeepsEveryMatchOut)
{
    Write("forbidden.txt", "GGTCTCN\nccnngg\n");
    Config config = SeqConfig("11");
    RunResult run;
    const std::vector<std::string> vsLines = RunSet(config, {}, run);
    EXPECT_EQ(run.sErr, "forbidden.txt: 2 entries, 20 texts after codes\n");
    const std::string sLog = ReadOutputFile(sDir, "log.txt");
    EXPECT_TRUE(Contains(sLog, "Forbidden subsequences:\nGGTCTCA\nGGTCTCC\nGGTCTCG\nGGTCTCT\nCCAAGG\nCCACGG\nCCAGGG\n"))
        << sLog;
    for (const std::string& sLine : vsLines) {
        for (size_t p = 0; p + 7 <= sLine.size(); ++p) EXPECT_NE(sLine.substr(p, 6), "GGTCTC") << sLine;
        for (size_t p = 0; p + 6 <= sLine.size(); ++p)
            EXPECT_FALSE(sLine.compare(p, 2, "CC") == 0 && sLine.compare(p + 4, 2, "GG") == 0) << sLine;
    }
    ExpectCheckPasses();
}

// A neighbour with a code, one FASTA record over two lines: it is written
// beside its strands as read, and no strand holds an L_ni piece that the
// reverse complement of its neighbour or of an earlier one stands for, with
// every generator.
TEST_F(SeqFiles, NeighbourCodesAreAvoidedByEveryGenerator)
{
    const std::vector<std::string> vsNeighbours = {"TCCGCCCGATAGCCTGTGAGTTCG", "CACCGAGGCTGNGCTGCCTCGTGA"};
    Write("nb.fa", ">n1\nTCCGCCCGATAG\nCCTGTGAGTTCG\n>n2 with a code\nCACCGAGGCTGnGCTGCCTCGTGA\n");
    Config config = SeqConfig("5");
    SetKey(config, "SeqMax", "12");
    SetKey(config, "Neighboring", "nb.fa");
    SetKey(config, "L_ni[base pairs]", "5");
    for (const std::vector<std::string>& vsOptions :
         std::vector<std::vector<std::string>>{{}, {"--walk"}, {"--improve"}}) {
        SCOPED_TRACE(vsOptions.empty() ? "search" : vsOptions[0]);
        RunResult run;
        const std::vector<std::string> vsLines = RunSet(config, vsOptions, run);
        EXPECT_EQ(run.sErr, "nb.fa (Neighboring): 2 neighbours, 98 windows\n");
        std::set<std::string> setPieces;
        for (size_t k = 0; k < vsLines.size(); ++k) {
            const std::string sNeighbour = vsLines[k].substr(0, vsLines[k].find(' '));
            EXPECT_EQ(sNeighbour, vsNeighbours[k % 2]);
            for (const std::string& s : WindowTexts(Comp(sNeighbour), 5)) setPieces.insert(s);
            for (const std::string& sWindow : WindowTexts(StrandOf(vsLines[k]), 5))
                EXPECT_EQ(setPieces.count(sWindow), 0u) << vsLines[k] << " holds " << sWindow;
        }
        ExpectCheckPasses();
    }
}

// A missing included file is named on standard error with its key and the
// directory searched: it ends a batch run, it is a warning when the console
// is attended, and a configuration error with --strict.
TEST_F(SeqFiles, MissingIncludedFileIsNamedOnStandardError)
{
    Config config = SeqConfig("3");
    SetKey(config, "SeqMax", "4");
    SetKey(config, "Included", "primers.txt");
    Write("config.txt", ConfigText(config));
    const std::string sMissing =
        "Included file 'primers.txt' not found (key Included, searched in " + fs::canonical(sDir).string() + ")\n";

    RunResult run = RunVarno(sDir, {"--batch", "config.txt"});
    EXPECT_EQ(run.iStatus, 3);
    EXPECT_EQ(run.sErr, sMissing);
    EXPECT_TRUE(Contains(run.sOut, "\nFile <<primers.txt>> not found!\nExiting program.")) << run.sOut;

    RunOptions options;
    options.sStdin = "\n";
    run = RunVarno(sDir, {"config.txt"}, options);
    EXPECT_EQ(run.iStatus, 0);
    EXPECT_EQ(run.sErr, "Warning: " + sMissing);
    EXPECT_TRUE(HasLine(ReadOutputFile(sDir, "log.txt"), "No sequences to be included."));
    fs::remove_all(OutputDir(sDir));

    run = RunVarno(sDir, {"--strict", "config.txt"}, options);
    EXPECT_EQ(run.iStatus, 5);
    EXPECT_EQ(run.sErr, sMissing);
    EXPECT_TRUE(OutputDirs(sDir).empty());
}

} // namespace
