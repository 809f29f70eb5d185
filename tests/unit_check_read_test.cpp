// The readers of --check: set files, FASTA files, tables and strand lists,
// with the lines that are not strands.
#include <sstream>

#include "modCheckRead.h"
#include "test_support.h"

namespace {

using UnitCheckRead = varno_unit::VarnoTest;

// Feeds each text through a string stream to ReadCheckStrands and compares five vectors of the
// filled CheckRead whole, so a missing, extra or reordered entry fails the case. "f.txt" is just
// the label that the messages about rejected lines start with.
TEST_F(UnitCheckRead, ReadsSetFilesFastaTablesAndLists)
{
    // vsStrands, vsNeighbours and vuiSets run in parallel, one entry per accepted strand, with ""
    // where a strand has no neighbour. A rejected line adds to vsNotStrands alone.
    struct Case {
        const char* pcName;
        std::string sText;
        std::vector<std::string> vsStrands, vsNeighbours;
        // Indexes into vsSetNames, which keeps the order in which sets are first met: in the
        // strands.tsv case set 2 comes before set 1, so its strands get 0 and the strand of set 1
        // gets 1. Without a set column the names stay empty and the index is 0.
        std::vector<uint32_t> vuiSets;
        std::vector<std::string> vsSetNames, vsNotStrands;
    };
    const Case aCases[] = {
        {"set file with neighbours and deltaG",
         "Set Number 1 - Fri Dec 18 10:09:37 2026\n\nTTTT ACGTAC\n# deltaG=-3.5 kcal/mol\nGGGG cattag\r\n"
         "No guarantee for completeness of the set!\n\n2 sequences generated.\n\n"
         "Time needed to generate set takes 0 seconds\n\n",
         {"ACGTAC", "CATTAG"},
         {"TTTT", "GGGG"},
         {0, 0},
         {},
         {}},
        {"list with other lines and codes",
         "primers\n  ACGT  \nAC GT TT\nacgn\nACGX\n\n1 ACGT\ngauuaca\n sequences generated.",
         {"ACGT", "ACGN", "GATTACA"},
         {"", "", ""},
         {0, 0, 0},
         {},
         {"f.txt line 1: not a strand: 'primers'", "f.txt line 3: not a strand: 'AC GT TT'",
          "f.txt line 5: not a strand: 'ACGX'", "f.txt line 7: not a strand: '1 ACGT'",
          "f.txt line 9: not a strand: ' sequences generated.'"}},
        {"FASTA over several lines",
         "\n>one\nACG\n; comment\nt a\n>two\n>three\nGGNN\n",
         {"ACGTA", "", "GGNN"},
         {"", "", ""},
         {0, 0, 0},
         {},
         {}},
        {"strands.tsv with sets out of order",
         "\nset\tindex\tsequence\tgc\tdeltaG\tneighbour\n2\t1\tACGT\t2\t-1.5\tTTTT\n1\t1\tgatc\t2\t\t\n"
         "2\t2\tACGJ\t1\t\t\n2\t3\tCCCC\t4\t\t\n",
         {"ACGT", "GATC", "CCCC"},
         {"TTTT", "", ""},
         {0, 1, 0},
         {"2", "1"},
         {"f.txt line 5: not a strand: 'ACGJ'"}},
        {"CSV with quotes and without a set column",
         "ID,SEQUENCE\r\n\"a, \"\"b\"\"\", acgt \r\nc\nd,\"GG\"\"T\"\n",
         {"ACGT"},
         {""},
         {0},
         {},
         {"f.txt line 3: not a strand: ''", "f.txt line 4: not a strand: 'GG\"T'"}},
        {"a long line is cut",
         std::string(100, 'x'),
         {},
         {},
         {},
         {},
         {"f.txt line 1: not a strand: '" + std::string(80, 'x') + "...'"}},
        {"nothing", "\n\n", {}, {}, {}, {}, {}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        // A new CheckRead per case, so that no strands or set names carry over from the case
        // before.
        CheckRead cr;
        std::istringstream iss(c.sText);
        ReadCheckStrands(iss, "f.txt", cr);
        EXPECT_EQ(cr.vsStrands, c.vsStrands);
        EXPECT_EQ(cr.vsNeighbours, c.vsNeighbours);
        EXPECT_EQ(cr.vuiSet, c.vuiSets);
        EXPECT_EQ(cr.vsSetNames, c.vsSetNames);
        EXPECT_EQ(cr.vsNotStrands, c.vsNotStrands);
    }
}

// A strand is named from its file and numbered by its entry in its set,
// entries that are not strands counted too: the third entry is strand 3 in
// a table, a FASTA file and a list alike.
TEST_F(UnitCheckRead, NamesAndNumbersFollowTheEntries)
{
    struct Case {
        const char* pcName;
        std::string sText;
        // Stays empty when no strand has a name; otherwise it has one entry per accepted strand,
        // "" for the unnamed ones.
        std::vector<std::string> vsNames;
        std::vector<uint32_t> vuiNumbers;
    };
    // In "numbers per set" the rejected XX is the second entry of set A, so TTTT gets 3, while B
    // counts from 1 on its own. In the last case P3 is the first name met, and the two strands
    // before it still need their "" entries to keep names and strands aligned.
    const Case aCases[] = {
        {"CSV with a name column",
         "Name,Sequence\n27F,AGAGTTTG\nbad,ACGTX\n,GGCC\nR1,TTTT\n",
         {"27F", "", "R1"},
         {1, 3, 4}},
        {"TSV with an id column", "id\tsequence\nP1\tACGT\nP2\tGG CC\nP3\tTTTT\n", {"P1", "P3"}, {1, 3}},
        {"name before id", "id,name,sequence\n1,first,ACGT\n", {"first"}, {1}},
        {"FASTA ids", ">27F 16S forward\nAGAG\nTTTG\n>\nGGCC\n> R1\nTTTT\n", {"27F", "", "R1"}, {1, 2, 3}},
        {"list", "ACGT\nACGTX\nGGCC\n", {}, {1, 3}},
        {"numbers per set", "set,sequence\nA,ACGT\nB,GGCC\nA,XX\nA,TTTT\n", {}, {1, 1, 3}},
        {"a name after the first rows",
         "name,sequence\n,ACGT\n,GGCC\nP3,TTTT\n,AAAA\n",
         {"", "", "P3", ""},
         {1, 2, 3, 4}},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcName);
        CheckRead cr;
        std::istringstream iss(c.sText);
        ReadCheckStrands(iss, "f.txt", cr);
        EXPECT_EQ(cr.vsNames, c.vsNames);
        EXPECT_EQ(cr.vuiNumbers, c.vuiNumbers);
    }
    CheckRead cr;
    cr.vsStrands = {"ACGT", "GGCC"};
    cr.vsNames = {"27F", ""};
    cr.vuiNumbers = {1, 5};
    // The name wins over the number; without a name the stored number 5 is used, not the fallback
    // 2 passed as last argument. That fallback shows only when no numbers are stored.
    EXPECT_EQ(CheckLabel(cr, 0, 1), "27F");
    EXPECT_EQ(CheckLabel(cr, 1, 2), "5");
    EXPECT_EQ(CheckLabel(CheckRead{}, 0, 7), "7") << "a value built without numbers";
}

} // namespace
