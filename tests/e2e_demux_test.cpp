// Demultiplexing end to end: reads sorted into a directory, the summary,
// the same result on any number of threads, the barcode's places and
// pairs, bad input and failed writes that leave nothing behind, and the
// exports of a barcode set.
#include <zlib.h>

#include <random>

#include "e2e_support.h"

using namespace e2e;

namespace {

using Demux = E2eTest;

// Four barcodes at Hamming distance 4 at least and Sequence-Levenshtein
// distance 3: one error is corrected.
const char* const pcBarcodes = ">s1\nGACGGA\n>s2\nATTAGA\n>s3\nTCAGTT\n>s4\nAAATGG\n";

// Builds one four-line record. The quality line is as long as the sequence, as FASTQ requires, and
// sId goes in whole, so it may carry a description after a space ("r1 x").
std::string Fastq(const std::string& sId, const std::string& sSeq)
{
    return "@" + sId + "\n" + sSeq + "\n+\n" + std::string(sSeq.size(), 'I') + "\n";
}

// s1 exact, s2 with one substitution, s3 with two, a read far from every
// barcode, s4 exact in lower case.
std::string SmallReads()
{
    // Against the barcodes, r2 starts ATTCGA, one base off ATTAGA; r3 starts TCCCTT, two off
    // TCAGTT; r4 starts AAAAAA, at least three off each of them. With a radius of 1 only r1, r2
    // and r5 find a barcode.
    return Fastq("r1 x", "GACGGATTTT") + Fastq("r2", "ATTCGAGGGG") + Fastq("r3", "TCCCTTAAAA") +
           Fastq("r4", "AAAAAAAAAA") + "@r5\naaatggcc\n+\nIIIIIIII\n";
}

// Two runs on the same five reads: plain FASTQ sorted into one file per barcode, then gzip input
// with the assignments as a table. Both must reach the same assignments, so a change to SmallReads
// or pcBarcodes means working out both sets of expectations again.
TEST_F(Demux, SortsReadsToTheBarcodeWithinTheRadius)
{
    WriteTextFile(sDir, "bc.fa", pcBarcodes);
    WriteTextFile(sDir, "r.fq", SmallReads());
    const RunResult r = RunVarno(sDir, {"--demux", "bc.fa", "--reads", "r.fq", "-o", "out"});
    ASSERT_EQ(r.iStatus, 0) << r.sErr;
    // The radius follows from the minimum distance: (4 - 1) / 2 = 1 in whole numbers, so two
    // barcodes never claim the same sequence. The shares are of all five reads: 3 of 5 is 60 %, 2
    // of 5 is 40 %.
    EXPECT_EQ(r.sOut, "Barcodes: 4 barcodes of 6 bases from bc.fa, minimum hamming distance 4: corrects 1 error per "
                      "barcode (radius 1)\n"
                      "Reads: 5 from r.fq (barcode at the start)\n"
                      "Assigned: 3 (60.00 %)\nAmbiguous: 0 (0.00 %)\nUnassigned: 2 (40.00 %)\n"
                      "Written to out: 4 barcode files, ambiguous.fastq, unassigned.fastq, counts.tsv, summary.json\n");
    EXPECT_EQ(r.sErr, "");
    // The list is exact: a file too many fails as well as one missing. The files of s3 and of the
    // ambiguous reads are there although no read went to them.
    EXPECT_EQ(ListEntries(sDir + "/out"),
              (std::vector<std::string>{"ambiguous.fastq", "counts.tsv", "s1.fastq", "s2.fastq", "s3.fastq", "s4.fastq",
                                        "summary.json", "unassigned.fastq"}));
    // The record comes out as it went in: the description "x" stays in the header and the barcode
    // is not trimmed from the read.
    EXPECT_EQ(ReadTextFile(sDir + "/out/s1.fastq"), Fastq("r1 x", "GACGGATTTT"));
    EXPECT_EQ(ReadTextFile(sDir + "/out/s2.fastq"), Fastq("r2", "ATTCGAGGGG"));
    EXPECT_EQ(ReadTextFile(sDir + "/out/s3.fastq"), "");
    // The lower-case bases are matched without regard to case and written in upper case.
    EXPECT_EQ(ReadTextFile(sDir + "/out/s4.fastq"), "@r5\nAAATGGCC\n+\nIIIIIIII\n");
    // Reads in one file keep their input order, here r3 before r4.
    EXPECT_EQ(ReadTextFile(sDir + "/out/unassigned.fastq"), Fastq("r3", "TCCCTTAAAA") + Fastq("r4", "AAAAAAAAAA"));
    // One row per barcode in the order of bc.fa, zero counts included, then the two rows without a
    // barcode. The counts add up to the reads: 1 + 1 + 0 + 1 + 0 + 2 = 5.
    EXPECT_EQ(ReadTextFile(sDir + "/out/counts.tsv"), "barcode\tname\treads\nGACGGA\ts1\t1\nATTAGA\ts2\t1\n"
                                                      "TCAGTT\ts3\t0\nAAATGG\ts4\t1\n*\tambiguous\t0\n"
                                                      "*\tunassigned\t2\n");
    const std::string sJson = ReadTextFile(sDir + "/out/summary.json");
    EXPECT_TRUE(Contains(sJson, "\"minimum_distance\": 4, \"radius\": 1")) << sJson;
    EXPECT_TRUE(Contains(sJson, "\"reads\": 5,\n  \"assigned\": 3,")) << sJson;

    // The same reads gzip-compressed, with the assignments as a table.
    gzFile gz = gzopen((sDir + "/r.fq.gz").c_str(), "wb");
    const std::string sReads = SmallReads();
    gzwrite(gz, sReads.data(), unsigned(sReads.size()));
    // Closing writes out what zlib still buffers and the gzip trailer; it must come before the
    // run, which would otherwise meet an incomplete file.
    gzclose(gz);
    // A directory of its own: the run refuses an output directory that is not empty, and "out"
    // holds the files of the first run.
    const RunResult rTsv = RunVarno(sDir, {"--demux", "bc.fa", "--reads", "r.fq.gz", "-o", "tsv", "--demux-tsv"});
    ASSERT_EQ(rTsv.iStatus, 0) << rTsv.sErr;
    // The table names a read by its header up to the first space, so "r1 x" becomes r1. The
    // distance is that to the barcode assigned, 1 for r2, and stays empty for an unassigned read.
    EXPECT_EQ(ReadTextFile(sDir + "/tsv/assignments.tsv"), "read\tbarcode\tname\tdistance\nr1\tGACGGA\ts1\t0\n"
                                                           "r2\tATTAGA\ts2\t1\nr3\t*\tunassigned\t\n"
                                                           "r4\t*\tunassigned\t\nr5\tAAATGG\ts4\t0\n");
}

// FASTA reads that are the barcodes themselves, with an insertion or a
// deletion, under the edit distance: FASTA files come out.
TEST_F(Demux, FastaReadsOfBarcodesAloneUnderTheEditDistance)
{
    WriteTextFile(sDir, "bc.fa", pcBarcodes);
    // Read a is s1 with a T added, b is s2 with one T lost, and c is more than one edit from every
    // barcode. Reads b and c have 5 bases, fewer than the barcodes' 6, and are still accepted
    // under this distance, where the Hamming distance refuses a read that is too short.
    WriteTextFile(sDir, "r.fa", ">a\nGACGGAT\n>b\nATAGA\n>c\nTCCCT\n");
    const RunResult r =
        RunVarno(sDir, {"--demux", "bc.fa", "--reads", "r.fa", "--demux-distance", "edit", "-o", "out"});
    ASSERT_EQ(r.iStatus, 0) << r.sErr;
    EXPECT_TRUE(Contains(r.sOut, "minimum edit distance 4: corrects 1 error per barcode (radius 1)\n")) << r.sOut;
    EXPECT_EQ(ReadTextFile(sDir + "/out/s1.fasta"), ">a\nGACGGAT\n");
    EXPECT_EQ(ReadTextFile(sDir + "/out/s2.fasta"), ">b\nATAGA\n");
    EXPECT_EQ(ReadTextFile(sDir + "/out/unassigned.fasta"), ">c\nTCCCT\n");
}

// Random reads with up to three errors: one thread and four give the same
// files, byte for byte.
TEST_F(Demux, AnyNumberOfThreadsGivesTheSameFiles)
{
    WriteTextFile(sDir, "bc.fa", pcBarcodes);
    const std::string asBarcodes[] = {"GACGGA", "ATTAGA", "TCAGTT", "AAATGG"};
    // The seed is fixed and the standard fixes the generator's sequence for it, so a failure can
    // be repeated with the same reads.
    std::mt19937 rng(7);
    std::string sReads;
    for (int k = 0; k < 5000; ++k) {
        std::string s = asBarcodes[rng() % 4];
        // Zero to three substitutions, made while s holds only the barcode, so none falls into the
        // tail added below. A draw may hit the same place twice or put back the same base, which
        // is why a read can have fewer errors than e.
        for (unsigned e = rng() % 4; e > 0; --e) s[rng() % s.size()] = "ACGT"[rng() % 4];
        for (int i = 0; i < 20; ++i) s += "ACGT"[rng() % 4];
        sReads += Fastq("r" + std::to_string(k), s);
    }
    WriteTextFile(sDir, "r.fq", sReads);
    // The mode serves both as an option and as the ending of the directory names, giving "one" and
    // "one--demux-tsv", so the second round does not meet the first one's output.
    for (const char* pcMode : {"", "--demux-tsv"}) {
        SCOPED_TRACE(pcMode);
        std::vector<std::string> vsArgs{"--demux", "bc.fa", "--reads", "r.fq", "--demux-distance", "seqlev"};
        // The empty mode must not be passed on: it would reach the program as an empty argument.
        if (*pcMode != '\0') vsArgs.push_back(pcMode);
        std::vector<std::string> vsOne = vsArgs, vsFour = vsArgs;
        vsOne.insert(vsOne.end(), {"-o", std::string("one") + pcMode});
        vsFour.insert(vsFour.end(), {"-o", std::string("four") + pcMode, "--jobs", "4"});
        const RunResult rOne = RunVarno(sDir, vsOne), rFour = RunVarno(sDir, vsFour);
        ASSERT_EQ(rOne.iStatus, 0) << rOne.sErr;
        ASSERT_EQ(rFour.iStatus, 0) << rFour.sErr;
        const std::string sOne = sDir + "/one" + pcMode, sFour = sDir + "/four" + pcMode;
        // The names are compared first, and fatally, so that the loop below reads files that exist
        // on both sides.
        ASSERT_EQ(ListEntries(sOne), ListEntries(sFour));
        for (const std::string& sName : ListEntries(sOne)) {
            if (sName == "summary.json") continue; // names the directory's reads files only; same too
            EXPECT_EQ(ReadTextFile(sOne + "/" + sName), ReadTextFile(sFour + "/" + sName)) << sName;
        }
    }
}

TEST_F(Demux, BarcodesAtTheEndAfterAnOffsetOrAPrefixAndInPairs)
{
    WriteTextFile(sDir, "bc.fa", pcBarcodes);
    // The last six bases count: GACGGA in a, and ATTAGT in b, one base off ATTAGA.
    WriteTextFile(sDir, "end.fq", Fastq("a", "TTTTTGACGGA") + Fastq("b", "GGGATTAGT"));
    // The place is counted from 0: an offset of 3 skips NNN and reads the six bases after it.
    WriteTextFile(sDir, "off.fq", Fastq("a", "NNNGACGGATT") + Fastq("b", "NNNATTAGT"));
    // In a the barcode follows GATC, wherever that stands: TT GATC GACGGA TT. Read b has no GATC,
    // which leaves it unassigned and does not end the run.
    WriteTextFile(sDir, "after.fq", Fastq("a", "TTGATCGACGGATT") + Fastq("b", "TTTTTTTTT"));
    struct Case {
        const char* pcReads;
        std::vector<std::string> vsPlace;
        const char* pcAssigned;
    };
    const Case aCases[] = {
        {"end.fq", {"--barcode-at", "end"}, "a\tGACGGA\ts1\t0\nb\tATTAGA\ts2\t1\n"},
        {"off.fq", {"--barcode-at", "3"}, "a\tGACGGA\ts1\t0\nb\tATTAGA\ts2\t1\n"},
        {"after.fq", {"--barcode-after", "GATC"}, "a\tGACGGA\ts1\t0\nb\t*\tunassigned\t\n"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.pcReads);
        std::vector<std::string> vsArgs{
            "--demux", "bc.fa", "--reads", c.pcReads, "--demux-tsv", "-o", std::string("o-") + c.pcReads};
        vsArgs.insert(vsArgs.end(), c.vsPlace.begin(), c.vsPlace.end());
        const RunResult r = RunVarno(sDir, vsArgs);
        ASSERT_EQ(r.iStatus, 0) << r.sErr;
        EXPECT_EQ(ReadTextFile(sDir + "/o-" + c.pcReads + "/assignments.tsv"),
                  std::string("read\tbarcode\tname\tdistance\n") + c.pcAssigned);
    }
    // Dual indexes: the first read by one set, the second by another.
    WriteTextFile(sDir, "i5.tsv", "name\tsequence\nx\tAAAAAA\ny\tCCCCCC\n");
    // Each mate is matched against its own set, the first --reads file with --demux and the second
    // with --demux2. The pair p1 is s1 exactly and y with one error (CCCCCA); p2 is s4 and x, both
    // exact.
    WriteTextFile(sDir, "r1.fq", Fastq("p1/1", "GACGGAGG") + Fastq("p2/1", "AAATGGAA"));
    WriteTextFile(sDir, "r2.fq", Fastq("p1/2", "CCCCCA") + Fastq("p2/2", "AAAAAA"));
    const RunResult r = RunVarno(
        sDir, {"--demux", "bc.fa", "--demux2", "i5.tsv", "--reads", "r1.fq", "--reads", "r2.fq", "-o", "dual"});
    ASSERT_EQ(r.iStatus, 0) << r.sErr;
    EXPECT_EQ(ReadTextFile(sDir + "/dual/s1+y_R1.fastq"), Fastq("p1/1", "GACGGAGG"));
    EXPECT_EQ(ReadTextFile(sDir + "/dual/s1+y_R2.fastq"), Fastq("p1/2", "CCCCCA"));
    // Only the two combinations that received a pair have a row. The other six of the 4 x 2 are
    // absent, unlike the barcode s3 of a single set, which is listed with 0.
    EXPECT_EQ(ReadTextFile(sDir + "/dual/counts.tsv"), "barcode\tname\treads\nGACGGA+CCCCCC\ts1+y\t1\n"
                                                       "AAATGG+AAAAAA\ts4+x\t1\n*\tambiguous\t0\n*\tunassigned\t0\n");
    // Pairs are counted, not records: four records make two pairs.
    EXPECT_TRUE(Contains(r.sOut, "Read pairs: 2 from r1.fq and r2.fq (barcode at the start)\n")) << r.sOut;
}

// Each fault: its status, its one message, and no output directory left
// (an existing one as it was).
TEST_F(Demux, BadInputEndsWithItsStatusAndLeavesNothing)
{
    WriteTextFile(sDir, "bc.fa", pcBarcodes);
    WriteTextFile(sDir, "dup.fa", ">a\nGACGGA\n>b\nGACGGA\n");
    // The two barcodes differ in their last base only, so the minimum distance is 1 and the radius
    // (1 - 1) / 2 = 0.
    WriteTextFile(sDir, "close.fa", ">a\nGACGGA\n>b\nGACGGT\n");
    WriteTextFile(sDir, "ok.fq", Fastq("r1", "GACGGAAA"));
    // The second record stops after its "+" line. Here, as in short.fq and two.fq, a good record
    // comes first, so the fault is met only once reading has begun.
    WriteTextFile(sDir, "cut.fq", Fastq("r1", "GACGGAAA") + "@r2\nGACGGA\n+\n");
    WriteTextFile(sDir, "short.fq", Fastq("r1", "GACGGAAA") + Fastq("r2", "ACG"));
    WriteTextFile(sDir, "two.fq", Fastq("r1", "GACGGAAA") + Fastq("r2", "GACGGAAA"));
    fs::create_directory(sDir + "/full");
    // An empty file is enough to make the directory count as not empty.
    WriteTextFile(sDir, "full/x", "");
    struct Case {
        std::vector<std::string> vsArgs;
        int iStatus;
        std::string sErr;
    };
    const std::string sTry = "\nTry 'varno --help' for the options.\n";
    // Faults in the input files end with status 8, faults in the options with 2. A radius of 2 is
    // an option fault since a distance of 4 allows (4 - 1) / 2 = 1. The hint of sTry follows most
    // option messages, but not those about a --json path that clashes with another file.
    const Case aCases[] = {
        {{"--demux", "bc.fa", "--reads", "cut.fq"},
         8,
         "varno: cut.fq record 2: the file ends inside the record (truncated FASTQ)\n"},
        {{"--demux", "bc.fa", "--reads", "short.fq"},
         8,
         "varno: short.fq record 2 ('r2'): 3 bases, shorter than the barcode's place needs (6 from the start)\n"},
        {{"--demux", "dup.fa", "--reads", "ok.fq"},
         8,
         "varno: dup.fa barcode 2 ('b'): the same sequence as barcode 1\n"},
        {{"--demux", "close.fa", "--reads", "ok.fq"},
         8,
         "varno: close.fa: its minimum hamming distance 1 corrects no error (a radius of 0; give '--demux-radius 0' "
         "for exact matches only)\n"},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--reads", "two.fq"},
         8,
         "varno: ok.fq ends after 1 record, two.fq holds more: the files of a pair must hold the same reads\n"},
        {{"--demux", "bc.fa", "--reads", "missing.fq"},
         8,
         "varno: missing.fq: cannot be opened (No such file or directory)\n"},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--demux-radius", "2"},
         2,
         "varno: option '--demux-radius' 2 is beyond what bc.fa corrects: its minimum hamming distance 4 allows at "
         "most 1" +
             sTry},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--demux-distance", "levenshtein"},
         2,
         "varno: option '--demux-distance' needs hamming, edit or seqlev, not 'levenshtein'" + sTry},
        {{"--reads", "ok.fq"}, 2, "varno: option '--reads' does nothing without '--demux BARCODES'" + sTry},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "config.txt"},
         2,
         "varno: option '--demux' reads no configuration file, 'config.txt' is not used" + sTry},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--json", "out/deep/d.json"},
         2,
         "varno: --json 'out/deep/d.json' lies in the output directory 'out/deep', which the run writes; choose "
         "another file for the JSON file\n"},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--json", "bc.fa"},
         2,
         "varno: --json 'bc.fa' is the barcode file 'bc.fa', which the run reads; choose another file for the JSON "
         "file\n"},
        {{"--demux", "bc.fa", "--reads", "ok.fq", "--two-channel"},
         2,
         "varno: option '--two-channel' is a rule of new sets and of '--check'; '--export' reports the two-channel "
         "check of its sets without it" +
             sTry},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.vsArgs.back());
        std::vector<std::string> vsArgs = c.vsArgs;
        // The output directory is added here for every case, so a message that names it, as the
        // first --json case does, depends on this path.
        vsArgs.insert(vsArgs.end(), {"-o", "out/deep"});
        const RunResult r = RunVarno(sDir, vsArgs);
        EXPECT_EQ(r.iStatus, c.iStatus);
        // The whole of standard error is compared, so a second message or a warning fails the case
        // too.
        EXPECT_EQ(r.sErr, c.sErr);
        EXPECT_EQ(r.sOut, "");
        EXPECT_FALSE(FileExists(sDir + "/out/deep"));
    }
    const RunResult rFull = RunVarno(sDir, {"--demux", "bc.fa", "--reads", "ok.fq", "-o", "full"});
    EXPECT_EQ(rFull.iStatus, 1);
    EXPECT_EQ(rFull.sErr, "varno: the output directory 'full' is not empty\n");
    // The refused directory keeps its one file and gains none.
    EXPECT_EQ(ListEntries(sDir + "/full"), std::vector<std::string>{"x"});
    // A write that fails (a file-size limit) removes what was written.
    std::string sMany;
    // Every read starts with GACGGA, so all go to s1.fastq, and that file alone outgrows the limit
    // of 4096 bytes many times over. This makes the file named in the message certain.
    for (int k = 0; k < 2000; ++k) sMany += Fastq("r" + std::to_string(k), "GACGGAAAAAAAAAAAAAAAAAAAAA");
    WriteTextFile(sDir, "many.fq", sMany);
    RunOptions limited;
    limited.llFileSizeLimit = 4096;
    const RunResult rLimit = RunVarno(sDir, {"--demux", "bc.fa", "--reads", "many.fq", "-o", "lim"}, limited);
    EXPECT_EQ(rLimit.iStatus, 3);
    // A search from position 0 that returns 0 tests for a beginning: what follows the system's
    // reason is left open.
    EXPECT_TRUE(rLimit.sErr.rfind("varno: cannot write lim/s1.fastq: File too large", 0) == 0) << rLimit.sErr;
    EXPECT_FALSE(FileExists(sDir + "/lim"));
}

TEST_F(Demux, ExportsASampleSheetAWhitelistAndAFastaWithTheTwoChannelCheck)
{
    WriteTextFile(sDir, "i7.fa", ">A1\nACGTAC\n>B1\nGGTGCA\n");
    WriteTextFile(sDir, "i5.fa", ">x\nAAAAAA\n>y\nCCCCCC\n");
    const RunResult rSheet =
        RunVarno(sDir, {"--export", "samplesheet", "--demux", "i7.fa", "--demux2", "i5.fa", "--demux-radius", "0"});
    ASSERT_EQ(rSheet.iStatus, 0) << rSheet.sErr;
    // The sets are joined by position, A1 with x and B1 with y, not in all four combinations, and
    // the names by an underscore. The index cycles are the barcode lengths, and both mismatch
    // settings come from --demux-radius 0.
    EXPECT_EQ(rSheet.sOut, "[Header]\nFileFormatVersion,2\nRunName,varno-barcodes\n"
                           "[Reads]\nRead1Cycles,151\nRead2Cycles,151\nIndex1Cycles,6\nIndex2Cycles,6\n"
                           "[BCLConvert_Settings]\nBarcodeMismatchesIndex1,0\nBarcodeMismatchesIndex2,0\n"
                           "[BCLConvert_Data]\nSample_ID,Index,Index2\nA1_x,ACGTAC,AAAAAA\nB1_y,GGTGCA,CCCCCC\n");
    // The check goes to standard error, so standard output holds nothing but the export. B1
    // (GGTGCA) fails its set, yet the run ends with status 0: the check only reports.
    EXPECT_TRUE(Contains(rSheet.sErr, "Two-channel check of i7.fa (2 indexes): fails\n"
                                      "  indexes starting with GG: B1\n"))
        << rSheet.sErr;
    EXPECT_TRUE(Contains(rSheet.sErr, "Two-channel check of i5.fa (2 indexes): passes\n")) << rSheet.sErr;
    // The two barcodes differ in all six bases, so (6 - 1) / 2 = 2 is the largest radius the set
    // allows.
    const RunResult rList = RunVarno(sDir, {"--export", "whitelist", "--demux", "i5.fa", "--demux-radius", "2"});
    EXPECT_EQ(rList.iStatus, 0);
    EXPECT_EQ(rList.sOut, "AAAAAA\nCCCCCC\n");
    const RunResult rFasta = RunVarno(sDir, {"--export", "fasta", "--demux", "i5.fa"});
    EXPECT_EQ(rFasta.iStatus, 0);
    EXPECT_EQ(rFasta.sOut, ">x\nAAAAAA\n>y\nCCCCCC\n");
    // Cycle 1 has one A and one C, no G and no T. A and C give red, 2 of 2 or 100 %; A and T give
    // green, 1 of 2 or 50 %; G is dark, 0 %.
    EXPECT_TRUE(Contains(rFasta.sErr, "      1      1      1      0      0     100.0 %        50.0 %     0.0 %\n"))
        << rFasta.sErr;
}

} // namespace
