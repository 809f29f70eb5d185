// The engine against a plain one: whole seeded sets made by the program's
// set generator and strand assembly, and by a literal transcription of the
// rules (every candidate probed with the plain checks of literal_checks.h,
// every exhausted position rescanned from its first candidate, pruning by
// find and erase), on many random configurations. Console text, set files,
// dead-end counter, neighbour rotation and forbidden lists must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "literal_checks.h"
#include "modChecks.h"
#include "modProbe.h"
#include "test_support.h"

namespace literal {

// The vector serving position p.
inline std::vector<uint32_t>& Serving(uint32_t p)
{
    if (p + 1 == uiQuantCriton) return vsLastCr;
    if (p == 0 && bFraying) return vsFirstCr;
    return vsBasisCr;
}

// Found through plain pointers: with checked containers every step of an
// iterator takes a lock, and this runs for every window of every strand.
inline void RemoveEqual(std::vector<uint32_t>& v, uint32_t uiCode)
{
    const uint32_t* const puiFirst = v.data();
    const uint32_t* const puiAt = std::find(puiFirst, puiFirst + v.size(), uiCode);
    if (puiAt != puiFirst + v.size()) v.erase(v.begin() + (puiAt - puiFirst));
}

inline void SuccessDel(const std::string& s, bool bWrite, const std::string& sNeighbor, uint32_t uiSet)
{
    for (size_t i = 0; i + uiCriton <= s.size(); ++i) {
        const std::string w = s.substr(i, uiCriton);
        vsForb.push_back(w);
        RemoveEqual(vsBasisCr, CritonCode(w));
        if (bFraying) RemoveEqual(vsFirstCr, CritonCode(w));
        if (bSameLength) RemoveEqual(vsLastCr, CritonCode(w));
    }
    if (!bWrite) return;
    ++uiSeqCount;
    const std::string sLine = bNeighboringsequences ? sNeighbor + " " + s : s;
    WriteToFile(sLine, uiSet);
    std::cout << uiSeqCount << ". sequence: " << sLine << std::endl;
    if (bPostProcess) WriteToFile(DeltaGLine(PostProcess(s)), uiSet);
}

inline void Shuffle(const char* pcWhich, std::vector<uint32_t>& v)
{
    std::cout << "Shuffle sequences in " << pcWhich << "-vector (contain: " << v.size() << " sequences)." << std::endl;
    shuffle_vec(v);
}

// Probes with the plain checks, or, to keep long runs affordable, with the
// program's checks of the whole probe (compared with the plain ones in
// fast_forms_test.cpp).
inline bool bPlainChecks = true;

inline bool Passes(const std::string& G)
{
    if (bPlainChecks) return InSeqTest(G) && !ForbiddenInProbe(G, vsForbTemp, setForbTemp, vsForb);
    return ::InSeqTest(G) && !::ForbiddenInProbe(G);
}

inline void BaseComb(uint32_t n)
{
    uiAttempt = 1;
    std::string H;
    setForbTemp.clear();
    std::string F;
    if (bNeighboringsequences) {
        F = vsStartsequences[uiStartsequences];
        CutToForbTemp(F);
    }
    uint32_t p = 0;
    size_t i = 0;
    for (;;) {
        if (p == uiQuantCriton) {
            SuccessDel(H, true, bNeighboringsequences ? F : H, n);
            SuccessDel(Comp(H), false, H, n);
            if (bNeighboringsequences && ++uiStartsequences == vsStartsequences.size()) uiStartsequences = 0;
            return;
        }
        std::vector<uint32_t>& V = Serving(p);
        if (i < V.size()) {
            const std::string G = H + CritonText(V[i]);
            ++i;
            if (Passes(G)) {
                H = G;
                ++p;
                i = 0;
            }
            continue;
        }
        const bool bFirst = (p == 0);
        if (bFirst) {
            bReady = true;
        } else {
            setForbTemp.insert(H);
            ++uiCount;
            H.resize(size_t(uiCriton) * (p - 1));
            --p;
            i = 0;
        }
        if (uiCount > uint32_t(vsBasisCr.size()) * uiTerminationFactor) {
            if (++uiAttempt >= uiMaxAttempt) {
                bReady = true;
                std::cout << "Maximum attempts reached" << std::endl;
                WriteToFile("No guarantee for completeness of the set!", n);
                return;
            }
            H.clear();
            uiCount = 0;
            std::cout << "Starting " << uiAttempt << ". attempt" << std::endl;
            Shuffle("base", vsBasisCr);
            if (bFraying) Shuffle("first", vsFirstCr);
            if (bSameLength) Shuffle("last", vsLastCr);
            std::cout << "Done!" << std::endl;
            p = 0;
            i = 0;
        }
        if (bFirst) return;
    }
}

// As the program's set generator, which restores a master of one element too.
inline void SeqGener(uint32_t n)
{
    if (csBasisCr0.uiSize != 0) {
        if (bFraying) {
            vsFirstCr = CritonSetCodes(csFirstCr0);
            Shuffle("first", vsFirstCr);
            std::cout << "Done!" << std::endl;
        }
        vsBasisCr = CritonSetCodes(csBasisCr0);
        Shuffle("base", vsBasisCr);
        std::cout << "Done!" << std::endl;
    }
    if (csLastCr0.uiSize != 0) vsLastCr = CritonSetCodes(csLastCr0);
    vsForb.clear();
    if (!vsForb0.empty()) vsForb = vsForb0;
    uiSeqCount = 0;
    while (uiSeqCount < uiSeqMax && !vsBasisCr.empty() && !bReady) {
        Shuffle("base", vsBasisCr);
        std::cout << "Done!" << std::endl;
        BaseComb(n);
    }
    std::cout << uiSeqCount << " sequences generated. Maximum numbers of sequences was set to " << uiSeqMax << "."
              << std::endl;
    WriteToFile("\n" + std::to_string(uiSeqCount) + " sequences generated.", n);
}

} // namespace literal

namespace {

using varno_unit::ReadTextFile;
using varno_unit::WriteTextFile;

// What a run of all sets leaves behind.
struct RunRecord {
    std::string sOut;
    std::vector<std::string> vsSetFiles;
    uint32_t uiCount = 0;
    uint32_t uiStart = 0;
    std::vector<std::string> vsForbTemp;
    std::vector<std::string> vsForb;
};

// Runs every set with the engine state at program start (masters kept).
// bLastInOrder: the program's last vector waits as a bit set in master
// order whatever its length.
RunRecord RunSets(bool bLiteral, uint32_t uiSeed, const std::string& sDir, size_t uiScanFirst = 48,
                  bool bLastInOrderAlways = false)
{
    ResetGener();
    ResetBaseComb();
    ResetProbe();
    uiProbeScanFirst = uiScanFirst;
    // Lowered for this run only: the masters' module, which holds it, is
    // not reset between the runs of a case.
    const uint32_t uiInOrderLength = uiLastInOrderLength;
    if (bLastInOrderAlways) uiLastInOrderLength = 1;
    std::filesystem::create_directories(sDir);
    Name = sDir + "/";
    SeedRandom(uiSeed);
    RunRecord rec;
    rec.sOut = varno_unit::RunCaptured([&] {
                   for (uint32_t n = 1; n <= uiSetMax; ++n) {
                       bReady = false;
                       if (bLiteral) literal::SeqGener(n);
                       else SeqGener(n);
                   }
               }).sOut;
    uiLastInOrderLength = uiInOrderLength;
    for (uint32_t n = 1; n <= uiSetMax; ++n)
        rec.vsSetFiles.push_back(ReadTextFile(Name + "Set" + std::to_string(n) + ".txt"));
    rec.uiCount = uiCount;
    rec.uiStart = uiStartsequences;
    rec.vsForbTemp = vsForbTemp;
    rec.vsForb = vsForb;
    return rec;
}

std::string RandomText(std::mt19937& rng, size_t n, const char* pcLetters = "ATGC")
{
    std::string s;
    for (size_t k = 0; k < n; ++k) s += pcLetters[rng() % 4];
    return s;
}

// Settings as validation leaves them, and the sequence files in the
// working directory, read as the configuration reader reads them.
// With bLongStem the strands are 70 to 79 letters long and the hairpin
// stem longer than 32 letters.
std::string RandomConfiguration(std::mt19937& rng, uint32_t uiMinLc, uint32_t uiMaxLc, bool bLongStem = false)
{
    uiLength = bLongStem ? 70 + rng() % 10 : std::max<uint32_t>(10 + rng() % 31, uiMinLc);
    // Long critons, whose library takes long to build, now and then.
    uint32_t uiTopLc = rng() % 8 == 0 ? uiMaxLc : std::min<uint32_t>(uiMaxLc, uiMinLc + 5);
    uiCriton = std::min<uint32_t>(uiMinLc + rng() % (uiTopLc - uiMinLc + 1), uiLength);
    puiLength = &uiLength;
    puiCriton = &uiCriton;
    FinishConfigFile();
    bFraying = rng() % 3 == 0;
    bHairpin = rng() % 2;
    uiStem = 3 + rng() % 3;
    bSelfCompl = rng() % 2;
    uiSelfCompl = 2 * (1 + rng() % 4);
    if (bLongStem) {
        bHairpin = true;
        uiStem = 33 + rng() % 3;
    }
    if (bHairpin && uiSelfCompl >= 2 * uiStem) bSelfCompl = false;
    bSliding = rng() % 2;
    uiSlidingLength = std::min<uint32_t>(4 + rng() % 7, uiLength - 1);
    bGCCount = rng() % 2;
    uiGCmin = uiLength / 2 - rng() % 4;
    uiGCmax = std::min<uint32_t>(uiGCmin + rng() % 5, uiLength);
    uiSeqMax = 5 + rng() % 30;
    uiSetMax = 1 + rng() % 2;
    uiMaxAttempt = 2 + rng() % 4;
    // The plain engine rescans a whole vector per dead end: large vectors
    // get a small budget.
    uiTerminationFactor = uiCriton <= 4 ? rng() % 3 : uiCriton <= 6 ? rng() % 2 : 0;
    bPostProcess = rng() % 4 == 0;
    std::ostringstream ossWhat;
    ossWhat << "L_s " << uiLength << " L_c " << uiCriton << " GC_ends " << bFraying << " L_hp " << bHairpin << "/"
            << uiStem << " L_sc " << bSelfCompl << "/" << uiSelfCompl << " L_sl " << bSliding << "/" << uiSlidingLength
            << " GC " << bGCCount << "/" << uiGCmin << ".." << uiGCmax << " SeqMax " << uiSeqMax << " SetMax "
            << uiSetMax << " MaxAttempt " << uiMaxAttempt << " factor " << uiTerminationFactor;
    varno_unit::RunCaptured([&] {
        if (rng() % 3 == 0) {
            std::string sText;
            for (int k = 0, n = 1 + rng() % 3; k < n; ++k) sText += RandomText(rng, 15 + rng() % 20) + "\n";
            WriteTextFile("included.txt", sText);
            FileName = "included.txt";
            bPredefinedUsed = true;
            LoadIncludedFile();
            ossWhat << " included";
        }
        if (rng() % 3 == 0) {
            std::string sText;
            for (int k = 0, n = 1 + rng() % 4; k < n; ++k) sText += RandomText(rng, 12 + rng() % 19) + "\n";
            WriteTextFile("neighbours.txt", sText);
            cFileNameNeighboursequences = "neighbours.txt";
            uiHairpinStartsequences = std::max<int>(2, int(uiCriton) - 2 + int(rng() % 6));
            LoadNeighbouringFile();
            ossWhat << " neighbours L_ni " << uiHairpinStartsequences;
        }
        if (rng() % 3 == 0) {
            std::string sText;
            for (int k = 0, n = 1 + rng() % 6; k < n; ++k) {
                const int iKind = rng() % 4;
                if (iKind == 0) sText += RandomText(rng, 33 + rng() % 8) + "\n";
                else if (iKind == 1) sText += RandomText(rng, 3 + rng() % 4, "atgc") + "\n";
                else sText += RandomText(rng, 3 + rng() % 4) + "\n";
            }
            WriteTextFile("forbidden.txt", sText);
            Read();
            ossWhat << " forbidden";
        }
        BasisSeq();
    });
    return ossWhat.str();
}

// What the compared runs went through, to show that the fixture reaches
// the paths that matter.
struct Totals {
    size_t uiStrands = 0, uiDeadEnds = 0, uiRestarts = 0, uiGaveUp = 0;
};

// The sanitizer build runs a tenth of the cases: it is twenty times slower.
#if defined(__SANITIZE_ADDRESS__)
constexpr uint32_t uiCaseDivisor = 10;
#else
constexpr uint32_t uiCaseDivisor = 1;
#endif

// uiSeqMax, when not 0, replaces the random SeqMax and makes one set.
void CompareOnRandomConfigurations(uint32_t uiCases, uint32_t uiMinLc, uint32_t uiMaxLc, uint32_t uiRngSeed,
                                   Totals& totals, uint32_t uiFixedSeqMax = 0)
{
    std::mt19937 rng(uiRngSeed);
    FillPostProcessVectors();
    for (uint32_t uiCase = 0; uiCase < uiCases; ++uiCase) {
        varno_unit::ResetAllModules();
        FillPostProcessVectors();
        const std::string sWhat = RandomConfiguration(rng, uiMinLc, uiMaxLc);
        const uint32_t uiSeed = rng();
        if (uiFixedSeqMax != 0) {
            uiSeqMax = uiFixedSeqMax;
            uiSetMax = 1;
        }
        // Every other case lists the passing candidates wherever the first
        // two candidates fail; every third reads the last vector from its
        // bit set until a restart shuffles it.
        const RunRecord fast =
            RunSets(false, uiSeed, "fast" + std::to_string(uiCase), uiCase % 2 ? 2 : 48, uiCase % 3 == 1);
        literal::bPlainChecks = uiCase % 4 == 0;
        const RunRecord plain = RunSets(true, uiSeed, "plain" + std::to_string(uiCase));
        SCOPED_TRACE("case " + std::to_string(uiCase) + ": " + sWhat);
        ASSERT_EQ(fast.sOut, plain.sOut);
        ASSERT_EQ(fast.vsSetFiles, plain.vsSetFiles);
        ASSERT_EQ(fast.uiCount, plain.uiCount);
        ASSERT_EQ(fast.uiStart, plain.uiStart);
        ASSERT_EQ(fast.vsForbTemp, plain.vsForbTemp);
        ASSERT_EQ(fast.vsForb, plain.vsForb);
        for (const std::string& sLine : varno_unit::SplitLines(plain.sOut)) {
            totals.uiStrands += sLine.find(". sequence: ") != std::string::npos;
            totals.uiRestarts += sLine.rfind("Starting ", 0) == 0;
            totals.uiGaveUp += sLine == "Maximum attempts reached";
        }
        totals.uiDeadEnds += plain.uiCount;
    }
    std::cout << uiCases << " configurations, " << totals.uiStrands << " strands, " << totals.uiDeadEnds
              << " dead ends counted at the end of runs, " << totals.uiRestarts << " restarts, " << totals.uiGaveUp
              << " attempt limits reached" << std::endl;
}

class SearchEquivalence : public varno_unit::VarnoDirTest {};

// Criton lengths whose hard positions are listed at once, and the plain
// scan above them; the fixture must reach dead ends, restarts and the
// attempt limit, or it would not show a fault in their handling.
TEST_F(SearchEquivalence, SeededSetsEqualThoseOfThePlainEngine)
{
    Totals totals;
    CompareOnRandomConfigurations(300 / uiCaseDivisor, 3, 10, 1234, totals);
    EXPECT_GT(totals.uiStrands, 300 / uiCaseDivisor);
    EXPECT_GT(totals.uiDeadEnds, 100 / uiCaseDivisor);
    EXPECT_GT(totals.uiRestarts, 5u);
    EXPECT_GT(totals.uiGaveUp, 5u);
}

TEST_F(SearchEquivalence, LongCritonsEqualThoseOfThePlainEngine)
{
    Totals totals;
    CompareOnRandomConfigurations(uiCaseDivisor == 1 ? 2 : 1, 11, 12, 99, totals, 4);
    EXPECT_GT(totals.uiStrands, 2u);
}

// Settings the letter-wise decision does not take (a stem of more than 32
// letters) fall back to probing candidate by candidate, with the same sets.
TEST_F(SearchEquivalence, LongWindowsFallBackToPlainProbes)
{
    Totals totals;
    std::mt19937 rng(7);
    for (int iCase = 0; iCase < 4; ++iCase) {
        varno_unit::ResetAllModules();
        FillPostProcessVectors();
        const std::string sWhat = RandomConfiguration(rng, 3, 6, true);
        ASSERT_FALSE(ProbeUsable());
        const uint32_t uiSeed = rng();
        const RunRecord fast = RunSets(false, uiSeed, "fast" + std::to_string(iCase));
        literal::bPlainChecks = true;
        const RunRecord plain = RunSets(true, uiSeed, "plain" + std::to_string(iCase));
        SCOPED_TRACE(sWhat);
        ASSERT_EQ(fast.sOut, plain.sOut);
        ASSERT_EQ(fast.vsSetFiles, plain.vsSetFiles);
        ASSERT_EQ(fast.uiCount, plain.uiCount);
    }
}

} // namespace
