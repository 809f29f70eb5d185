// Sequence list files: the windows that included and neighbouring files
// add to the forbidden list, the neighbouring-file dialogue, and
// forbidden.txt taken line by line.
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
        {5, "ACGT\n", {}},
        {3, "ATTGCA\nTTGC\n", {"ATT", "TTG", "TGC", "GCA", "CAA", "AAT"}},
        {5, "ACGTNACGT\n", {"ACGTN", "CGTNA", "GTNAC", "TNACG", "NACGT"}},
        {1, "AC\n", {"A", "C", "G", "T"}},
        {8, "ACGTACGTACGTACGT\n", {"ACGTACGT", "CGTACGTA", "GTACGTAC", "TACGTACG"}},
    };
    for (const Case& c : aCases) {
        ResetAllModules();
        WriteTextFile("inc.txt", c.sFile);
        const Outcome outcome = ReadLines({"L_c[bases]=" + std::to_string(c.uiLc), "Included=inc.txt"});
        EXPECT_EQ(vsForb0, c.vsExpected) << c.sFile;
        EXPECT_EQ(outcome.sOut, std::to_string(c.vsExpected.size()) + " forbidden critons\n") << c.sFile;
        EXPECT_TRUE(bPredefinedUsed);
        EXPECT_EQ(FileName, "inc.txt");
    }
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
    EXPECT_FALSE(bPredefinedUsed);
    EXPECT_EQ(pbPredefinedUsed, &bPredefinedUsed);
    EXPECT_TRUE(vsForb0.empty());
}

TEST_F(UnitSeqFiles, NeighbouringFileIsListedAndCutAfterTheIncludedOne)
{
    WriteTextFile("inc.txt", "ATTGCCGA\n");
    WriteTextFile("nb.txt", "AAAAAAA\nCCGGA\nACGTACGTAC");
    const Outcome outcome = ReadLines({"L_c[bases]=5", "Included=inc.txt", "Neighboring=nb.txt"});
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "8 forbidden critons\n16 forbidden critons\n3 in vsStartsequences\n");
    EXPECT_TRUE(bNeighboringsequences);
    EXPECT_EQ(cFileNameNeighboursequences, "nb.txt");
    EXPECT_EQ(vsStartsequences, (Lines{"AAAAAAA", "CCGGA", "ACGTACGTAC"}));
    const Lines vsTail(vsForb0.begin() + 8, vsForb0.end());
    EXPECT_EQ(vsTail, (Lines{"AAAAA", "TTTTT", "CCGGA", "TCCGG", "ACGTA", "CGTAC", "GTACG", "TACGT"}));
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
        EXPECT_EQ(outcome.iStatus, c.bExits ? 3 : -1);
        EXPECT_EQ(outcome.sRestIn, c.sRest);
        EXPECT_FALSE(bNeighboringsequences);
        EXPECT_TRUE(vsStartsequences.empty());
    }
}

// An empty neighbouring file must not start neighbouring mode without a
// sequence; it is handled like a missing one.
TEST_F(UnitSeqFiles, EmptyNeighbouringFileIsTreatedLikeAMissingOne)
{
    WriteTextFile("nb.txt", "");
    const std::string sAsk = "Continue without neighboringsequences? [y]\n";
    Outcome outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]=4"}, "y");
    EXPECT_FALSE(outcome.bExited);
    EXPECT_NE(outcome.sOut.find(sAsk), std::string::npos) << outcome.sOut;
    EXPECT_FALSE(bNeighboringsequences);
    EXPECT_EQ(uiHairpinStartsequences, 0u);

    ResetAllModules();
    outcome = ReadLines({"L_c[bases]=5", "Neighboring=nb.txt"}, "n");
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 3);
    const std::string sEnd = sAsk + "Exiting program.";
    EXPECT_TRUE(outcome.sOut.size() >= sEnd.size() &&
                outcome.sOut.compare(outcome.sOut.size() - sEnd.size(), sEnd.size(), sEnd) == 0)
        << outcome.sOut;
}

// Lines are appended whole, duplicates kept; one carriage return goes,
// lower-case bases read as capitals, and empty lines add nothing.
TEST_F(UnitSeqFiles, ForbiddenFileLinesAreAppendedWhole)
{
    WriteToForb("ACGTA");
    WriteTextFile("forbidden.txt", "ACGT\nacgt\n\nGG\r\n\r\n \nxu\r\r\nTTTTTTTTTTTTTTTTTTTTTTTTTT");
    const Outcome outcome = RunCaptured([] { Read(); });
    EXPECT_EQ(outcome.sOut, "");
    EXPECT_EQ(vsForb0, (Lines{"ACGTA", "ACGT", "ACGT", "GG", " ", "xu\r", std::string(26, 'T')}));
}

TEST_F(UnitSeqFiles, MissingForbiddenFileIsANoteFollowedByAnEmptyLine)
{
    const Outcome outcome = RunCaptured([] { Read(); });
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut,
              "No file with forbidden sequences found. If needed, please create file <<forbidden.txt>> with one "
              "sequence per line.\n\n");
    EXPECT_TRUE(vsForb0.empty());
}

} // namespace
