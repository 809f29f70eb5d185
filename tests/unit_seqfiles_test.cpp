// Sequence list files: the windows that included and neighbouring files
// add to the forbidden list, the neighbouring-file dialogue, forbidden.txt
// taken entry by entry, FASTA records, IUPAC codes and their limits, and
// the warnings of files that are missing or add nothing.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitSeqFiles = VarnoDirTest;

using Lines = std::vector<std::string>;

Outcome ReadLines(const Lines& vsLines, const std::string& sInput = "")
{
    return RunCaptured(
        [&] {
            for (const std::string& sLine : vsLines) ReadConfigFile(sLine);
        },
        sInput);
}

std::string Cwd()
{
    return std::filesystem::current_path().string();
}

// The texts of the forbidden list that a file of the given text adds as
// the included file, with what it wrote on standard error.
Outcome Include(uint32_t uiLc, const std::string& sFile)
{
    ResetAllModules();
    WriteTextFile("inc.txt", sFile);
    return ReadLines({"L_c[bases]=" + std::to_string(uiLc), "Included=inc.txt"});
}

TEST_F(UnitSeqFiles, IncludedFileAddsEachDistinctWindowOnceInOrder)
{
    struct Case {
        uint32_t uiLc;
        std::string sFile;
        Lines vsExpected;
    };
    const Case aCases[] = {
        {5, "ATTGCCGA\n", {"ATTGC", "TTGCC", "TGCCG", "GCCGA", "TCGGC", "CGGCA", "GGCAA", "GCAAT"}},
        {5, "AACCGGTT\n", {"AACCG", "ACCGG", "CCGGT", "CGGTT"}}, // its own reverse complement
        {5, "AAAAAAA\n", {"AAAAA", "TTTTT"}},
        {5, "ACG\n\nACGTA", {"ACGTA", "TACGT"}}, // short and empty lines add nothing
        {3, "ATTGCA\nTTGC\n", {"ATT", "TTG", "TGC", "GCA", "CAA", "AAT"}},
        {1, "AC\n", {"A", "C", "G", "T"}},
        {8, "ACGTACGTACGTACGT\n", {"ACGTACGT", "CGTACGTA", "GTACGTAC", "TACGTACG"}},
        // A FASTA record is one sequence: its windows span the line breaks.
        {3, ">p1 primer\nAT\nTG\r\nCA\n", {"ATT", "TTG", "TGC", "GCA", "CAA", "AAT"}},
        // Lines before the first header are records of their own.
        {3, "AAAC\n>p\nGG\nG\n", {"AAA", "AAC", "GTT", "TTT", "GGG", "CCC"}},
        // Codes stand for every base they allow, in the reverse complement too.
        {3, "ACN\n", {"ACA", "ACC", "ACG", "ACT", "AGT", "CGT", "GGT", "TGT"}},
        {2, "ry\n", {"AC", "AT", "GC", "GT"}},
        {3, "ACGU\n", {"ACG", "CGT"}},
        // A window of N only is left out.
        {2, "ANNT\n", {"AA", "AC", "AG", "AT", "CT", "GT", "TT"}},
    };
    for (const Case& c : aCases) {
        const Outcome outcome = Include(c.uiLc, c.sFile);
        EXPECT_EQ(vsForb0, c.vsExpected) << c.sFile;
        EXPECT_EQ(outcome.sOut, std::to_string(c.vsExpected.size()) + " forbidden critons\n") << c.sFile;
        EXPECT_TRUE(bPredefinedUsed);
        EXPECT_EQ(FileName, "inc.txt");
    }
}

// Every code against the bases it allows, in either case; a plain file of
// A, C, G, T and a FASTA file of codes, named on standard error.
TEST_F(UnitSeqFiles, CodesStandForTheBasesTheyAllow)
{
    const std::pair<char, std::string> aCodes[] = {
        {'R', "AG"},  {'Y', "CT"},  {'S', "CG"},  {'W', "AT"},  {'K', "GT"},   {'M', "AC"},
        {'B', "CGT"}, {'D', "AGT"}, {'H', "ACT"}, {'V', "ACG"}, {'N', "ACGT"}, {'U', "T"},
    };
    for (const auto& [cCode, sBases] : aCodes) {
        for (const char c : {cCode, char(cCode - 'A' + 'a')}) {
            ResetAllModules();
            WriteTextFile("forbidden.txt", std::string("G") + c + "\n");
            const Outcome outcome = RunCaptured([] { Read(); });
            Lines vsExpected;
            for (char cBase : sBases) vsExpected.push_back(std::string("G") + cBase);
            EXPECT_EQ(vsForb0, vsExpected) << c;
            EXPECT_EQ(outcome.sErr, "forbidden.txt: 1 entry, " + std::to_string(sBases.size()) +
                                        (sBases.size() == 1 ? " text" : " texts") + " after codes\n")
                << c;
        }
    }
    const Outcome outcome = Include(3, ">a\nACGT\n");
    EXPECT_EQ(outcome.sErr, "inc.txt (Included): 1 record, 2 windows\n");
    EXPECT_EQ(Include(3, "ACGT\n").sErr, "");
}

// forbidden.txt as the log and the run use it: one entry per line or per
// FASTA record, codes expanded, and what it writes on standard error.
TEST_F(UnitSeqFiles, ForbiddenFileEntriesAndTheirMessages)
{
    struct Case {
        std::string sFile;
        Lines vsEntries;
        std::string sErr;
    };
    const std::string sCodes = " is not a base (A C G T U) or an IUPAC code (N R Y S W K M B D H V)\n";
    const Case aCases[] = {
        // Plain lines: one carriage return and blanks at the ends go, capitals.
        {"ACGT\nacgt\n\nGG\r\n\r\n \t\n TTA\t\n", {"ACGT", "ACGT", "GG", "TTA"}, ""},
        {"\xEF\xBB\xBF"
         "ACG\n",
         {"ACG"},
         ""},
        {">site one\nGGTC\nTC\n>b\nAA\n", {"GGTCTC", "AA"}, "forbidden.txt: 2 entries, 2 texts after codes\n"},
        {"TTT\n>x\nGG\nAA\n", {"TTT", "GGAA"}, "forbidden.txt: 2 entries, 2 texts after codes\n"},
        {"GGTCTCN\n", {"GGTCTCA", "GGTCTCC", "GGTCTCG", "GGTCTCT"}, "forbidden.txt: 1 entry, 4 texts after codes\n"},
        {">a\n>b\nAC\n>\n",
         {"AC"},
         "Warning: forbidden.txt line 1: the record '>a' holds no sequence\n"
         "Warning: forbidden.txt line 4: the record '>' holds no sequence\n"
         "forbidden.txt: 1 entry, 1 text after codes\n"},
        {"AC\nNNN\n",
         {"AC"},
         "Warning: forbidden.txt line 2: the entry 'NNN' of N only is left out (it would forbid every strand)\n"
         "forbidden.txt: 2 entries, 1 text after codes\n"},
        {"AC-GT\n", {}, "forbidden.txt line 1, column 3: '-'" + sCodes},
        {"ACGT\n  AXG\n", {"ACGT"}, "forbidden.txt line 2, column 4: 'X'" + sCodes},
        {"AC GT\n", {}, "forbidden.txt line 1, column 3: character 0x20" + sCodes},
        {"AC\rGT\n", {}, "forbidden.txt line 1, column 3: character 0x0D" + sCodes},
        {std::string("A\0C\n", 4), {}, "forbidden.txt line 1, column 2: character 0x00" + sCodes},
        {">p\nACG\nA1\n", {}, "forbidden.txt line 3, column 2: '1'" + sCodes},
        {"ANNNNNNNG\n",
         {},
         "forbidden.txt line 1: the entry 'ANNNNNNNG' stands for 16384 texts; at most 4096 are expanded per entry\n"},
    };
    for (const Case& c : aCases) {
        ResetAllModules();
        WriteTextFile("forbidden.txt", c.sFile);
        const Outcome outcome = RunCaptured([] { ForbiddenEntries(); });
        ASSERT_NE(ForbiddenEntries(), nullptr);
        EXPECT_EQ(*ForbiddenEntries(), c.vsEntries) << c.sFile;
        EXPECT_EQ(outcome.sErr, c.sErr) << c.sFile;
    }
}

// A file with codes past a limit is refused: per entry or window 4096
// texts, per file 2^20; Read ends the run when validation did not.
TEST_F(UnitSeqFiles, ExpansionBeyondTheLimitsIsAConfigurationError)
{
    std::string sFile;
    for (int k = 0; k < 257; ++k) sFile += "GNNNNNN\n";
    WriteTextFile("forbidden.txt", sFile);
    Outcome outcome = RunCaptured([] { Read(); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 5);
    EXPECT_EQ(outcome.sErr, "forbidden.txt line 257: the codes of the file stand for more than 1048576 entries; at "
                            "most 1048576 are expanded per file\n");
    EXPECT_TRUE(vsForb0.empty());

    // Seven N in a window of L_c 8 stand for 16384 texts; six would do.
    outcome = Include(8, "ACNNNNNNNGT\n");
    EXPECT_EQ(outcome.sErr, "inc.txt line 1, column 2: the window 'CNNNNNNN' stands for 16384 texts; at most 4096 "
                            "are expanded per window\n");
    outcome = Include(8, ">big\nA\nCNNNNNNNGT\n");
    EXPECT_EQ(outcome.sErr, "inc.txt line 3, column 1: the window 'CNNNNNNN' stands for 16384 texts; at most 4096 "
                            "are expanded per window\n");
    EXPECT_EQ(outcome.sOut, "0 forbidden critons\n");
    EXPECT_TRUE(vsForb0.empty());
}

// The L_ni pieces of the neighbours' reverse complements, codes expanded.
TEST_F(UnitSeqFiles, NeighbourPiecesExpandCodes)
{
    struct Case {
        std::string sNeighbour;
        size_t L;
        Lines vsPieces;
    };
    const Case aCases[] = {
        {"AACG", 2, {"CG", "GT", "TT"}},      {"AAN", 2, {"AT", "CT", "GT", "TT", "TT"}},
        {"NNA", 2, {"TA", "TC", "TG", "TT"}}, // NN is left out
        {"ARG", 3, {"CCT", "CTT"}},           {"AC", 3, {}},
    };
    for (const Case& c : aCases) {
        Lines vsPieces;
        NeighbourPieces(c.sNeighbour, c.L, vsPieces);
        EXPECT_EQ(vsPieces, c.vsPieces) << c.sNeighbour;
    }
}

// A piece of L_ni with too many codes is refused when the configuration
// has been read, naming the stretch of the neighbour it faces.
TEST_F(UnitSeqFiles, NeighbourPiecesBeyondTheLimitAreRefused)
{
    WriteTextFile("nb.txt", ">n1\nACGTACGT\n>n2\nAC\nGNNNNNNNNNA\n");
    Outcome outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]=8"});
    EXPECT_EQ(vsStartsequences, (Lines{"ACGTACGT", "ACGNNNNNNNNNA"}));
    outcome = RunCaptured([] { CheckSequenceFiles(); });
    EXPECT_EQ(outcome.sErr,
              "nb.txt line 5, column 4: the L_ni piece opposite 'NNNNNNNA' stands for 16384 texts; at most 4096 are "
              "expanded per piece\n");
    ResetAllModules();
    WriteTextFile("nb.txt", ">n\nAANNNNNAA\n");
    ReadLines({"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]=5"});
    outcome = RunCaptured([] { CheckSequenceFiles(); });
    EXPECT_EQ(outcome.sErr,
              "Warning: nb.txt line 1: 1 L_ni piece of N only left out (each would forbid every strand)\n");
}

// A window is covered by any listed entry of at most L_c letters inside
// it; longer entries are passed over.
TEST_F(UnitSeqFiles, CutSkipsWindowsThatHoldAShorterEntry)
{
    uiCriton = 3;
    WriteToForb("GG");
    WriteToForb("AGGTTAC");
    cut("AGGTTA");
    EXPECT_EQ(vsForb0, (Lines{"GG", "AGGTTAC", "GTT", "TTA"}));
    cut("GT");
    cut("");
    EXPECT_EQ(vsForb0.size(), 4u);

    ResetSeqFiles();
    WriteToForb("");
    cut("ACGTACG");
    EXPECT_EQ(vsForb0, (Lines{""}));
}

TEST_F(UnitSeqFiles, MissingIncludedFileIsReportedAndTheRunGoesOn)
{
    const Outcome outcome = ReadLines({"L_c[bases]=5", "Included=nope.txt"});
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "File <<nope.txt>> not found!\n");
    EXPECT_EQ(outcome.sErr, "Warning: Included file 'nope.txt' not found (key Included, searched in " + Cwd() + ")\n");
    EXPECT_FALSE(bPredefinedUsed);
    EXPECT_EQ(pbPredefinedUsed, &bPredefinedUsed);
    EXPECT_TRUE(vsForb0.empty());
}

// A file, a record or a line that adds nothing is named in a warning.
TEST_F(UnitSeqFiles, FilesAndLinesThatAddNothingAreWarnedAbout)
{
    Outcome outcome = Include(5, "ACG\n\n");
    EXPECT_EQ(outcome.sErr, "Warning: inc.txt line 1: 'ACG' is shorter than L_c (5 bases) and adds no window\n"
                            "Warning: Included file 'inc.txt' adds nothing (key Included, read in " +
                                Cwd() + ")\n");
    outcome = Include(3, ">empty\n\n>full\nACGT\n");
    EXPECT_EQ(outcome.sErr, "Warning: inc.txt line 1: the record '>empty' holds no sequence\n"
                            "inc.txt (Included): 1 record, 2 windows\n");
    // Past ten warnings about records, the rest are counted.
    std::string sShort;
    for (int k = 0; k < 12; ++k) sShort += "ACGT\n";
    outcome = Include(5, sShort);
    EXPECT_EQ(std::count(outcome.sErr.begin(), outcome.sErr.end(), '\n'), 12) << outcome.sErr;
    EXPECT_NE(outcome.sErr.find("\nWarning: inc.txt line 10: 'ACGT' is shorter than L_c (5 bases) and adds no window\n"
                                "Warning: inc.txt: 2 more warnings about its records not shown\n"),
              std::string::npos)
        << outcome.sErr;
    ResetAllModules();
    WriteTextFile("forbidden.txt", "\n \n");
    outcome = RunCaptured([] { Read(); });
    EXPECT_EQ(outcome.sErr, "Warning: forbidden.txt adds nothing: it holds no entry (read in " + Cwd() + ")\n");
}

TEST_F(UnitSeqFiles, NeighbouringFileIsListedAndCutAfterTheIncludedOne)
{
    WriteTextFile("inc.txt", "ATTGCCGA\n");
    WriteTextFile("nb.txt", "AAAAAAA\nCCGGA\nACGTACGTAC");
    const Outcome outcome = ReadLines({"L_c[bases]=5", "Included=inc.txt", "Neighboring=nb.txt"});
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "8 forbidden critons\n16 forbidden critons\n3 in vsStartsequences\n");
    EXPECT_EQ(outcome.sErr, "");
    EXPECT_TRUE(bNeighboringsequences);
    EXPECT_EQ(cFileNameNeighboursequences, "nb.txt");
    EXPECT_EQ(vsStartsequences, (Lines{"AAAAAAA", "CCGGA", "ACGTACGTAC"}));
    const Lines vsTail(vsForb0.begin() + 8, vsForb0.end());
    EXPECT_EQ(vsTail, (Lines{"AAAAA", "TTTTT", "CCGGA", "TCCGG", "ACGTA", "CGTAC", "GTACG", "TACGT"}));
}

// Each FASTA record is one neighbour, however short; codes are kept in the
// neighbour as written beside a strand, U reads as T.
TEST_F(UnitSeqFiles, NeighbouringFastaRecordsAreOneNeighbourEach)
{
    WriteTextFile("nb.txt", "ggatc\n>n1\nAAAA\nCCCC\n>n2\nGu\n>n3\nacgn\n");
    const Outcome outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt"});
    EXPECT_EQ(vsStartsequences, (Lines{"GGATC", "AAAACCCC", "GT", "ACGN"}));
    EXPECT_EQ(outcome.sErr, "nb.txt (Neighboring): 4 neighbours, 10 windows\n");
    EXPECT_TRUE(bNeighboringsequences);
}

TEST_F(UnitSeqFiles, MissingNeighbouringFileAsksWhetherToGoOn)
{
    struct Case {
        std::string sInput;
        bool bExits;
        std::string sRest;
    };
    const Case aCases[] = {
        {"y\n", false, "\n"}, {" \n\n y", false, ""}, {"yes", false, "es"},
        {"n\n", true, "\n"},  {"Y", true, ""},        {"", true, ""},
    };
    const std::string sAsk = "File <<nb.txt>> not found!\nContinue without neighboringsequences? [y]\n";
    for (const Case& c : aCases) {
        ResetAllModules();
        const Outcome outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt"}, c.sInput);
        SCOPED_TRACE("answer \"" + c.sInput + "\"");
        EXPECT_EQ(outcome.bExited, c.bExits);
        EXPECT_EQ(outcome.sOut, c.bExits ? sAsk + "Exiting program." : sAsk);
        EXPECT_EQ(outcome.sErr,
                  "Warning: Neighboring file 'nb.txt' not found (key Neighboring, searched in " + Cwd() + ")\n");
        EXPECT_EQ(outcome.iStatus, c.bExits ? 3 : -1);
        EXPECT_EQ(outcome.sRestIn, c.sRest);
        EXPECT_FALSE(bNeighboringsequences);
        EXPECT_TRUE(vsStartsequences.empty());
    }
}

// An empty neighbouring file must not start neighbouring mode without a
// sequence; it is handled like a missing one. One with a character error
// asks nothing: validation ends the run.
TEST_F(UnitSeqFiles, EmptyNeighbouringFileIsTreatedLikeAMissingOne)
{
    WriteTextFile("nb.txt", ">only a header\n");
    const std::string sAsk = "Continue without neighboringsequences? [y]\n";
    Outcome outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]=4"}, "y");
    EXPECT_FALSE(outcome.bExited);
    EXPECT_NE(outcome.sOut.find(sAsk), std::string::npos) << outcome.sOut;
    EXPECT_NE(outcome.sErr.find("Warning: Neighboring file 'nb.txt' holds no sequences (key Neighboring, read in " +
                                Cwd() + ")\n"),
              std::string::npos)
        << outcome.sErr;
    EXPECT_FALSE(bNeighboringsequences);
    EXPECT_EQ(uiHairpinStartsequences, 0u);

    ResetAllModules();
    WriteTextFile("nb.txt", "");
    outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt"}, "n");
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 3);
    const std::string sEnd = sAsk + "Exiting program.";
    EXPECT_TRUE(outcome.sOut.size() >= sEnd.size() &&
                outcome.sOut.compare(outcome.sOut.size() - sEnd.size(), sEnd.size(), sEnd) == 0)
        << outcome.sOut;

    ResetAllModules();
    WriteTextFile("nb.txt", "AC#\n");
    outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt"}, "n");
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "");
    EXPECT_FALSE(bNeighboringsequences);
}

TEST_F(UnitSeqFiles, MissingForbiddenFileIsANoteFollowedByAnEmptyLine)
{
    const Outcome outcome = RunCaptured([] { Read(); });
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut,
              "No file with forbidden sequences found. If needed, please create file <<forbidden.txt>> with one "
              "sequence per line.\n\n");
    EXPECT_EQ(outcome.sErr, "");
    EXPECT_TRUE(vsForb0.empty());
}

} // namespace
