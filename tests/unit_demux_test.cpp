// Demultiplexing: the decoder index against a plain decoder that measures
// every barcode, the guarantee of the correction radius, the readers of
// reads and barcode sets with their faults, and the two-channel check.
#include <zlib.h>

#include <random>
#include <set>

#include "modDemuxExport.h"
#include "modDemuxReads.h"
#include "modDistance.h"
#include "test_support.h"

namespace {

using UnitDemuxIndex = varno_unit::VarnoTest;
using UnitDemuxReads = varno_unit::VarnoTest;
using UnitDemuxExport = varno_unit::VarnoTest;

const char acBases[] = "ACGT";

// ------------------------------------------------------------ a plain decoder

// The textbook edit distance, the whole table.
uint32_t PlainEdit(const std::string& a, const std::string& b)
{
    std::vector<std::vector<uint32_t>> d(a.size() + 1, std::vector<uint32_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i) d[i][0] = uint32_t(i);
    for (size_t j = 0; j <= b.size(); ++j) d[0][j] = uint32_t(j);
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] = std::min({d[i - 1][j - 1] + (a[i - 1] != b[j - 1]), d[i - 1][j] + 1, d[i][j - 1] + 1});
    return d[a.size()][b.size()];
}

// The distance of a barcode to a part as the decoder defines it: Hamming
// over the first L letters, edit over the whole part, or the least edit
// distance to any start of the part.
uint32_t PlainDistance(DemuxDistance eDistance, const std::string& sBarcode, const std::string& sPart)
{
    if (eDistance == eDemuxHamming) {
        uint32_t d = 0;
        for (size_t i = 0; i < sBarcode.size(); ++i) d += sBarcode[i] != sPart[i];
        return d;
    }
    if (eDistance == eDemuxEdit) return PlainEdit(sBarcode, sPart);
    uint32_t uiBest = UINT32_MAX;
    for (size_t k = 0; k <= sPart.size(); ++k) uiBest = std::min(uiBest, PlainEdit(sBarcode, sPart.substr(0, k)));
    return uiBest;
}

// Every barcode measured; the one nearest within t, ambiguous on a tie.
DemuxCall PlainDecode(const std::vector<std::string>& vsBarcodes, DemuxDistance eDistance, uint32_t t,
                      const std::string& sPart)
{
    DemuxCall call{eDemuxUnassigned, t + 1};
    for (size_t k = 0; k < vsBarcodes.size(); ++k) {
        const uint32_t d = PlainDistance(eDistance, vsBarcodes[k], sPart);
        if (d > t || d > call.uiDistance) continue;
        call.iBarcode = d < call.uiDistance || call.iBarcode == eDemuxUnassigned ? int32_t(k) : eDemuxAmbiguous;
        call.uiDistance = d;
    }
    return call;
}

std::string RandomBases(std::mt19937& rng, size_t uiLen)
{
    std::string s;
    for (size_t i = 0; i < uiLen; ++i) s += acBases[rng() % 4];
    return s;
}

// A random set whose barcodes lie at least uiMin apart under eDistance.
std::vector<std::string> RandomCode(std::mt19937& rng, size_t uiCount, size_t uiLen, uint32_t uiMin,
                                    DemuxDistance eDistance)
{
    std::vector<std::string> vs;
    for (int iTry = 0; iTry < 200000 && vs.size() < uiCount; ++iTry) {
        const std::string s = RandomBases(rng, uiLen);
        bool bFar = true;
        for (const std::string& o : vs) {
            const uint32_t d = eDistance == eDemuxSeqlev
                                   ? std::min(PlainDistance(eDemuxSeqlev, o, s), PlainDistance(eDemuxSeqlev, s, o))
                                   : PlainDistance(eDistance, o, s);
            if (d < uiMin) bFar = false;
        }
        if (bFar) vs.push_back(s);
    }
    return vs;
}

// uiErrors random edits (substitutions only for Hamming), then other bases.
std::string Mutated(std::mt19937& rng, std::string s, uint32_t uiErrors, DemuxDistance eDistance)
{
    for (uint32_t e = 0; e < uiErrors; ++e) {
        const int iKind = eDistance == eDemuxHamming ? 0 : int(rng() % 3);
        const size_t p = rng() % s.size();
        if (iKind == 0) s[p] = acBases[(std::string(acBases).find(s[p]) + 1 + rng() % 3) % 4];
        else if (iKind == 1) s.insert(s.begin() + std::ptrdiff_t(p), acBases[rng() % 4]);
        else if (s.size() > 1) s.erase(p, 1);
    }
    return s;
}

// ------------------------------------------------------------ decoder

struct DecoderCase {
    const char* pcName;
    DemuxDistance eDistance;
    size_t uiCount, uiLen;
    uint32_t uiMin, t;
    uint64_t uiTableEntries; // bound on the Hamming table, to make the read's neighbourhood do the rest
};

const DecoderCase aDecoderCases[] = {
    {"hamming t1", eDemuxHamming, 60, 8, 3, 1, uint64_t(1) << 24},
    {"hamming t2, table of radius 1", eDemuxHamming, 40, 10, 5, 2, 2000},
    {"hamming t2, table of radius 0", eDemuxHamming, 40, 10, 5, 2, 10},
    {"edit t1", eDemuxEdit, 40, 8, 3, 1, 0},
    {"seqlev t1", eDemuxSeqlev, 40, 9, 3, 1, 0},
    {"seqlev t2", eDemuxSeqlev, 20, 11, 5, 2, 0},
};

// The index and the plain decoder agree on random parts near the
// barcodes, far from them, with letters the codes cannot hold, and at
// every radius up to the set's, with the search stopping at the first
// barcode within the radius and without; and with the set's radius every
// part within t of its barcode goes to it, and none goes to a barcode
// beyond t.
TEST_F(UnitDemuxIndex, IndexAgreesWithEveryBarcodeComparedAndKeepsTheGuarantee)
{
    // A sanitizer build is many times slower: fewer parts per radius there.
#if defined(__SANITIZE_ADDRESS__)
    const int iParts = 600;
#else
    const int iParts = 3000;
#endif
    std::mt19937 rng(20270105);
    for (const DecoderCase& c : aDecoderCases) {
        SCOPED_TRACE(c.pcName);
        uiDemuxTableEntries = c.uiTableEntries;
        const std::vector<std::string> vs = RandomCode(rng, c.uiCount, c.uiLen, c.uiMin, c.eDistance);
        ASSERT_EQ(vs.size(), c.uiCount);
        uint64_t uiWithin = 0, uiRight = 0, uiAssignedBeyond = 0;
        for (uint32_t t = 0; t <= 2 * c.t + 1; ++t) {
            // Radii up to the set's, the search stopping at the first
            // barcode; then once more each without that shortcut.
            const bool bProven = t <= c.t;
            const uint32_t uiRadius = bProven ? t : t - c.t - 1;
            DemuxCode code;
            ASSERT_EQ(BuildDemuxCode(code, vs, c.eDistance, uiRadius, false, bProven), "");
            for (int k = 0; k < iParts; ++k) {
                const size_t uiOrigin = rng() % vs.size();
                const uint32_t uiErrors = uint32_t(rng() % (c.t + 3));
                std::string sPart = Mutated(rng, vs[uiOrigin], uiErrors, c.eDistance) + RandomBases(rng, 6);
                if (k % 50 == 0) sPart[rng() % c.uiLen] = 'N';
                if (c.eDistance == eDemuxEdit) sPart.resize(std::min(sPart.size(), c.uiLen + rng() % 3));
                if (sPart.size() < c.uiLen) sPart += RandomBases(rng, c.uiLen - sPart.size());
                const DemuxCall fast = DecodePart(code, sPart), plain = PlainDecode(vs, c.eDistance, uiRadius, sPart);
                ASSERT_EQ(fast.iBarcode, plain.iBarcode) << sPart;
                ASSERT_EQ(fast.uiDistance, plain.uiDistance) << sPart;
                const DemuxCall every = DecodeEveryBarcode(code, sPart);
                ASSERT_EQ(every.iBarcode, plain.iBarcode) << sPart;
                if (uiRadius != c.t || sPart.find('N') != std::string::npos) continue;
                const bool bTrulyWithin = PlainDistance(c.eDistance, vs[uiOrigin], sPart) <= uiRadius;
                if (bTrulyWithin) {
                    ++uiWithin;
                    uiRight += fast.iBarcode == int32_t(uiOrigin);
                }
                if (fast.iBarcode >= 0 && PlainDistance(c.eDistance, vs[size_t(fast.iBarcode)], sPart) > uiRadius)
                    ++uiAssignedBeyond;
            }
        }
        EXPECT_GT(uiWithin, uint64_t(iParts) / 6);
        EXPECT_EQ(uiRight, uiWithin);
        EXPECT_EQ(uiAssignedBeyond, 0u);
    }
}

// Two barcodes at the same distance within the radius (a set that does not
// correct t errors, built directly) leave the read ambiguous; the Hamming
// table refuses such a set, naming the two barcodes.
TEST_F(UnitDemuxIndex, TiesAreAmbiguousAndHammingRefusesOverlappingNeighbourhoods)
{
    DemuxCode code;
    ASSERT_EQ(BuildDemuxCode(code, {"AAAAAA", "AAAATT"}, eDemuxEdit, 1, false, false), "");
    EXPECT_EQ(DecodePart(code, "AAAAAT").iBarcode, eDemuxAmbiguous);
    EXPECT_EQ(DecodePart(code, "AAAAAT").uiDistance, 1u);
    EXPECT_EQ(DecodePart(code, "AAAAAA").iBarcode, 0);
    EXPECT_EQ(DecodePart(code, "CCCCCC").iBarcode, eDemuxUnassigned);
    EXPECT_EQ(DecodePart(code, "CCCCCC").uiDistance, 2u);
    EXPECT_EQ(BuildDemuxCode(code, {"AAAAAA", "CCCCCC", "AAAATT"}, eDemuxHamming, 1, false, false),
              "barcodes 1 and 3 are at Hamming distance 2: a radius of 1 needs at least 3");
}

// Reversed barcodes decode parts read from a read's end backwards.
TEST_F(UnitDemuxIndex, BarcodesFromTheEndAreComparedReversed)
{
    DemuxCode code;
    ASSERT_EQ(BuildDemuxCode(code, {"AACCGG", "TTGGCA"}, eDemuxSeqlev, 1, true, true), "");
    // Reads ending in TTGGCA and in AACCG (its last base deleted), reversed.
    EXPECT_EQ(DecodePart(code, "ACGGTTCAGT").iBarcode, 1);
    EXPECT_EQ(DecodePart(code, "GCCAATTTGA").iBarcode, 0);
}

// The least Hamming distance found by blocks equals that of every pair
// compared, for sets from two barcodes to hundreds, short and long.
TEST_F(UnitDemuxIndex, MinimumHammingByBlocksEqualsEveryPairCompared)
{
    std::mt19937 rng(11);
    for (int iCase = 0; iCase < 300; ++iCase) {
        const size_t uiLen = 2 + rng() % 20, uiCount = 2 + rng() % (iCase % 3 == 0 ? 400 : 30);
        std::set<std::string> setSeq;
        while (setSeq.size() < uiCount && setSeq.size() < (size_t(1) << (2 * std::min<size_t>(uiLen, 8))) / 2)
            setSeq.insert(RandomBases(rng, uiLen));
        const std::vector<std::string> vs(setSeq.begin(), setSeq.end());
        std::vector<uint64_t> vuiCode;
        uint32_t uiPlain = uint32_t(uiLen);
        for (size_t a = 0; a < vs.size(); ++a) {
            vuiCode.push_back(DistancePack(vs[a]));
            for (size_t b = a + 1; b < vs.size(); ++b)
                uiPlain = std::min(uiPlain, PlainDistance(eDemuxHamming, vs[a], vs[b]));
        }
        ASSERT_EQ(MinimumHamming(vuiCode, uint32_t(uiLen)), uiPlain) << vs.size() << " of " << uiLen;
    }
}

// ------------------------------------------------------------ reads

std::string ReadAll(const std::string& sPath, std::vector<DemuxRecord>& vrec)
{
    ReadsFile rf;
    std::string sError = OpenReads(rf, sPath);
    DemuxRecord rec;
    int iGot = 0;
    while (sError.empty() && (iGot = NextRead(rf, rec, sError)) > 0) vrec.push_back(rec);
    CloseReads(rf);
    return sError;
}

void WriteGzip(const std::string& sPath, const std::string& sText)
{
    gzFile gz = gzopen(sPath.c_str(), "wb");
    gzwrite(gz, sText.data(), unsigned(sText.size()));
    gzclose(gz);
}

TEST_F(UnitDemuxReads, ReadsFastqAndFastaPlainAndGzip)
{
    varno_unit::RunInTempDir([&] {
        const std::string sDir = ".";
        const std::string sFastq = "@r1 bc=x\nacgtN\n+\nIIIII\n\n@r2/1\r\nGG\r\n+r2\r\n##\r\n";
        const std::string sFasta = ">r1 one\nACG\ntt\n>r2\n>r3\nG\n";
        struct Case {
            const char* pcName;
            std::string sText;
            bool bGzip;
            std::vector<std::string> vsHeaders, vsSeqs, vsQuals;
        };
        const Case aCases[] = {
            {"fastq", sFastq, false, {"r1 bc=x", "r2/1"}, {"ACGTN", "GG"}, {"IIIII", "##"}},
            {"fastq.gz", sFastq, true, {"r1 bc=x", "r2/1"}, {"ACGTN", "GG"}, {"IIIII", "##"}},
            {"fasta", sFasta, false, {"r1 one", "r2", "r3"}, {"ACGTT", "", "G"}, {"", "", ""}},
            {"fasta.gz", sFasta, true, {"r1 one", "r2", "r3"}, {"ACGTT", "", "G"}, {"", "", ""}},
            {"empty", "", false, {}, {}, {}},
        };
        for (const Case& c : aCases) {
            SCOPED_TRACE(c.pcName);
            const std::string sPath = sDir + "/reads";
            if (c.bGzip) WriteGzip(sPath, c.sText);
            else varno_unit::WriteTextFile(sPath, c.sText);
            std::vector<DemuxRecord> vrec;
            ASSERT_EQ(ReadAll(sPath, vrec), "");
            ASSERT_EQ(vrec.size(), c.vsHeaders.size());
            for (size_t k = 0; k < vrec.size(); ++k) {
                EXPECT_EQ(vrec[k].sHeader, c.vsHeaders[k]);
                EXPECT_EQ(vrec[k].sSeq, c.vsSeqs[k]);
                EXPECT_EQ(vrec[k].sQual, c.vsQuals[k]);
            }
        }
        // Two gzip members in one file read as one text.
        const std::string sPath = sDir + "/two.gz";
        WriteGzip(sDir + "/a.gz", "@a\nAC\n+\nII\n");
        WriteGzip(sDir + "/b.gz", "@b\nGT\n+\nII\n");
        varno_unit::WriteTextFile(sPath,
                                  varno_unit::ReadTextFile(sDir + "/a.gz") + varno_unit::ReadTextFile(sDir + "/b.gz"));
        std::vector<DemuxRecord> vrec;
        ASSERT_EQ(ReadAll(sPath, vrec), "");
        ASSERT_EQ(vrec.size(), 2u);
        EXPECT_EQ(vrec[1].sSeq, "GT");
        EXPECT_EQ(ReadId("r2/1 x"), "r2");
    });
}

TEST_F(UnitDemuxReads, FaultsNameTheFileAndTheRecord)
{
    varno_unit::RunInTempDir([&] {
        const std::string sDir = ".";
        const std::string sPath = sDir + "/r.fq";
        const std::string sGood = "@r1\nACGT\n+\nIIII\n";
        const std::pair<std::string, std::string> aCases[] = {
            {sGood + "@r2\nAC\n+\n", sPath + " record 2: the file ends inside the record (truncated FASTQ)"},
            {sGood + "@r2\nAC", sPath + " record 2: the file ends inside the record (truncated FASTQ)"},
            {sGood + "r2\nAC\n+\nII\n", sPath + " record 2: a FASTQ record must start with '@', not 'r2'"},
            {sGood + "@r2\nAC\n-\nII\n", sPath + " record 2: the third line must start with '+', not '-'"},
            {sGood + "@r2\nACG\n+\nII\n",
             sPath + " record 2: the quality line holds 2 characters, the sequence 3 bases"},
            {sGood + "@r2\nA-G\n+\nIII\n", sPath + " record 2: the sequence holds '-', which is no base (at 2)"},
            {">r1\nAC\n>r2\nA C\n", sPath + " record 2: the sequence holds ' ', which is no base (at 2)"},
        };
        for (const auto& [sText, sMessage] : aCases) {
            SCOPED_TRACE(sText);
            varno_unit::WriteTextFile(sPath, sText);
            std::vector<DemuxRecord> vrec;
            EXPECT_EQ(ReadAll(sPath, vrec), sMessage);
        }
        // A gzip member cut short.
        WriteGzip(sDir + "/full.gz", std::string(200000, 'A'));
        const std::string sCompressed = varno_unit::ReadTextFile(sDir + "/full.gz");
        varno_unit::WriteTextFile(sPath, sCompressed.substr(0, sCompressed.size() / 2));
        std::vector<DemuxRecord> vrec;
        EXPECT_EQ(ReadAll(sPath, vrec),
                  sPath + ": the compressed data ends inside a gzip member (the file is cut short)");
        EXPECT_EQ(ReadAll(sDir + "/missing.fq", vrec),
                  sDir + "/missing.fq: cannot be opened (No such file or directory)");
    });
}

TEST_F(UnitDemuxReads, BarcodeSetsKeepTheirNamesAndMustBeSets)
{
    varno_unit::RunInTempDir([&] {
        const std::string sDir = ".";
        const std::string sPath = sDir + "/bc";
        struct Good {
            std::string sText;
            std::vector<std::string> vsNames, vsSeqs;
        };
        const Good aGood[] = {
            {">a x\nacgt\n>b\nTTGG\n", {"a", "b"}, {"ACGT", "TTGG"}},
            {"name\tsequence\nS1\tACGT\nS2\tTTGG\n", {"S1", "S2"}, {"ACGT", "TTGG"}},
            {"sequence,id\nACGT,\"S 1\"\nttgg,S2\n", {"S 1", "S2"}, {"ACGT", "TTGG"}},
            // The first name or id column names them, as the barcode reader
            // always has (the check prefers a name column).
            {"id,name,sequence\ni1,n1,ACGT\ni2,n2,TTGG\n", {"i1", "i2"}, {"ACGT", "TTGG"}},
            {"sequence,x\nACGT\nTTGG\n", {"bc1", "bc2"}, {"ACGT", "TTGG"}},
            {"Set Number 1 - Fri Dec 18 10:09:37 2026\n\nACGT\nTTGG\n\n2 sequences generated.\n",
             {"bc1", "bc2"},
             {"ACGT", "TTGG"}},
        };
        for (const Good& g : aGood) {
            SCOPED_TRACE(g.sText);
            varno_unit::WriteTextFile(sPath, g.sText);
            BarcodeSet bs;
            ASSERT_EQ(ReadBarcodeSet(sPath, bs), "");
            EXPECT_EQ(bs.vsName, g.vsNames);
            EXPECT_EQ(bs.vsSeq, g.vsSeqs);
        }
        const std::pair<std::string, std::string> aBad[] = {
            {"", sPath + ": holds no barcode"},
            {">a\nACGT\n>b\nACGT\n", sPath + " barcode 2 ('b'): the same sequence as barcode 1"},
            {">a\nACGT\n>a\nACGA\n", sPath + " barcode 2 ('a'): the same name as barcode 1"},
            {">a\nACGT\n>b\nACGAA\n",
             sPath + " barcode 2 ('b'): 5 bases, barcode 1 4: the barcodes of a set must be of one length"},
            {">a\nACGN\n", sPath + " barcode 1 ('a'): not a barcode of A, C, G, T: 'ACGN'"},
            {">../x\nACGT\n",
             sPath + " barcode 1 ('../x'): the name cannot name a file (empty, a '/', a leading '.', or one "
                     "of unassigned, ambiguous, counts, summary, assignments)"},
            {"ACGT\nAC-GT\n", sPath + " line 2: not a strand: 'AC-GT'"},
            // Named barcodes keep their letters (U is no T) and a bad row is
            // judged as a barcode, not as a line of the check.
            {">a\nACGU\n", sPath + " barcode 1 ('a'): not a barcode of A, C, G, T: 'ACGU'"},
            {"name,sequence\na,ACGT\nb,AC*T\n", sPath + " barcode 2 ('b'): not a barcode of A, C, G, T: 'AC*T'"},
            {"name,sequence\n,ACGT\n",
             sPath + " barcode 1 (''): the name cannot name a file (empty, a '/', a leading '.', or one of "
                     "unassigned, ambiguous, counts, summary, assignments)"},
        };
        for (const auto& [sText, sMessage] : aBad) {
            SCOPED_TRACE(sText);
            varno_unit::WriteTextFile(sPath, sText);
            BarcodeSet bs;
            EXPECT_EQ(ReadBarcodeSet(sPath, bs), sMessage);
        }
    });
}

} // namespace
