// The checker's own predicates against the plain versions of
// literal_checks.h on many random strands and settings, the places they
// report, and the set rule within each set.
//
// The checker's window scans against the pair scans they replaced, kept
// here in their literal form: the first self-complementary window, hairpin
// stem and repeat of a strand, and the lines of the set rule and of the
// neighbour pieces, on many random and repeat-rich strands and settings.
#include <algorithm>
#include <functional>
#include <random>
#include <sstream>

#include "literal_checks.h"
#include "modCheck.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitCheck = VarnoTest;
using UnitCheckDir = VarnoDirTest;

std::mt19937 rng;

uint32_t Draw(uint32_t uiLow, uint32_t uiHigh)
{
    return std::uniform_int_distribution<uint32_t>(uiLow, uiHigh)(rng);
}

// Strands over a few letters repeat windows and pair with themselves often
// enough that every predicate answers both ways.
std::string RandomStrand(size_t n)
{
    const char* pcLetters = Draw(0, 1) ? "ACGT" : "AT";
    std::string s;
    for (size_t i = 0; i < n; ++i) s += pcLetters[Draw(0, pcLetters[2] ? 3 : 1)];
    return s;
}

TEST_F(UnitCheck, PredicatesAgreeWithThePlainRulesAndPointAtTheirWindows)
{
    rng.seed(1158);
    unsigned auiHits[3] = {0, 0, 0}, uiStrands = 0;
    for (int iCase = 0; iCase < 20000; ++iCase) {
        const std::string s = RandomStrand(Draw(0, 30));
        uiLength = 30;
        bSelfCompl = Draw(0, 3) != 0;
        uiSelfCompl = 2 * Draw(1, 4);
        bHairpin = Draw(0, 3) != 0;
        uiStem = Draw(1, 5);
        bSliding = Draw(0, 3) != 0;
        uiSlidingLength = Draw(1, 8);
        SCOPED_TRACE(s + " L_sc " + std::to_string(bSelfCompl * uiSelfCompl) + " L_hp " +
                     std::to_string(bHairpin * uiStem) + " L_sl " + std::to_string(bSliding * uiSlidingLength));
        ASSERT_EQ(VerifyComp(s), literal::Comp(s));
        ASSERT_EQ(VerifyGCCount(s), literal::GCcontent(s));

        // Each structure phase on its own, then both as the engine runs them.
        const size_t uiSelf = FindSelfComplementary(s);
        size_t uiEarly = 0, uiLate = 0, uiFirst = 0, uiAgain = 0;
        const bool bHair = FindHairpin(s, uiEarly, uiLate);
        const bool bBoth = bHairpin;
        bHairpin = false;
        ASSERT_EQ(uiSelf != std::string::npos, literal::SelfCompAndStem(s));
        bHairpin = bBoth;
        const bool bSelfOn = bSelfCompl;
        bSelfCompl = false;
        ASSERT_EQ(bHair, literal::SelfCompAndStem(s));
        bSelfCompl = bSelfOn;
        ASSERT_EQ(uiSelf != std::string::npos || bHair, literal::SelfCompAndStem(s));
        const bool bRepeat = FindRepeat(s, uiFirst, uiAgain);
        ASSERT_EQ(bRepeat, literal::Sliding(s));

        if (uiSelf != std::string::npos) {
            const std::string w = s.substr(uiSelf, uiSelfCompl);
            EXPECT_EQ(w, literal::Comp(w));
            ++auiHits[0];
        }
        if (bHair) {
            EXPECT_LE(uiEarly + uiStem, uiLate);
            EXPECT_EQ(s.substr(uiEarly, uiStem), literal::Comp(s.substr(uiLate, uiStem)));
            ++auiHits[1];
        }
        if (bRepeat) {
            EXPECT_LT(uiFirst, uiAgain);
            EXPECT_EQ(s.substr(uiFirst, uiSlidingLength), s.substr(uiAgain, uiSlidingLength));
            ++auiHits[2];
        }
        ++uiStrands;
    }
    for (unsigned uiHits : auiHits) {
        EXPECT_GT(uiHits, uiStrands / 10);
        EXPECT_LT(uiHits, uiStrands * 9 / 10);
    }
}

// The set rule holds between different strands of one set only: a strand
// may hold a window of its own reverse complement, a second strand of its
// set may not, a strand of another set may.
TEST_F(UnitCheckDir, SetRuleLooksAtOtherStrandsOnly)
{
    bGCCount = false;
    bFraying = false;
    uiLength = 8;
    uiCriton = 4;
    CheckRead cr;
    cr.vsStrands = {"AACGTTCA", "TGAAGGCA", "CCCCCCCC", "GGGGAAAA"};
    cr.vsNeighbours.assign(4, "");
    std::ostringstream oss;
    const CheckOutcome co = CheckSet(cr, oss);
    EXPECT_EQ(oss.str(), "strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
                         "strand 4 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 3\n");
    EXPECT_EQ(co.uiViolations, 2u);
    EXPECT_EQ(co.uiFailed, 2u);

    // In sets of their own the same strands share nothing.
    cr.vuiSet = {0, 1, 0, 1};
    cr.vsSetNames = {"x", "y"};
    std::ostringstream ossSets;
    CheckSet(cr, ossSets);
    EXPECT_EQ(ossSets.str(), "");
    // Within a set the strands are counted from 1.
    cr.vuiSet = {0, 0, 1, 1};
    std::ostringstream ossShared;
    CheckSet(cr, ossShared);
    EXPECT_EQ(ossShared.str(),
              "set x strand 2 TGAAGGCA: window TGAA at 1 also in the reverse complement of strand 1\n"
              "set y strand 2 GGGGAAAA: window GGGG at 1 also in the reverse complement of strand 1\n");
}

} // namespace

// ------------------------------------------------------------ window scans

// In a namespace of their own: their generator and helpers are their own.
namespace scans {

namespace {

using namespace varno_unit;

using UnitCheckScans = VarnoTest;

// ---- The scans as they were: every pair of windows, letter by letter ----
namespace pairscan {

char Complement(char c)
{
    return c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
}

std::string Comp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = Complement(c);
    return r;
}

bool PairsWith(const std::string& sv, size_t uiAt, size_t uiOf, size_t L)
{
    for (size_t t = 0; t < L; ++t)
        if (sv[uiAt + t] != Complement(sv[uiOf + L - 1 - t])) return false;
    return true;
}

size_t FindSelfComplementary(const std::string& s)
{
    if (!bSelfCompl || uiSelfCompl > s.size()) return std::string::npos;
    const size_t h = uiSelfCompl / 2;
    for (size_t i = 0; i + uiSelfCompl <= s.size(); ++i)
        if (PairsWith(s, i, i + h, h)) return i;
    return std::string::npos;
}

bool FindHairpin(const std::string& s, size_t& uiEarly, size_t& uiLate)
{
    const size_t n = s.size(), L = uiStem;
    if (!bHairpin || 2 * L > n) return false;
    for (size_t j = L; j + L <= n; ++j)
        for (size_t k = 0; k + L <= j; ++k)
            if (PairsWith(s, k, j, L)) {
                uiEarly = k;
                uiLate = j;
                return true;
            }
    return false;
}

bool FindRepeat(const std::string& s, size_t& uiFirst, size_t& uiAgain)
{
    const size_t n = s.size(), L = uiSlidingLength;
    if (!bSliding || L >= n) return false;
    for (size_t i = 0; i + L <= n; ++i)
        for (size_t j = i + 1; j + L <= n; ++j)
            if (s.compare(i, L, s, j, L) == 0) {
                uiFirst = i;
                uiAgain = j;
                return true;
            }
    return false;
}

// The lines of one window rule for a strand: runs of overlapping windows
// with the same finding text make one line.
void WindowLines(std::string& sOut, uint32_t uiNo, const std::string& s, size_t L,
                 const std::function<std::string(const std::string&)>& fnFinding)
{
    for (size_t p = 0; L > 0 && p + L <= s.size();) {
        const std::string sFinding = fnFinding(s.substr(p, L));
        if (sFinding.empty()) {
            ++p;
            continue;
        }
        size_t q = p + 1;
        while (q + L <= s.size() && fnFinding(s.substr(q, L)) == sFinding) ++q;
        sOut += "strand " + std::to_string(uiNo) + " " + s + ": ";
        if (q == p + 1) sOut += "window " + s.substr(p, L) + " at " + std::to_string(p + 1) + " " + sFinding + "\n";
        else
            sOut += "stretch " + s.substr(p, q - p + L - 1) + " at " + std::to_string(p + 1) + " (" +
                    std::to_string(q - p) + " windows of " + std::to_string(L) + ") " + sFinding + "\n";
        p = q;
    }
}

// What the check writes for strands of one set with every strand rule off
// but the neighbour pieces and the set rule: an owner is the first earlier
// strand that holds the window or its reverse complement anywhere, a
// neighbour's pieces are taken in the order the neighbours are first met.
// Every text of bases s stands for, each IUPAC code as each of its bases.
std::vector<std::string> Texts(const std::string& s)
{
    std::vector<std::string> vs = {""};
    for (char c : s) {
        const std::string sBases = c == 'N' ? "ACGT" : std::string(1, c);
        std::vector<std::string> vsLonger;
        for (const std::string& sText : vs)
            for (char b : sBases) vsLonger.push_back(sText + b);
        vs.swap(vsLonger);
    }
    return vs;
}

// True when some text of sHolder holds some text of w.
bool HoldsAny(const std::string& sHolder, const std::string& w)
{
    for (const std::string& sText : Texts(sHolder))
        for (const std::string& sWindow : Texts(w))
            if (sText.find(sWindow) != std::string::npos) return true;
    return false;
}

// True when some text of sHolder holds the reverse complement of some text of w.
bool HoldsAnyReverse(const std::string& sHolder, const std::string& w)
{
    for (const std::string& sText : Texts(sHolder))
        for (const std::string& sWindow : Texts(w))
            if (sText.find(Comp(sWindow)) != std::string::npos) return true;
    return false;
}

// What the check writes for strands of one set with every strand rule off
// but the neighbour pieces and the set rule: an owner is the first earlier
// strand that holds the window or its reverse complement anywhere, a
// neighbour's pieces are taken in the order the neighbours are first met; a
// strand with N is judged as each of its texts.
std::string NeighbourAndSetLines(const std::vector<std::string>& vsStrands,
                                 const std::vector<std::string>& vsNeighbours)
{
    std::string sOut;
    std::vector<std::string> vsMet;
    for (size_t j = 0; j < vsStrands.size(); ++j) {
        const std::string& s = vsStrands[j];
        const uint32_t uiNo = uint32_t(j + 1);
        const std::string& sNeighbour = vsNeighbours[j];
        if (!sNeighbour.empty()) {
            if (std::find(vsStartsequences.begin(), vsStartsequences.end(), sNeighbour) == vsStartsequences.end())
                sOut += "strand " + std::to_string(uiNo) + " " + s + ": neighbour " + sNeighbour +
                        " is not in the neighbouring file\n";
            if (std::find(vsMet.begin(), vsMet.end(), sNeighbour) == vsMet.end()) vsMet.push_back(sNeighbour);
        }
        WindowLines(sOut, uiNo, s, uiHairpinStartsequences, [&](const std::string& w) -> std::string {
            // The neighbour's own letters are taken as they stand.
            for (const std::string& sMet : vsMet)
                for (const std::string& sWindow : Texts(w))
                    if (Comp(sMet).find(sWindow) != std::string::npos) return "pairs with neighbour " + sMet;
            return "";
        });
        WindowLines(sOut, uiNo, s, uiCriton, [&](const std::string& w) -> std::string {
            for (size_t k = 0; k < j; ++k) {
                const std::string& sOwner = vsStrands[k];
                if (HoldsAny(sOwner, w)) return "also in strand " + std::to_string(k + 1);
                if (HoldsAnyReverse(sOwner, w))
                    return "also in the reverse complement of strand " + std::to_string(k + 1);
            }
            return "";
        });
    }
    return sOut;
}

} // namespace pairscan

std::mt19937 rng;

bool Contains(const std::string& s, const std::string& sPart)
{
    return s.find(sPart) != std::string::npos;
}

uint32_t Draw(uint32_t uiLow, uint32_t uiHigh)
{
    return std::uniform_int_distribution<uint32_t>(uiLow, uiHigh)(rng);
}

std::string Letters(size_t n, const std::string& sAlphabet)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) s += sAlphabet[Draw(0, uint32_t(sAlphabet.size() - 1))];
    return s;
}

// Random letters, or a short motif repeated with a few letters changed,
// or runs of one letter: the lines on which pair scans took n^2 steps.
std::string Strand(size_t n)
{
    static const char* const apcAlphabets[] = {"ACGT", "AT", "GC", "A", "AC", "ACGTN"};
    const std::string sAlphabet = apcAlphabets[Draw(0, 5)];
    std::string s;
    switch (Draw(0, 2)) {
    case 0: s = Letters(n, sAlphabet); break;
    case 1: {
        const std::string sMotif = Letters(Draw(1, 7), sAlphabet);
        while (s.size() < n) s += sMotif;
        s.resize(n);
        for (uint32_t k = Draw(0, 3); k > 0 && n > 0; --k) s[Draw(0, uint32_t(n - 1))] = "ACGT"[Draw(0, 3)];
        break;
    }
    default:
        while (s.size() < n) s += std::string(Draw(1, 40), sAlphabet[Draw(0, uint32_t(sAlphabet.size() - 1))]);
        s.resize(n);
    }
    return s;
}

// Both forms of the three scans on one strand under the settings as they are.
void CompareScans(const std::string& s, unsigned auiHits[3])
{
    SCOPED_TRACE((s.size() > 200 ? s.substr(0, 200) + "... (" + std::to_string(s.size()) + ")" : s) + " L_sc " +
                 std::to_string(bSelfCompl * uiSelfCompl) + " L_hp " + std::to_string(bHairpin * uiStem) + " L_sl " +
                 std::to_string(bSliding * uiSlidingLength));
    const size_t uiSelf = FindSelfComplementary(s);
    ASSERT_EQ(uiSelf, pairscan::FindSelfComplementary(s));
    size_t uiA = 7, uiB = 7, uiPlainA = 7, uiPlainB = 7;
    const bool bHair = FindHairpin(s, uiA, uiB);
    ASSERT_EQ(bHair, pairscan::FindHairpin(s, uiPlainA, uiPlainB));
    ASSERT_EQ(uiA, uiPlainA);
    ASSERT_EQ(uiB, uiPlainB);
    const bool bRepeat = FindRepeat(s, uiA, uiB);
    ASSERT_EQ(bRepeat, pairscan::FindRepeat(s, uiPlainA, uiPlainB));
    ASSERT_EQ(uiA, uiPlainA);
    ASSERT_EQ(uiB, uiPlainB);
    auiHits[0] += uiSelf != std::string::npos;
    auiHits[1] += bHair;
    auiHits[2] += bRepeat;
}

} // namespace

// Short strands and windows of every length from 0 on, beyond the lengths
// that are classed by their code at once; letters other than bases too.
TEST_F(UnitCheckScans, FirstPlacesAgreeWithThePairScans)
{
    rng.seed(3044);
    // The sanitizer build, some twenty times slower here, takes the first
    // quarter of the cases; the plain build compares them all.
#if defined(__SANITIZE_ADDRESS__)
    const unsigned uiAllCases = 2500;
#else
    const unsigned uiAllCases = 10000;
#endif
    unsigned auiHits[3] = {0, 0, 0}, uiCases = 0;
    for (; uiCases < uiAllCases; ++uiCases) {
        const std::string s = Strand(Draw(0, 90));
        bSelfCompl = Draw(0, 5) != 0;
        uiSelfCompl = Draw(0, 9) == 0 ? Draw(0, 3) : 2 * Draw(1, 20);
        bHairpin = Draw(0, 5) != 0;
        uiStem = Draw(0, 9) == 0 ? 0 : Draw(1, 20);
        bSliding = Draw(0, 5) != 0;
        uiSlidingLength = Draw(0, 9) == 0 ? 0 : Draw(1, 30);
        CompareScans(s, auiHits);
        if (HasFatalFailure()) return;
    }
    for (unsigned uiHits : auiHits) {
        EXPECT_GT(uiHits, uiCases / 10);
        EXPECT_LT(uiHits, uiCases * 9 / 10);
    }
}

// Lines longer than the first start the scans look at, with the first
// finding far inside or nowhere: a run of one letter with the partner of
// its windows at the end, and long repeat-rich lines.
TEST_F(UnitCheckScans, LongLinesAgreeWithThePairScans)
{
    rng.seed(3045);
    unsigned auiHits[3] = {0, 0, 0};
    bSelfCompl = bHairpin = bSliding = true;
    const std::vector<std::string> vsLines = {std::string(9000, 'A') + "TTTT",
                                              std::string(6000, 'A') + "C" + std::string(6000, 'A') + "G" +
                                                  std::string(600, 'T'),
                                              std::string(12000, 'C'),
                                              Strand(15000),
                                              Strand(15000),
                                              Strand(15000)};
    for (const std::string& s : vsLines)
        for (uint32_t L : {2u, 3u, 4u, 9u, 17u}) {
            uiSelfCompl = 2 * L;
            uiStem = L;
            uiSlidingLength = L;
            CompareScans(s, auiHits);
            if (HasFatalFailure()) return;
        }
    EXPECT_GT(auiHits[0], 0u);
    EXPECT_GT(auiHits[1], 0u);
}

// The set rule names the first earlier strand that holds a window and the
// way it holds it; the neighbour pieces name the first neighbour met that
// pairs with it; runs of windows with the same finding make one line.
TEST_F(UnitCheckScans, SetAndNeighbourLinesAgreeWithTheWindowScans)
{
    rng.seed(3046);
    bGCCount = bFraying = bSelfCompl = bHairpin = bSliding = false;
    bNeighboringsequences = true;
    unsigned uiShared = 0, uiReversed = 0, uiPieces = 0;
    for (int iCase = 0; iCase < 1500; ++iCase) {
        uiCriton = Draw(1, 6);
        uiLength = Draw(6, 20);
        uiHairpinStartsequences = Draw(0, 4) == 0 ? 0 : Draw(2, 6);
        vsStartsequences.clear();
        for (uint32_t k = Draw(1, 3); k > 0; --k) vsStartsequences.push_back(Strand(Draw(4, 16)));
        ResetCheck();
        CheckRead cr;
        for (uint32_t k = Draw(1, 8); k > 0; --k) {
            std::string s = Strand(uiLength);
            if (s.empty() || s.find_first_not_of("ACGT") != std::string::npos) s = Letters(uiLength, "ACGT");
            if (Draw(0, 20) == 0) s[Draw(0, uiLength - 1)] = 'N';
            cr.vsStrands.push_back(s);
            const uint32_t uiPick = Draw(0, uint32_t(vsStartsequences.size()) + 1);
            cr.vsNeighbours.push_back(uiPick < vsStartsequences.size()    ? vsStartsequences[uiPick]
                                      : uiPick == vsStartsequences.size() ? std::string()
                                                                          : Letters(8, "ACGT"));
        }
        std::ostringstream oss;
        CheckSet(cr, oss);
        const std::string sPlain = pairscan::NeighbourAndSetLines(cr.vsStrands, cr.vsNeighbours);
        ASSERT_EQ(oss.str(), sPlain) << "L_c " << uiCriton << " L_ni " << uiHairpinStartsequences;
        uiShared += Contains(sPlain, "also in strand");
        uiReversed += Contains(sPlain, "also in the reverse complement");
        uiPieces += Contains(sPlain, "pairs with neighbour");
    }
    EXPECT_GT(uiShared, 100u);
    EXPECT_GT(uiReversed, 100u);
    EXPECT_GT(uiPieces, 100u);
}

} // namespace scans
