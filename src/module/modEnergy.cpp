// The energy model: nearest-neighbour melting temperature of a perfect
// duplex, and the most stable hairpin or dimer by a thermodynamic alignment
// (dynamic programming over base pairs, their stacks, mismatches, bulges,
// internal and hairpin loops and the dangling ends of the structure).
//
// Thread use: after EnergySetConditions the functions read only the
// conditions and the derived constants below; the working arrays of the
// alignment are thread_local, so threads never share them.
#include "modEnergy.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include <sched.h>
#include <thread>

#include "modEnergyTables.h"
#include "modShared.h"

// Gas constant in cal/(K mol): as the Tm reference rounds it, and as the
// alignment reference does; the zero of the Celsius scale.
constexpr double kdGasR = 1.987;
constexpr double kdGasRAlign = 1.9872;
constexpr double kdKelvin = 273.15;
// Duplex initiation and the penalty of a terminal A-T pair (SantaLucia and
// Hicks 2004), cal/mol and cal/(K mol).
constexpr double kdInitH = 200;
constexpr double kdInitS = -5.7;
constexpr double kdTermAtH = 2200;
constexpr double kdTermAtS = 6.9;
// Asymmetry of an internal loop, 0.3 kcal/mol at 37 C per base of
// difference between its sides, as entropy (SantaLucia and Hicks 2004).
constexpr double kdAsymmetryS = -300 / 310.15;
// The longest bulge or internal loop (unpaired bases on both sides) and the
// longest hairpin loop the alignment considers; the shortest hairpin loop.
constexpr int kiMaxLoop = 30;
constexpr int kiMinHairpin = 3;
// Rows of the ring in which the literal alignments keep their cells: a pair
// reads the kiMaxLoop + 1 rows before it.
constexpr int kiRingRows = kiMaxLoop + 2;
// Most pairs of positions (length times length) a dimer is aligned over by
// the pruned alignment; longer strands take the literal one.
constexpr size_t kuiPrunedCells = size_t(200) * 200;
constexpr double kdInf = std::numeric_limits<double>::infinity();
// Rounding allowance of the loop pruning, cal/mol: a loop is skipped only
// when it would leave its structure this far above zero.
constexpr double kdPruneSlack = 1e-6;
// The temperature at which ntthal's dimer alignment compares its
// structures, whatever the conditions (--ntthal-values): it reports the
// chosen structure's free energy at the stated temperature.
constexpr double kdNtthalChooseK = 310.15;
// Entropy above which a hairpin's part holds a barred tetraloop (--ntthal-
// values, see HairpinLoop), cal/(K mol): no structure of the model comes
// near it otherwise (entropies are below 0 but for a few loop terms).
constexpr double kdBarredS = 500;

// Unified nearest-neighbour parameters of 1998 for the Tm of a perfect
// duplex, indexed [5' base][3' base] of the top strand: dH kcal/mol, dS cal/(K mol).
static const double kadTmH[4][4] = {
    {-7.9, -8.4, -7.8, -7.2}, {-8.5, -8.0, -10.6, -7.8}, {-8.2, -9.8, -8.0, -8.4}, {-7.2, -8.2, -8.5, -7.9}};
static const double kadTmS[4][4] = {{-22.2, -22.4, -21.0, -20.4},
                                    {-22.7, -19.9, -27.2, -21.0},
                                    {-22.2, -24.4, -19.9, -22.4},
                                    {-21.3, -22.2, -22.7, -22.2}};

EnergyConditions ecEnergy;
bool bEnergyNtthalValues = false;

// The stacks in force: the published ones, or with ntthal's gap (EnergySetConditions).
static EnergyParam aepStack[4][4][4][4];

// Derived from the conditions by EnergySetConditions.
static double dTempK = 310.15; // temperature of the free energies, K
static double dSaltS = 0;      // entropy correction per base pair after the first, cal/(K mol)
static double dSaltTm = 0;     // ln of the monovalent-equivalent salt, M, for the Tm
static double dRlnC4 = 0;      // R ln(C/4): the Tm of two different strands
static double dRlnC1 = 0;      // R ln(C): the Tm of a self-complementary duplex
static double dAlnC4 = 0;      // R ln(C/4) of the alignment
static double dAlnC1 = 0;      // R ln(C) of the alignment
// Where the dimer alignment compares its structures: by default at the
// temperature and salt of the conditions, so that the structure it keeps is
// the most stable one there; with --ntthal-values at 37 C and 1 M NaCl.
static double dChooseK = 310.15; // temperature of the comparison, K
static double dChooseSaltS = 0;  // salt entropy of each pair after the first in the comparison, cal/(K mol)
static double adLoopFloor[2 * kiMaxLoop + 2]; // lowest dG a loop of this total size or more adds, at dChooseK, cal/mol
static double adLoopFloorAt[2 * kiMaxLoop + 2]; // lowest dG a loop of exactly this total size adds, at dChooseK
static double adStackG[4][4][4][4]; // dG of each stack (Watson-Crick or one mismatch) with its salt term, cal/mol
static double adEndFloor[4][5]
                        [5]; // lowest dG an end adds by its pair's top base and the bases beyond (4: none), cal/mol
static double adChooseStackG[4][4][4][4]; // dG of each stack as the alignment compares it (kdInf where none), cal/mol
static double dAheadLoop = 0;   // lowest dG of any loop but the single mismatch, as the alignment compares it, cal/mol
static double dChooseSaltG = 0; // the salt term of one pair as the alignment compares it, cal/mol
static double dLoopFloor = 0;   // lowest dG of any loop but the single mismatch, with its salt term, cal/mol
static int aiTetra[4096];       // tetraloop bonus index + 1 by 12-bit code of its 6 letters; 0 none
static int aiTri[1024];         // triloop bonus index + 1 by 10-bit code of its 5 letters; 0 none

// Sodium-equivalent of the cations in mM: divalent cations not bound by
// dNTP count as 120 sqrt([Mg2+]) (von Ahsen et al. 2001).
static double SodiumEquivalent(const EnergyConditions& ec)
{
    const double dFree = std::max(ec.dDivalentMM - ec.dDntpMM, 0.0);
    return ec.dMonovalentMM + 120 * std::sqrt(dFree);
}

// The 2-bit code of a base (A 0, C 1, G 2, T 3).
static int Code(char c)
{
    switch (c) {
    case 'A':
    case 'a': return 0;
    case 'C':
    case 'c': return 1;
    case 'G':
    case 'g': return 2;
    default: return 3;
    }
}

static int LoopCode(const char* pc, int iLen)
{
    int iCode = 0;
    for (int k = 0; k < iLen; ++k) iCode = iCode * 4 + Code(pc[k]);
    return iCode;
}

static void IndexLoopBonuses()
{
    std::memset(aiTetra, 0, sizeof aiTetra);
    std::memset(aiTri, 0, sizeof aiTri);
    for (unsigned k = 0; k < kuiTetraloops; ++k) aiTetra[LoopCode(kelbTetraloop[k].pcLoop, 6)] = int(k) + 1;
    for (unsigned k = 0; k < kuiTriloops; ++k) aiTri[LoopCode(kelbTriloop[k].pcLoop, 5)] = int(k) + 1;
}

static double TermG(const EnergyParam& ep, double dK = dTempK)
{
    return ep.dH == kNo || ep.dS == kNo ? kdInf : ep.dH - dK * ep.dS;
}

// The lowest free energy any terminal mismatch next to a loop, or any
// stack with one mismatch, can add, at dK kelvin.
static void LowestTerms(double& dTermLoop, double& dStackMis, double& dBulgeStack, double dK)
{
    dTermLoop = dStackMis = dBulgeStack = kdInf;
    for (int w = 0; w < 4; ++w)
        for (int x = 0; x < 4; ++x)
            for (int z = 0; z < 4; ++z) {
                const int y = 3 - w;
                dTermLoop = std::min(dTermLoop, TermG(kepTermLoop[w][x][y][z], dK));
                if (x + z != 3) dStackMis = std::min(dStackMis, TermG(aepStack[w][x][y][z], dK));
                else dBulgeStack = std::min(dBulgeStack, TermG(aepStack[w][x][y][z], dK));
            }
}

// For the pruning of the dimer alignment: per total loop size, the lowest
// free energy a bulge or internal loop of that size or more adds with its
// pair, where the alignment chooses (dChooseK, with the salt term of the
// pair it adds); and for the floor of a whole dimer at the temperature, the
// lowest any loop but the single mismatch adds with its salt term.
static void FillLoopFloors()
{
    const double dSaltG = -dTempK * dSaltS;
    auto LoopG = [](int iL1, int iL2, double dK) {
        double dTermLoop, dStackMis, dBulgeStack;
        LowestTerms(dTermLoop, dStackMis, dBulgeStack, dK);
        const int iL = iL1 + iL2;
        const double dAtG = kdTermAtH - dK * kdTermAtS; // the A-T penalty a bulge adds at either pair
        if (iL1 == 0 || iL2 == 0) return TermG(kepLoop[1][iL], dK) + (iL == 1 ? dBulgeStack : 2 * std::min(0.0, dAtG));
        if (iL1 == 1 && iL2 == 1) return 2 * dStackMis;
        return TermG(kepLoop[0][iL], dK) - dK * kdAsymmetryS * std::abs(iL1 - iL2) + 2 * dTermLoop;
    };
    for (int iL = 0; iL <= 2 * kiMaxLoop + 1; ++iL) adLoopFloor[iL] = kdInf;
    dLoopFloor = dAheadLoop = kdInf;
    for (int iL1 = 0; iL1 <= kiMaxLoop; ++iL1)
        for (int iL2 = 0; iL1 + iL2 <= kiMaxLoop; ++iL2) {
            const int iL = iL1 + iL2;
            if (iL == 0) continue;
            adLoopFloor[iL] = std::min(adLoopFloor[iL], LoopG(iL1, iL2, dChooseK) + dChooseSaltG);
            if (iL1 == 1 && iL2 == 1) continue;
            dLoopFloor = std::min(dLoopFloor, LoopG(iL1, iL2, dTempK) + dSaltG);
            dAheadLoop = std::min(dAheadLoop, LoopG(iL1, iL2, dChooseK) + dChooseSaltG);
        }
    for (int iL = 0; iL <= 2 * kiMaxLoop + 1; ++iL) adLoopFloorAt[iL] = adLoopFloor[iL];
    adLoopFloorAt[0] = -kdInf;
    for (int iL = 2 * kiMaxLoop; iL >= 1; --iL) adLoopFloor[iL] = std::min(adLoopFloor[iL], adLoopFloor[iL + 1]);
    // Stacks and ends for the floor of a whole dimer.
    for (int w = 0; w < 4; ++w)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                for (int z = 0; z < 4; ++z) {
                    adStackG[w][x][y][z] = TermG(aepStack[w][x][y][z]) + dSaltG;
                    adChooseStackG[w][x][y][z] = TermG(aepStack[w][x][y][z], dChooseK) + dChooseSaltG;
                }
    for (int x = 0; x < 4; ++x)
        for (int xd = 0; xd < 5; ++xd)
            for (int yd = 0; yd < 5; ++yd) {
                const double dAt = (x == 0 || x == 3) ? kdTermAtH - dTempK * kdTermAtS : 0;
                const int y = 3 - x;
                double dG = dAt;
                const double dD3 = xd < 4 ? TermG(kepDangle3[x][xd][y]) : 0;
                const double dD5 = yd < 4 ? TermG(kepDangle5[x][y][yd]) : 0;
                dG = std::min({dG, dAt + dD3, dAt + dD5, dAt + dD3 + dD5});
                if (xd < 4 && yd < 4) dG = std::min(dG, dAt + TermG(kepTermEnd[x][xd][y][yd]));
                adEndFloor[x][xd][yd] = dG;
            }
}

static void FillDimerEnds();

void ResetEnergy()
{
    bEnergyNtthalValues = false;
    EnergySetConditions(EnergyConditions());
}

void EnergySetConditions(const EnergyConditions& ec)
{
    ecEnergy = ec;
    const double dNa = std::max(SodiumEquivalent(ec), 1e-6) / 1000;
    dTempK = ec.dTempC + kdKelvin;
    dSaltS = 0.368 * std::log(dNa);
    dSaltTm = std::log(dNa);
    const double dC = std::max(ec.dStrandNM, 1e-6) * 1e-9;
    dRlnC4 = kdGasR * std::log(dC / 4);
    dRlnC1 = kdGasR * std::log(dC);
    dAlnC4 = kdGasRAlign * std::log(dC / 4);
    dAlnC1 = kdGasRAlign * std::log(dC);
    std::memcpy(aepStack, kepStack, sizeof aepStack);
    // Debian's primer3 files hold no enthalpy for 5'-TA-3' over 3'-AA-5';
    // ntthal forms it in neither reading (5'-AA-3' over 3'-AT-5' is the
    // same stack read from the other strand, the inner half of a single
    // mismatch A-A before an A-T pair).
    if (bEnergyNtthalValues) aepStack[3][0][0][0].dH = kNo, aepStack[0][0][0][3].dH = kNo;
    dChooseK = bEnergyNtthalValues ? kdNtthalChooseK : dTempK;
    dChooseSaltS = bEnergyNtthalValues ? 0 : dSaltS;
    dChooseSaltG = -dChooseK * dChooseSaltS;
    IndexLoopBonuses();
    FillLoopFloors();
    FillDimerEnds();
}

std::string EnergyConditionsText()
{
    char acText[160];
    std::snprintf(acText, sizeof acText, "%g C, %g mM monovalent, %g mM divalent, %g mM dNTP, %g nM strands",
                  ecEnergy.dTempC, ecEnergy.dMonovalentMM, ecEnergy.dDivalentMM, ecEnergy.dDntpMM, ecEnergy.dStrandNM);
    return acText;
}

static bool SelfComplementary(std::string_view sv)
{
    for (size_t i = 0, j = sv.size(); i < j--; ++i)
        if (Code(sv[i]) + Code(sv[j]) != 3) return false;
    return true;
}

double EnergyTm(std::string_view svStrand)
{
    const size_t n = svStrand.size();
    if (n < 2) return 0;
    double dH = 0, dS = 0;
    for (size_t i = 0; i + 1 < n; ++i) {
        dH += kadTmH[Code(svStrand[i])][Code(svStrand[i + 1])];
        dS += kadTmS[Code(svStrand[i])][Code(svStrand[i + 1])];
    }
    // Initiation at each end by its terminal pair.
    for (const char c : {svStrand.front(), svStrand.back()}) {
        const bool bGC = (c == 'G' || c == 'C');
        dH += bGC ? 0.1 : 2.3;
        dS += bGC ? -2.8 : 4.1;
    }
    const bool bSelf = SelfComplementary(svStrand);
    if (bSelf) dS += -1.4;
    dS += 0.368 * double(n - 1) * dSaltTm;
    return dH * 1000 / (dS + (bSelf ? dRlnC1 : dRlnC4)) - kdKelvin;
}

// ---- The thermodynamic alignment ----
//
// A structure is scored as enthalpy H (cal/mol) and entropy S (cal/(K mol));
// the alignment keeps, for every base pair, the best structure that ends
// in that pair (see Rank), and finally closes it with the terms of its
// other end. The salt correction of the entropy is 0.368 ln [Na+] per pair
// after the first, as the reference applies it.

struct Partial {
    double dG;        // free energy at dTempK, cal/mol; kdInf where the pair cannot form
    double dH;        // enthalpy, cal/mol
    double dS;        // entropy, cal/(K mol): with its salt terms in a dimer, without them in a hairpin
    int iPairs = 0;   // base pairs of the structure
    double dSalt = 0; // salt terms of a hairpin's entropy, added to dS once it is chosen
};

static inline bool Pairs(int x, int y)
{
    return x + y == 3;
}

static inline void Add(Partial& p, const EnergyParam& ep)
{
    p.dH += ep.dH;
    p.dS += ep.dS;
}

// One more pair of a dimer: its salt term where the alignment compares with it.
static inline void AddPair(Partial& p)
{
    p.iPairs += 1;
    p.dS += dChooseSaltS;
}

static inline void AddAt(Partial& p, int x)
{
    if (x == 0 || x == 3) p.dH += kdTermAtH, p.dS += kdTermAtS;
}

// How competing structures are ranked where the reference program (ntthal)
// ranks them by a melting temperature: the ends of a dimer's helix by that
// of the end as a duplex of its own (initiation and concentration term
// added), and along the strand outside a hairpin's stems by H/S.
static thread_local double dRankH = 0; // enthalpy added before ranking, cal/mol
static thread_local double dRankS = 0; // entropy added before ranking, cal/(K mol)

static inline double Rank(const Partial& p)
{
    const double dDen = p.dS + dRankS;
    const double dNum = p.dH + dRankH;
    if (dDen >= 0 || dNum >= 0) return -kdInf;
    return dNum / dDen;
}

// The loop between an outer pair (top x1 over bottom y1, continuing 5'-x1 x2
// over 3'-y1 y2) and an inner pair (x4 over y4, preceded by x3 over y3) with
// uiL1 unpaired top and uiL2 unpaired bottom bases. The caller passes the
// letters so the same rule serves the dimer and the hairpin.
static inline bool LoopTerm(int iL1, int iL2, int x1, int x2, int y1, int y2, int x3, int x4, int y3, int y4,
                            Partial& p)
{
    const int iL = iL1 + iL2;
    if (iL1 == 0 || iL2 == 0) {
        Add(p, kepLoop[1][iL]);
        if (iL == 1) Add(p, aepStack[x1][x4][y1][y4]);
        else AddAt(p, x1), AddAt(p, x4);
        return true;
    }
    if (iL1 == 1 && iL2 == 1) {
        if (Pairs(x2, y2)) return false;
        Add(p, aepStack[x1][x2][y1][y2]);
        Add(p, aepStack[x3][x4][y3][y4]);
        return true;
    }
    // With ntthal's choice no internal loop (but the single mismatch) forms
    // whose first or last mismatch could pair: there the two bases pair and
    // the rest is a smaller loop or a bulge (GCATTCACC with GTGAAATGC).
    if (bEnergyNtthalValues && (Pairs(x2, y2) || Pairs(x3, y3))) return false;
    Add(p, kepLoop[0][iL]);
    p.dS += kdAsymmetryS * std::abs(iL1 - iL2);
    Add(p, kepTermLoop[x1][x2][y1][y2]);
    Add(p, kepTermLoop[y4][y3][x4][x3]);
    return true;
}

// The end of a helix (as DuplexEnd takes it) of lowest free energy at
// dChooseK: nothing beyond the last pair, the dangling bases, or the
// terminal mismatch.
static Partial LowestEnd(int x, int xd, int y, int yd)
{
    Partial pBest{0, 0, 0};
    AddAt(pBest, x);
    pBest.dG = pBest.dH - dChooseK * pBest.dS;
    auto Take = [&pBest](Partial p) {
        if (p.dH >= kNo / 2 || p.dS >= kNo / 2) return;
        p.dG = p.dH - dChooseK * p.dS;
        if (p.dG < pBest.dG) pBest = p;
    };
    const Partial pAt = pBest;
    if (xd >= 0 && yd >= 0 && kepTermEnd[x][xd][y][yd].dS != kNo && kepTermEnd[x][xd][y][yd].dH != kNo) {
        Partial p = pAt;
        Add(p, kepTermEnd[x][xd][y][yd]);
        Take(p);
    }
    if ((xd >= 0 || yd >= 0) && !(xd >= 0 && yd >= 0 && Pairs(xd, yd))) {
        Partial p = pAt;
        if (xd >= 0) Add(p, kepDangle3[x][xd][y]);
        if (yd >= 0) Add(p, kepDangle5[x][y][yd]);
        Take(p);
    }
    return pBest;
}

// The terms of one end of a helix: its last pair (top x over bottom y, A-T
// penalty) and the unpaired bases beyond it, top xd 3' of x and bottom yd
// 5' of y (-1 where the strand ends). Of the terminal mismatch, the
// dangling bases and nothing, the end takes the one that gives this end
// alone, as a duplex of its own, the highest melting temperature, among
// those that are stable at the temperature: the choice of the reference.
// A dimer's ends (bRaw) are chosen at dChooseK and compare the ratio H/S
// as it stands, also where an end that destabilises gives it no meaning as
// a temperature: so does the reference. By default (the published values)
// a dimer's end is instead the one of lowest free energy where the
// alignment compares, so that the dimer is the model's most stable one.
static Partial DuplexEnd(int x, int xd, int y, int yd, bool bRaw = false)
{
    const double dK = bRaw ? dChooseK : dTempK;
    if (bRaw && !bEnergyNtthalValues) return LowestEnd(x, xd, y, yd);
    auto EndRank = [bRaw](const Partial& p) { return bRaw ? (p.dH + dRankH) / (p.dS + dRankS) : Rank(p); };
    Partial pAt{0, 0, 0};
    AddAt(pAt, x);
    Partial pBest{kdInf, 0, 0};
    auto Stable = [dK](Partial& p) {
        p.dG = p.dH - dK * p.dS;
        return p.dG < 0;
    };
    if (xd >= 0 && yd >= 0 && kepTermEnd[x][xd][y][yd].dS != kNo) {
        Partial p = pAt;
        Add(p, kepTermEnd[x][xd][y][yd]);
        if (p.dH - dK * p.dS <= 0) pBest = p, pBest.dG = p.dH - dK * p.dS;
    }
    if ((xd >= 0 || yd >= 0) && !(xd >= 0 && yd >= 0 && Pairs(xd, yd))) {
        Partial p = pAt;
        if (xd >= 0) Add(p, kepDangle3[x][xd][y]);
        if (yd >= 0) Add(p, kepDangle5[x][y][yd]);
        if (Stable(p) && (pBest.dG == kdInf || EndRank(pBest) < EndRank(p))) pBest = p;
    }
    pAt.dG = pAt.dH - dK * pAt.dS;
    if (pBest.dG == kdInf || EndRank(pBest) < EndRank(pAt)) pBest = pAt;
    return pBest;
}

// The ends of a dimer by the top base of the pair, the top base beyond, the
// bottom base and the bottom base beyond (4: the strand ends), as DuplexEnd
// chooses them with the rank of two different strands [0] and of a
// self-complementary strand with itself [1]. Filled by EnergySetConditions,
// so that the alignment looks them up instead of choosing them per pair.
static Partial apDimerEnd[2][4][5][4][5];

static void FillDimerEnds()
{
    const double dSavedH = dRankH, dSavedS = dRankS;
    for (int iSelf = 0; iSelf < 2; ++iSelf) {
        dRankH = kdInitH;
        dRankS = kdInitS + (iSelf ? dAlnC1 : dAlnC4);
        for (int x = 0; x < 4; ++x)
            for (int xd = 0; xd < 5; ++xd)
                for (int y = 0; y < 4; ++y)
                    for (int yd = 0; yd < 5; ++yd)
                        apDimerEnd[iSelf][x][xd][y][yd] = DuplexEnd(x, xd < 4 ? xd : -1, y, yd < 4 ? yd : -1, true);
    }
    dRankH = dSavedH, dRankS = dSavedS;
}

// Working arrays of one alignment, per thread.
static thread_local std::vector<Partial> vpCell;
static thread_local std::vector<Partial> vpOuter;
static thread_local std::vector<int> viFormed;      // per row of the dimer, the columns of pairs that formed
static thread_local std::vector<int> viFormedCount; // per row, how many
static thread_local std::vector<uint8_t> vuiTop, vuiBottom;

// A pair that the floors of the pruned dimer alignment leave, and a pair
// that it aligned and that may continue.
struct DimerCandidate {
    int iI, iJ;    // top and bottom position
    double dFloor; // floor behind plus floor ahead, cal/mol
};
struct DimerFormed {
    int iI, iJ; // top and bottom position
    Partial p;  // the best structure ending in the pair
};
struct DimerOrder {
    double dG;   // dG of a pair aligned
    int iI, iJ;  // its top and bottom position
    int iFormed; // its index in the pairs aligned
};
// A base of a strand as the tables of ends and stacks take it.
struct DimerBase {
    int iEndL;  // its end with the base before (4: none), base * 5 + before
    int iEndR;  // its end with the base after, base * 5 + after
    int iStack; // its stack with the base after, base * 4 + after (beyond 15 where none follows)
};

// Working arrays of the pruned dimer alignment and of DimerFloor, per
// thread; the floors are read only where a pair stands, and written there
// first, so they need no clearing.
static thread_local std::vector<uint8_t> vuiPadA, vuiPadB; // the strands between 4s (no base), see Pad
static thread_local std::vector<DimerBase> vdbA, vdbB;     // per base, its codes, and of the two 4s after
static thread_local std::vector<int> viColumns;            // the columns of b by base: base x from x * n2 on
static thread_local std::vector<double> vdAhead;           // per pair, a floor of any continuation to the right end
static thread_local std::vector<double> vdHelix;           // per pair, the best helix from it on
static thread_local std::vector<double> vdBehind;          // per pair, a floor of the structures ending in it
static thread_local std::vector<double> vdSweep;           // per column, the lowest floor of the rows passed beyond it
static thread_local std::vector<DimerCandidate> vdcCandidate; // the pairs the floors leave, row by row
static thread_local std::vector<DimerFormed> vdfFormed;       // the pairs aligned, row by row
static thread_local std::vector<DimerOrder> vdoByG;           // the pairs aligned, lowest dG first
static thread_local std::vector<int> viCellFormed;            // per pair, its index in vdfFormed; -1 none

static void Encode(std::string_view sv, std::vector<uint8_t>& v, bool bReverse)
{
    v.resize(sv.size());
    for (size_t i = 0; i < sv.size(); ++i) v[bReverse ? sv.size() - 1 - i : i] = uint8_t(Code(sv[i]));
}

// The strand s of n bases into v between 4s (two before, three after);
// returns the first base. A 4 pairs with nothing and stands for "no base"
// in the end tables, so neighbours up to two away are read without tests of
// the ends. Per base and the two 4s after, into vdb, its codes in the end
// and stack tables.
static const uint8_t* Pad(const uint8_t* s, int n, std::vector<uint8_t>& v, std::vector<DimerBase>& vdb)
{
    v.resize(size_t(n) + 5);
    v[0] = v[1] = v[size_t(n) + 2] = v[size_t(n) + 3] = v[size_t(n) + 4] = 4;
    if (n > 0) std::memcpy(v.data() + 2, s, size_t(n));
    const uint8_t* p = v.data() + 2;
    vdb.resize(size_t(n) + 2);
    for (int i = 0; i < n + 2; ++i)
        vdb[size_t(i)] = DimerBase{p[i] * 5 + p[i - 1], p[i] * 5 + p[i + 1], p[i] * 4 + p[i + 1]};
    return p;
}

// The columns of b where each base stands, in order, into viColumns (base x
// from x * n2 on) with their counts: a row of top base x pairs only in the
// columns of base 3 - x, so the floors and the alignment visit only those.
static void IndexColumns(const uint8_t* b, int n2, int (&aiCount)[4])
{
    viColumns.resize(4 * size_t(n2));
    int* piColumns = viColumns.data();
    aiCount[0] = aiCount[1] = aiCount[2] = aiCount[3] = 0;
    for (int j = 0; j < n2; ++j) piColumns[b[j] * n2 + aiCount[b[j]]++] = j;
}

// The sweeps of the floors hold per column the lowest floor of the rows
// passed in the columns strictly left of it (a left sweep, which never
// grows to the right) or strictly right of it: the lowest floor in the
// quadrant above and left (or below and right) of a pair of the next row.
// A floor dG in column c lowers only the run next to c that lies above it.
static inline void FoldLeft(double* pdSweep, int n2, int c, double dG)
{
    for (int j = c + 1; j < n2 && pdSweep[j] > dG; ++j) pdSweep[j] = dG;
}

static inline void FoldRight(double* pdSweep, int c, double dG)
{
    for (int j = c - 1; j >= 0 && pdSweep[j] > dG; --j) pdSweep[j] = dG;
}

// A floor under the free energy of every dimer of a and b (as AlignDimer
// takes them) in cal/mol, in one pass over the pairs: every stack counts
// with its own free energy, every loop at the lowest any loop can add, and
// the ends at the lowest any end can add. The alignment reports the
// energy of one such structure (or 0), so it never reports less. Where
// asked, pdEndA gets that of the dimers that pair the last base of a (the
// chains closed in the last row), in the same pass. With bFirstColumn the
// floor of the dimers that pair the first base of b as aligned (the 3' end
// of B): chains opened in its column only.
template <bool bFirstColumn>
static double DimerFloor(const uint8_t* pcA, int n1, const uint8_t* pcB, int n2, double* pdEndA = nullptr)
{
    const uint8_t* a = Pad(pcA, n1, vuiPadA, vdbA);
    const uint8_t* b = Pad(pcB, n2, vuiPadB, vdbB);
    int aiCount[4];
    IndexColumns(b, n2, aiCount);
    const size_t uiW = size_t(n2);
    vdBehind.resize(size_t(n1) * uiW);
    vdSweep.assign(uiW, kdInf);
    double* pdFloor = vdBehind.data(); // the lowest chain ending in each pair
    double* pdSweep = vdSweep.data();
    const double dLoop = dLoopFloor, dMismatchSalt = dTempK * dSaltS;
    double dLowest = 0, dLowestA = 0;
    for (int i = 0; i < n1; ++i) {
        const int* piCols = viColumns.data() + size_t(3 - a[i]) * uiW;
        const int iCols = aiCount[3 - a[i]];
        for (int c = 0; c < iCols; ++c) {
            const int j = piCols[c];
            const size_t k = size_t(i) * uiW + size_t(j);
            double dG = !bFirstColumn || j == 0 ? adEndFloor[b[j]][b[j - 1]][a[i - 1]] : kdInf;
            if (Pairs(a[i - 1], b[j - 1])) {
                dG = std::min(dG, pdFloor[k - uiW - 1] + adStackG[a[i - 1]][a[i]][b[j - 1]][b[j]]);
            } else if (Pairs(a[i - 2], b[j - 2])) {
                // The single mismatch counts with its own two stacks (and
                // one salt term: it joins two pairs).
                dG = std::min(dG, pdFloor[k - 2 * uiW - 2] + adStackG[a[i - 2]][a[i - 1]][b[j - 2]][b[j - 1]] +
                                      adStackG[a[i - 1]][a[i]][b[j - 1]][b[j]] + dMismatchSalt);
            }
            dG = std::min(dG, pdSweep[j] + dLoop);
            dLowest = std::min(dLowest, dG + adEndFloor[a[i]][a[i + 1]][b[j + 1]]);
            pdFloor[k] = dG;
        }
        for (int c = 0; c < iCols; ++c) FoldLeft(pdSweep, n2, piCols[c], pdFloor[size_t(i) * uiW + size_t(piCols[c])]);
    }
    // The chains closed in the last row.
    if (pdEndA != nullptr && n1 > 0) {
        const int i = n1 - 1;
        const int* piCols = viColumns.data() + size_t(3 - a[i]) * uiW;
        for (int c = 0; c < aiCount[3 - a[i]]; ++c) {
            const int j = piCols[c];
            dLowestA = std::min(dLowestA, pdFloor[size_t(i) * uiW + size_t(j)] + adEndFloor[a[i]][a[i + 1]][b[j + 1]]);
        }
    }
    const double dInit = kdInitH - dTempK * kdInitS - kdPruneSlack;
    if (pdEndA != nullptr) *pdEndA = dLowestA + dInit;
    return dLowest + dInit;
}

// For the pruning of one alignment (a and b padded, columns indexed): per
// pair (i, j) of a over b, a floor under the free energy that any
// continuation of a structure through the pair to its right end can add
// (its stacks, loops at their floor, the right end) into vdAhead, at
// dChooseK before the salt correction; and the free energy of the most
// stable helix of stacks and single mismatches with its two ends, an upper
// bound of the alignment's result (a structure that it weighs).
// With bTopEnd only structures whose right end is the last base of a (the
// 3' end of the top strand) count: a right end elsewhere adds kdInf.
template <bool bTopEnd>
static double AheadFloors(const uint8_t* a, int n1, const uint8_t* b, int n2, const Partial* ppEnd,
                          const int (&aiCount)[4])
{
    const size_t uiW = size_t(n2);
    vdAhead.resize(size_t(n1 + 2) * uiW + 2);
    vdHelix.resize(size_t(n1 + 2) * uiW + 2);
    vdSweep.assign(uiW, kdInf);
    double* pdSweep = vdSweep.data();
    const DimerBase* pdbA = vdbA.data();
    const DimerBase* pdbB = vdbB.data();
    const double* pdStack = &adChooseStackG[0][0][0][0]; // [stack code of a * 16 + of b]
    const double dLoop = dAheadLoop;
    double dBound = kdInf;
    for (int i = n1 - 1; i >= 0; --i) {
        const int* piCols = viColumns.data() + size_t(3 - a[i]) * uiW;
        const int iCols = aiCount[3 - a[i]];
        double* pdAhead = vdAhead.data() + size_t(i) * uiW; // row i; the next rows follow
        double* pdHelix = vdHelix.data() + size_t(i) * uiW;
        const int iEndR = pdbA[i].iEndR * 20, iEndL = pdbA[i].iEndL;
        const int iStack1 = pdbA[i].iStack * 16, iStack2 = pdbA[i + 1].iStack * 16;
        const int x1 = a[i + 1], x2 = a[i + 2];
        // Columns left to right: a floor lowers the sweep only left of it.
        for (int c = 0; c < iCols; ++c) {
            const int j = piCols[c];
            const DimerBase& dbB = pdbB[j];
            // The ends hold their dG at dChooseK.
            const double dEnd = !bTopEnd || i + 1 == n1 ? ppEnd[iEndR + dbB.iEndR].dG : kdInf;
            double dHelix = dEnd;
            double dAhead = dEnd;
            if (Pairs(x1, b[j + 1])) {
                const double dStack = pdStack[iStack1 + dbB.iStack];
                dAhead = std::min(dAhead, dStack + pdAhead[uiW + size_t(j) + 1]);
                dHelix = std::min(dHelix, dStack + pdHelix[uiW + size_t(j) + 1]);
            } else if (Pairs(x2, b[j + 2])) {
                // Two stacks but one pair: one salt term.
                const double dMismatch =
                    pdStack[iStack1 + dbB.iStack] + pdStack[iStack2 + pdbB[j + 1].iStack] - dChooseSaltG;
                dAhead = std::min(dAhead, dMismatch + pdAhead[2 * uiW + size_t(j) + 2]);
                dHelix = std::min(dHelix, dMismatch + pdHelix[2 * uiW + size_t(j) + 2]);
            }
            dAhead = std::min(dAhead, dLoop + pdSweep[j]);
            pdAhead[j] = dAhead;
            pdHelix[j] = dHelix;
            FoldRight(pdSweep, j, dAhead);
            dBound = std::min(dBound, ppEnd[dbB.iEndL * 20 + iEndL].dG + dHelix);
        }
    }
    return dBound;
}

// The floor behind each pair (stacks and single mismatches at their own
// values, other loops at their floor, the left end as the alignment opens
// it) into vdBehind (and -1 into viCellFormed), and the pairs whose floors
// behind and ahead together do not lie above dBound, row by row and in a
// row left to right, into vdcCandidate; returns how many. Needs AheadFloors.
static size_t BehindFloors(const uint8_t* a, int n1, const uint8_t* b, int n2, const Partial* ppEnd,
                           const int (&aiCount)[4], double dBound)
{
    const size_t uiW = size_t(n2);
    vdBehind.resize(size_t(n1) * uiW);
    viCellFormed.resize(size_t(n1) * uiW);
    vdSweep.assign(uiW, kdInf);
    if (vdcCandidate.size() < size_t(n1) * uiW) vdcCandidate.resize(size_t(n1) * uiW);
    DimerCandidate* pdc = vdcCandidate.data();
    size_t uiCandidates = 0;
    double* pdSweep = vdSweep.data();
    const DimerBase* pdbA = vdbA.data();
    const DimerBase* pdbB = vdbB.data();
    const double* pdStack = &adChooseStackG[0][0][0][0];
    const double dLimit = dBound + kdPruneSlack;
    for (int i = 0; i < n1; ++i) {
        const int* piCols = viColumns.data() + size_t(3 - a[i]) * uiW;
        const int iCols = aiCount[3 - a[i]];
        const size_t uiRow = size_t(i) * uiW;
        const double* pdAhead = vdAhead.data() + uiRow;
        double* pdBehind = vdBehind.data() + uiRow; // row i; the rows before precede it
        int* piCellFormed = viCellFormed.data() + uiRow;
        const int iEndL = pdbA[i].iEndL;
        const int iStack1 = i > 0 ? pdbA[i - 1].iStack * 16 : 0, iStack2 = i > 1 ? pdbA[i - 2].iStack * 16 : 0;
        const int x1 = a[i - 1], x2 = a[i - 2];
        // Columns right to left: a floor lowers the sweep only right of it;
        // the row's candidates are turned round after.
        const size_t uiFirst = uiCandidates;
        for (int c = iCols - 1; c >= 0; --c) {
            const int j = piCols[c];
            const DimerBase& dbB = pdbB[j];
            double dBehind = ppEnd[dbB.iEndL * 20 + iEndL].dG;
            if (Pairs(x1, b[j - 1]))
                dBehind = std::min(dBehind, pdBehind[j - 1 - ptrdiff_t(uiW)] + pdStack[iStack1 + pdbB[j - 1].iStack]);
            else if (Pairs(x2, b[j - 2]))
                dBehind =
                    std::min(dBehind, pdBehind[j - 2 - 2 * ptrdiff_t(uiW)] + pdStack[iStack2 + pdbB[j - 2].iStack] +
                                          pdStack[iStack1 + pdbB[j - 1].iStack] - dChooseSaltG);
            dBehind = std::min(dBehind, pdSweep[j] + dAheadLoop);
            piCellFormed[j] = -1;
            const double dFloor = dBehind + pdAhead[j];
            // A pair that no structure below the bound passes through adds
            // nothing to the floors of the pairs after it: the result does
            // not pass through it either.
            if (dFloor > dLimit) {
                pdBehind[j] = kdInf;
                continue;
            }
            pdBehind[j] = dBehind;
            FoldLeft(pdSweep, n2, j, dBehind);
            pdc[uiCandidates++] = DimerCandidate{i, j, dFloor};
        }
        std::reverse(pdc + uiFirst, pdc + uiCandidates);
    }
    return uiCandidates;
}

// The dimer's reported values from the chosen structure (before its
// initiation and salt terms): the salt correction of the entropy, one term
// per pair after the first; as in the reference the dimer is reported even
// where this brings its free energy above 0.
static EnergyStructure DimerResult(Partial pBest, bool bSelf)
{
    EnergyStructure es;
    if (pBest.dG == kdInf) return es;
    pBest.dH += kdInitH;
    pBest.dS += kdInitS + (dSaltS - dChooseSaltS) * (pBest.iPairs - 1);
    pBest.dG = pBest.dH - dTempK * pBest.dS;
    es.bFound = true;
    es.dDeltaG = pBest.dG / 1000;
    es.dTm = pBest.dH / (pBest.dS + (bSelf ? dAlnC1 : dAlnC4)) - kdKelvin;
    return es;
}

// The literal alignment of two strands: top a (5' to 3') over bottom b (B
// read 3' to 5'). Every pair continues every structure of a pair above and
// left of it within the loop sizes.
// What one alignment of a dimer gives: the figure alone (the search, the
// check), the figure and its pairs (a drawing), or the figure of the
// structures that pair the 3' end of the top strand (its last base).
enum DimerAlignment { eDimerFigure, eDimerTraced, eDimerTopEnd };

// Predecessor of each pair of positions, per thread: the index i * n2 + j
// of the pair it continued, -1 where it opened the structure.
static thread_local std::vector<int32_t> viTraceFrom;

// Per position x of the strand outside the stems, the stem chosen there
// (iFirst * n + iLast; -1: none, the strand goes on at x + 1) and the
// position after it.
static thread_local std::vector<int32_t> viTraceStem, viTraceNext;

// The pairs of a stem from its outer pair (iAt = i * n + j) inwards.
static void TraceStem(int32_t iAt, int n, std::vector<EnergyBasePair>& vbp)
{
    for (; iAt >= 0; iAt = viTraceFrom[size_t(iAt)]) vbp.push_back(EnergyBasePair{iAt / n, iAt % n});
}

// The pairs from the last one (uiLast) back to the first through
// viTraceFrom, as positions of a (top) and of b (bottom, as aligned).
static std::vector<EnergyBasePair> TracePairs(size_t uiLast, size_t uiW)
{
    std::vector<EnergyBasePair> vbp;
    for (int64_t iAt = int64_t(uiLast); iAt >= 0; iAt = viTraceFrom[size_t(iAt)])
        vbp.push_back(EnergyBasePair{int(size_t(iAt) / uiW), int(size_t(iAt) % uiW)});
    std::reverse(vbp.begin(), vbp.end());
    return vbp;
}

// The dimer alignment of a over b in the form eAlign asks for; pvbp gets
// the pairs of the structure with eDimerTraced (else unused). The forms
// differ only in what they note and where a structure may close, so each
// makes the same choices in the same order as the figure alone.
template <DimerAlignment eAlign>
static EnergyStructure AlignDimerAs(const uint8_t* a, int n1, const uint8_t* b, int n2, bool bSelf,
                                    std::vector<EnergyBasePair>* pvbp)
{
    // A pair continues only structures of the kiMaxLoop + 1 rows before it,
    // so the rows are kept in a ring of kiRingRows: the memory is that of
    // kiRingRows rows whatever the length of a. Cells are read only where
    // they formed (viFormed), so they need no clearing.
    const size_t uiW = size_t(n2);
    vpCell.resize(size_t(kiRingRows) * uiW);
    viFormed.resize(size_t(kiRingRows) * uiW);
    viFormedCount.assign(size_t(kiRingRows), 0);
    const auto& pcEnd = apDimerEnd[bSelf ? 1 : 0];
    // The alignment compares free energies where dChooseK and dChooseSaltS
    // say; the chosen structure gets the rest of its salt correction and the
    // temperature after.
    Partial pBest{kdInf, 0, 0};
    [[maybe_unused]] size_t uiBest = 0;
    if constexpr (eAlign == eDimerTraced) viTraceFrom.assign(size_t(n1) * uiW, -1);
    for (int i = 0; i < n1; ++i) {
        const size_t uiRow = size_t(i % kiRingRows) * uiW;
        viFormedCount[size_t(i % kiRingRows)] = 0;
        for (int j = 0; j < n2; ++j) {
            if (!Pairs(a[i], b[j])) continue;
            // The pair opens the structure with its left end; an opening is
            // kept even where it alone is not stable.
            Partial p = pcEnd[b[j]][j > 0 ? b[j - 1] : 4][a[i]][i > 0 ? a[i - 1] : 4];
            p.iPairs = 1;
            p.dG = p.dH - dChooseK * p.dS;
            Partial pCell = p;
            [[maybe_unused]] int32_t iFrom = -1;
            // The pair continues a structure through a stack or a loop, which
            // replaces what the pair holds when its free energy is lower;
            // rows nearest first, in a row right to left.
            for (int iP = i - 1; iP >= 0 && i - iP - 1 <= kiMaxLoop; --iP) {
                const size_t uiSlot = size_t(iP % kiRingRows);
                const int* piRow = viFormed.data() + uiSlot * uiW;
                const int iBelow = int(std::lower_bound(piRow, piRow + viFormedCount[uiSlot], j) - piRow);
                for (int k = iBelow - 1; k >= 0; --k) {
                    const int iQ = piRow[k];
                    const int iL1 = i - iP - 1, iL2 = j - iQ - 1;
                    if (iL1 + iL2 > kiMaxLoop) break;
                    p = vpCell[uiSlot * uiW + size_t(iQ)];
                    AddPair(p);
                    if (iL1 == 0 && iL2 == 0) Add(p, aepStack[a[iP]][a[i]][b[iQ]][b[j]]);
                    else if (!LoopTerm(iL1, iL2, a[iP], a[iP + 1], b[iQ], b[iQ + 1], a[i - 1], a[i], b[j - 1], b[j], p))
                        continue;
                    p.dG = p.dH - dChooseK * p.dS;
                    if (p.dG < pCell.dG) {
                        pCell = p;
                        if constexpr (eAlign == eDimerTraced) iFrom = int32_t(size_t(iP) * uiW + size_t(iQ));
                    }
                }
            }
            vpCell[uiRow + size_t(j)] = pCell;
            viFormed[uiRow + size_t(viFormedCount[size_t(i % kiRingRows)]++)] = j;
            if constexpr (eAlign == eDimerTraced) viTraceFrom[size_t(i) * uiW + size_t(j)] = iFrom;
            if constexpr (eAlign == eDimerTopEnd)
                if (i + 1 < n1) continue;
            // Its right end closes the structure; the closed structure of
            // lowest free energy (with the initiation) is the dimer: by
            // default only below 0; with --ntthal-values also above, as
            // ntthal reports one pair with its ends where nothing forms.
            const Partial& pEnd = pcEnd[a[i]][i + 1 < n1 ? a[i + 1] : 4][b[j]][j + 1 < n2 ? b[j + 1] : 4];
            p = pCell;
            p.dH += pEnd.dH;
            p.dS += pEnd.dS;
            p.dG = p.dH + kdInitH - dChooseK * (p.dS + kdInitS);
            if ((p.dG < 0 || bEnergyNtthalValues) && p.dG < pBest.dG) {
                pBest = p;
                if constexpr (eAlign == eDimerTraced) uiBest = size_t(i) * uiW + size_t(j);
            }
        }
    }
    if constexpr (eAlign == eDimerTraced) {
        pvbp->clear();
        if (pBest.dG != kdInf) *pvbp = TracePairs(uiBest, uiW);
    }
    return DimerResult(pBest, bSelf);
}

static EnergyStructure AlignDimer(const uint8_t* a, int n1, const uint8_t* b, int n2, bool bSelf)
{
    return AlignDimerAs<eDimerFigure>(a, n1, b, n2, bSelf, nullptr);
}

// The best structure ending in the pair (i, j) of a over b (padded; the
// rows uiW wide) that AlignDimer would find, from the pair's opening pOpen
// and the pairs aligned so far (vdfFormed, vdoByG, viCellFormed): of every
// predecessor only what can lower what the pair holds is weighed, and of
// the loops only those that can bring it to dCap or below (above it the
// caller drops the pair whatever it holds).
// AlignDimer keeps the first of equally stable structures in its order of
// predecessors (the opening, then nearest row first and in a row right to
// left: the pairs formed, last first), so the predecessors here may come in
// any order: a later-formed one wins a tie.
static Partial ContinuePair(const uint8_t* a, const uint8_t* b, int i, int j, size_t uiW, const Partial& pOpen,
                            double dCap)
{
    Partial pCell = pOpen;
    pCell.iPairs = 1;
    pCell.dG = pCell.dH - dChooseK * pCell.dS;
    int iFrom = std::numeric_limits<int>::max(); // the predecessor of pCell
    // A loop whose floor lies above dLimit cannot lower pCell to dCap.
    double dLimit = std::min(pCell.dG, dCap) + kdPruneSlack;
    auto Take = [&](const Partial& p, int f) {
        if (p.dG < pCell.dG || (p.dG == pCell.dG && f > iFrom))
            pCell = p, iFrom = f, dLimit = std::min(pCell.dG, dCap) + kdPruneSlack;
    };
    const DimerFormed* pdf = vdfFormed.data();
    const size_t k = size_t(i) * uiW + size_t(j);
    // The stack on the pair before, and the single mismatch on the pair two
    // before: the only loops that can add less than dAheadLoop.
    if (Pairs(a[i - 1], b[j - 1])) {
        const int f = viCellFormed[k - uiW - 1];
        if (f >= 0) {
            Partial p = pdf[f].p;
            AddPair(p);
            Add(p, aepStack[a[i - 1]][a[i]][b[j - 1]][b[j]]);
            p.dG = p.dH - dChooseK * p.dS;
            Take(p, f);
        }
    } else if (Pairs(a[i - 2], b[j - 2])) {
        const int f = viCellFormed[k - 2 * uiW - 2];
        if (f >= 0) {
            Partial p = pdf[f].p;
            AddPair(p);
            LoopTerm(1, 1, a[i - 2], a[i - 1], b[j - 2], b[j - 1], a[i - 1], a[i], b[j - 1], b[j], p);
            p.dG = p.dH - dChooseK * p.dS;
            Take(p, f);
        }
    }
    // Every other loop, from the most stable pair formed on, as long as one
    // can still lower what the pair holds.
    for (const DimerOrder& doG : vdoByG) {
        if (doG.dG + dAheadLoop > dLimit) break;
        const int iP = doG.iI, iQ = doG.iJ;
        if (iP >= i || iQ >= j) continue;
        const int iL1 = i - iP - 1, iL2 = j - iQ - 1;
        if (iL1 + iL2 > kiMaxLoop || (iL1 == iL2 && iL1 <= 1)) continue;
        if (doG.dG + adLoopFloorAt[iL1 + iL2] > dLimit) continue;
        Partial p = pdf[doG.iFormed].p;
        AddPair(p);
        if (!LoopTerm(iL1, iL2, a[iP], a[iP + 1], b[iQ], b[iQ + 1], a[i - 1], a[i], b[j - 1], b[j], p)) continue;
        p.dG = p.dH - dChooseK * p.dS;
        Take(p, doG.iFormed);
    }
    return pCell;
}

// The alignment of AlignDimer with what cannot reach the result left out:
// it aligns only the pairs that the floors leave, in the same order, and of
// their predecessors only those that can lower what a pair holds
// (ContinuePair), so it finds the same structure with the same values.
// With bTopEnd the structures that pair the last base of a, as
// AlignDimerAs<eDimerTopEnd> finds them. dAbove (cal/mol, as the alignment
// compares) bounds the structures wanted: the result is exact where it lies
// at dAbove or below, and else some structure above dAbove, or none.
template <bool bTopEnd>
static EnergyStructure AlignDimerPruned(const uint8_t* pcA, int n1, const uint8_t* pcB, int n2, bool bSelf,
                                        double dAbove = kdInf)
{
    const uint8_t* a = Pad(pcA, n1, vuiPadA, vdbA);
    const uint8_t* b = Pad(pcB, n2, vuiPadB, vdbB);
    const Partial* ppEnd = &apDimerEnd[bSelf ? 1 : 0][0][0][0][0]; // [end code of one strand * 20 + of the other]
    int aiCount[4];
    IndexColumns(b, n2, aiCount);
    // The lowest closed structure found so far (at first the best helix)
    // bounds the result: a pair whose floors behind and ahead lie above it
    // cannot be part of the result and is not aligned.
    const double dInitG = kdInitH - dChooseK * kdInitS;
    double dBound = std::min(AheadFloors<bTopEnd>(a, n1, b, n2, ppEnd, aiCount), dAbove - dInitG);
    // No pair where a structure may close (with bTopEnd: none in the last row).
    if (dBound == kdInf) return EnergyStructure();
    const size_t uiCandidates = BehindFloors(a, n1, b, n2, ppEnd, aiCount, dBound);
    const size_t uiW = size_t(n2);
    const double* pdAhead = vdAhead.data();
    const DimerBase* pdbA = vdbA.data();
    const DimerBase* pdbB = vdbB.data();
    int* piCellFormed = viCellFormed.data();
    vdfFormed.clear();
    vdoByG.clear();
    Partial pBest{kdInf, 0, 0};
    for (size_t uiC = 0; uiC < uiCandidates; ++uiC) {
        const DimerCandidate& dc = vdcCandidate[uiC];
        if (dc.dFloor > dBound + kdPruneSlack) continue;
        const int i = dc.iI, j = dc.iJ;
        const size_t k = size_t(i) * uiW + size_t(j);
        // A pair that cannot come below the bound with its floor ahead is
        // dropped.
        const Partial pCell = ContinuePair(a, b, i, j, uiW, ppEnd[pdbB[j].iEndL * 20 + pdbA[i].iEndL],
                                           dBound + kdPruneSlack - pdAhead[k]);
        if (pCell.dG + pdAhead[k] > dBound + kdPruneSlack) continue;
        // Formed: into the list, and by its dG into the order.
        const int iFormed = int(vdfFormed.size());
        vdfFormed.push_back(DimerFormed{i, j, pCell});
        piCellFormed[k] = iFormed;
        const DimerOrder doNew{pCell.dG, i, j, iFormed};
        vdoByG.insert(std::upper_bound(vdoByG.begin(), vdoByG.end(), doNew,
                                       [](const DimerOrder& x, const DimerOrder& y) { return x.dG < y.dG; }),
                      doNew);
        // Its right end closes the structure; the closed structure of
        // lowest free energy (with the initiation) is the dimer, as in
        // AlignDimer.
        if constexpr (bTopEnd)
            if (i + 1 < n1) continue;
        const Partial& pEnd = ppEnd[pdbA[i].iEndR * 20 + pdbB[j].iEndR];
        Partial p = pCell;
        p.dH += pEnd.dH;
        p.dS += pEnd.dS;
        p.dG = p.dH + kdInitH - dChooseK * (p.dS + kdInitS);
        if ((p.dG < 0 || bEnergyNtthalValues) && p.dG < pBest.dG) pBest = p;
        if (p.dG - dInitG < dBound) dBound = p.dG - dInitG;
    }
    return DimerResult(pBest, bSelf);
}

// The dimer of a over b (b reversed) by the alignment that is fastest for
// their lengths: the pruned one, whose working arrays and floors grow with
// the product of the lengths, up to kuiPrunedCells pairs of positions; the
// literal one (the same structure, in a ring of rows: O(n1 n2) time with at
// most kiMaxLoop + 1 rows of predecessors per pair) above.
static EnergyStructure AlignDimerBest(const uint8_t* a, int n1, const uint8_t* b, int n2, bool bSelf)
{
    if (size_t(n1) * size_t(n2) > kuiPrunedCells) return AlignDimer(a, n1, b, n2, bSelf);
    return AlignDimerPruned<false>(a, n1, b, n2, bSelf);
}

// The dimer of a over b that pairs the last base of a, by the fastest
// alignment for their lengths as AlignDimerBest, with the bound dAbove of
// AlignDimerPruned (the literal alignment above kuiPrunedCells ignores it).
static EnergyStructure AlignDimerTopEnd(const uint8_t* a, int n1, const uint8_t* b, int n2, bool bSelf, double dAbove)
{
    if (size_t(n1) * size_t(n2) > kuiPrunedCells) return AlignDimerAs<eDimerTopEnd>(a, n1, b, n2, bSelf, nullptr);
    return AlignDimerPruned<true>(a, n1, b, n2, bSelf, dAbove);
}

// The hairpin loop closed by the pair i-j of s, its dG at dChooseK (the
// stated temperature by default, 37 C as ntthal compares the stems of a
// hairpin); kdInf where it does not form.
// With bEnergyNtthalValues a loop of four whose bonus has an entropy term
// takes that entropy as the tables installed with primer3 hold it, in
// thousandths (1610 for 1.61 cal/(K mol)): a structure of entropy above 0
// (above kdBarredS), which never forms (the strand outside the stems takes
// no stem whose entropy lies above 0), but which the pair closed around it
// by a bulge or single mismatch of positive enthalpy can still choose, and
// so form no other loop either (see NtthalStem): so ntthal chooses. Loops
// whose bonus is enthalpy alone form with it.
static Partial HairpinLoop(const uint8_t* s, int i, int j)
{
    const int iL = j - i - 1;
    Partial p{0, 0, 0};
    Add(p, kepLoop[2][iL]);
    if (iL == 3) {
        AddAt(p, s[i]);
        int iCode = 0;
        for (int k = i; k <= j; ++k) iCode = iCode * 4 + s[k];
        if (aiTri[iCode]) p.dH += kelbTriloop[aiTri[iCode] - 1].dH, p.dS += kelbTriloop[aiTri[iCode] - 1].dS;
    } else {
        Add(p, kepTermLoop[s[i]][s[i + 1]][s[j]][s[j - 1]]);
        if (iL == 4) {
            int iCode = 0;
            for (int k = i; k <= j; ++k) iCode = iCode * 4 + s[k];
            if (aiTetra[iCode]) {
                const EnergyLoopBonus& elb = kelbTetraloop[aiTetra[iCode] - 1];
                // Debian's tetraloop.ds holds the entropies a thousand times
                // too large: such a loop never forms (see above).
                p.dH += elb.dH, p.dS += (bEnergyNtthalValues ? 1000 : 1) * elb.dS;
            }
        }
    }
    p.dG = p.dH - dChooseK * p.dS;
    p.iPairs = 1;
    return p;
}

// The stem closed by the pair i-j of s as ntthal chooses it, from the ring
// vpCell of kiRingRows columns n high (the cell of i-j in column j). With
// bTrace the pair it continued is noted in viTraceFrom (as LowestStem
// notes it), for a drawing.
template <bool bTrace>
static Partial NtthalStem(const uint8_t* s, int n, int i, int j)
{
    // What the pair closes, as ntthal chooses it, at 37 C (dChooseK)
    // whatever the temperature: of the stack and
    // the internal loops the lowest free energy (pByG); against
    // that, of the bulges and single mismatches the highest H/S as
    // it stands (pByTm), so that a bulge whose A-T penalties make H
    // and S positive ranks first; last the hairpin loop closed by
    // the pair, where its free energy is lower.
    Partial pByG{kdInf, 0, 0}, pByTm{kdInf, 0, 0};
    [[maybe_unused]] int32_t iByG = -1, iByTm = -1;
    for (int iP = i + 1; iP < j && iP - i - 1 <= kiMaxLoop; ++iP)
        for (int iQ = j - 1; iQ > iP + kiMinHairpin && (iP - i - 1) + (j - iQ - 1) <= kiMaxLoop; --iQ) {
            const Partial& pIn = vpCell[size_t(iQ % kiRingRows) * size_t(n) + size_t(iP)];
            if (pIn.dG == kdInf) continue;
            const int iL1 = iP - i - 1, iL2 = j - iQ - 1;
            Partial p = pIn;
            p.iPairs += 1;
            if (iL1 == 0 && iL2 == 0) Add(p, aepStack[s[i]][s[iP]][s[j]][s[iQ]]);
            else if (!LoopTerm(iL1, iL2, s[i], s[i + 1], s[j], s[j - 1], s[iP - 1], s[iP], s[iQ + 1], s[iQ], p))
                continue;
            p.dG = p.dH - dChooseK * p.dS;
            const bool bByTm = (iL1 == 0) != (iL2 == 0) || (iL1 == 1 && iL2 == 1);
            // A stack or internal loop never continues a barred tetraloop
            // (HairpinLoop); a bulge or single mismatch may, ranked by its
            // H/S, where its A-T penalties make its enthalpy positive too.
            if (pIn.dS > kdBarredS && (!bByTm || p.dH <= 0)) continue;
            if (!bByTm) {
                if (p.dG < pByG.dG) {
                    pByG = p;
                    if constexpr (bTrace) iByG = iP * n + iQ;
                }
            } else if (pByTm.dG == kdInf || p.dH / p.dS > pByTm.dH / pByTm.dS) {
                pByTm = p;
                if constexpr (bTrace) iByTm = iP * n + iQ;
            }
        }
    Partial pCell = pByG;
    [[maybe_unused]] int32_t iFrom = iByG;
    if (pByTm.dG != kdInf && (pCell.dG == kdInf || pByTm.dH / pByTm.dS > pCell.dH / pCell.dS)) {
        pCell = pByTm;
        if constexpr (bTrace) iFrom = iByTm;
    }
    if (j - i - 1 <= kiMaxLoop) {
        const Partial pLoop = HairpinLoop(s, i, j);
        if (pLoop.dG < pCell.dG) {
            pCell = pLoop;
            if constexpr (bTrace) iFrom = -1;
        }
    }
    if constexpr (bTrace) viTraceFrom[size_t(i) * size_t(n) + size_t(j)] = iFrom;
    return pCell;
}

// The strand outside the hairpins up to base k (vpOuter[k + 1]), as ntthal
// arranges it: the prefix up to base k either stays as it was before k,
// or ends in a stem closed at k with nothing, a 5' dangling base, a 3'
// dangling base or a terminal mismatch beyond it (the mismatches next to
// loops, which hold also two bases that could pair, as beyond a pair that
// the choice of the stem gave up; each of these the highest H/S over the
// stem's start, after the prefix before it, and only where H and S are
// negative). The highest H/S of the five is taken where it leaves the free
// energy of the prefix below 0, even where the prefix as it was is more
// stable: so ntthal arranges it. With bTrace the stem chosen (iFirst * n +
// iLast) goes into viTraceStem[k] and the prefix before it into
// viTraceNext[k]; -1 where the prefix stays as it was before k.
template <bool bTrace>
static Partial NtthalOuter(const uint8_t* s, int n, int k)
{
    auto OuterRank = [](const Partial& p) { return p.dS == 0 ? 0.0 : p.dH / p.dS; };
    const Partial& pPrev = vpOuter[size_t(k)];
    Partial pChoice = pPrev;
    double dChoice = OuterRank(pPrev);
    bool bStem = false;
    if constexpr (bTrace) viTraceStem[size_t(k)] = -1;
    for (int iKind = 0; iKind < 4; ++iKind) {
        const bool b5 = iKind == 1 || iKind == 3, b3 = iKind == 2 || iKind == 3;
        const int iLast = k - b3;
        if (b3 && iLast < 0) continue;
        Partial pKind{kdInf, 0, 0};
        double dKind = -kdInf;
        [[maybe_unused]] int32_t iStem = -1, iBefore = 0;
        for (int i = 0; i + b5 + kiMinHairpin < iLast; ++i) {
            const int iFirst = i + b5;
            const Partial& pCell = vpCell[size_t(iLast % kiRingRows) * size_t(n) + size_t(iFirst)];
            if (pCell.dG == kdInf) continue;
            Partial p = vpOuter[size_t(i)];
            p.dH += pCell.dH, p.dS += pCell.dS;
            AddAt(p, s[iLast]);
            if (b5 && b3) Add(p, kepTermLoop[s[iLast]][s[k]][s[iFirst]][s[i]]);
            else if (b5) Add(p, kepDangle5[s[iLast]][s[iFirst]][s[i]]);
            else if (b3) Add(p, kepDangle3[s[iLast]][s[k]][s[iFirst]]);
            if (p.dH > 0 || p.dS > 0) continue;
            // The salt correction counts the pairs of the stem but one,
            // and one fewer where the stem ends at the 3' end of the strand.
            p.dSalt += dSaltS * (pCell.iPairs - 1 - (iLast + 1 == n));
            const double dRank = OuterRank(p);
            if (dRank > dKind) {
                pKind = p, dKind = dRank;
                if constexpr (bTrace) iStem = iFirst * n + iLast, iBefore = i;
            }
        }
        if (pKind.dG != kdInf && dKind > dChoice) {
            pChoice = pKind, dChoice = dKind, bStem = true;
            if constexpr (bTrace) viTraceStem[size_t(k)] = iStem, viTraceNext[size_t(k)] = iBefore;
        }
    }
    if (bStem && pChoice.dH - dTempK * pChoice.dS >= 0) {
        pChoice = pPrev;
        if constexpr (bTrace) viTraceStem[size_t(k)] = -1;
    }
    return pChoice;
}

// The working arrays of a hairpin of n bases, empty; with bTrace those of
// its trace too, and no pairs in *pvbp yet.
template <bool bTrace>
static void StartHairpin(int n, std::vector<EnergyBasePair>* pvbp)
{
    vpCell.assign(size_t(kiRingRows) * size_t(n), Partial{kdInf, 0, 0});
    vpOuter.assign(size_t(n) + 1, Partial{0, 0, 0});
    if constexpr (bTrace) {
        viTraceFrom.assign(size_t(n) * size_t(n), -1);
        viTraceStem.assign(size_t(n) + 1, -1);
        viTraceNext.assign(size_t(n) + 1, 0);
        pvbp->clear();
    }
}

// The hairpin of one strand s of n bases as ntthal (mode HAIRPIN) chooses
// it; with bTrace its stems go into *pvbp (along the strand, each stem
// outer pair first).
template <bool bTrace>
static EnergyStructure AlignHairpin(const uint8_t* s, int n, std::vector<EnergyBasePair>* pvbp = nullptr)
{
    // The cells column by column (a cell reads the kiMaxLoop + 1 columns
    // before its own), in a ring of kiRingRows columns, and the strand
    // outside the stems with them: O(n^2) time, kiRingRows columns of memory.
    StartHairpin<bTrace>(n, pvbp);
    for (int k = 0; k < n; ++k) {
        Partial* ppColumn = vpCell.data() + size_t(k % kiRingRows) * size_t(n);
        for (int i = 0; i < n; ++i) ppColumn[i] = Partial{kdInf, 0, 0};
        for (int i = k - kiMinHairpin - 1; i >= 0; --i)
            if (Pairs(s[i], s[k])) ppColumn[i] = NtthalStem<bTrace>(s, n, i, k);
        vpOuter[size_t(k) + 1] = NtthalOuter<bTrace>(s, n, k);
    }
    Partial pBest = vpOuter[size_t(n)];
    pBest.dG = pBest.dH - dTempK * pBest.dS;
    EnergyStructure es;
    if (pBest.dS == 0 || pBest.dG >= 0) return es;
    if constexpr (bTrace) {
        // The stems from the 3' end back, then in order along the strand.
        std::vector<std::vector<EnergyBasePair>> vvbpStems;
        for (int k = n - 1; k >= 0;) {
            if (viTraceStem[size_t(k)] < 0) {
                --k;
                continue;
            }
            vvbpStems.emplace_back();
            TraceStem(viTraceStem[size_t(k)], n, vvbpStems.back());
            k = viTraceNext[size_t(k)] - 1;
        }
        for (auto it = vvbpStems.rbegin(); it != vvbpStems.rend(); ++it)
            pvbp->insert(pvbp->end(), it->begin(), it->end());
    }
    pBest.dS += pBest.dSalt;
    pBest.dG = pBest.dH - dTempK * pBest.dS;
    es.bFound = true;
    es.dDeltaG = pBest.dG / 1000;
    es.dTm = pBest.dH / pBest.dS - kdKelvin;
    return es;
}

// The most stable stem closed by the pair i-j of s at the conditions: the
// hairpin loop it closes, or a stack, bulge or internal loop on a stem
// inside it (read from the ring vpCell of kiRingRows rows n wide); each
// pair after the first adds its salt term to the entropy. With bTrace the
// pair it continued is noted in viTraceFrom (the index iP * n + iQ, -1
// where the pair closes the hairpin loop), for a drawing.
template <bool bTrace>
static Partial LowestStem(const uint8_t* s, int n, int i, int j)
{
    Partial pCell{kdInf, 0, 0};
    [[maybe_unused]] int32_t iFrom = -1;
    if (j - i - 1 <= kiMaxLoop) pCell = HairpinLoop(s, i, j);
    for (int iP = i + 1; iP < j && iP - i - 1 <= kiMaxLoop; ++iP) {
        const Partial* ppRow = vpCell.data() + size_t(iP % kiRingRows) * size_t(n);
        for (int iQ = j - 1; iQ > iP + kiMinHairpin && (iP - i - 1) + (j - iQ - 1) <= kiMaxLoop; --iQ) {
            const Partial& pIn = ppRow[iQ];
            if (pIn.dG == kdInf) continue;
            const int iL1 = iP - i - 1, iL2 = j - iQ - 1;
            Partial p = pIn;
            p.iPairs += 1;
            p.dS += dSaltS;
            if (iL1 == 0 && iL2 == 0) Add(p, aepStack[s[i]][s[iP]][s[j]][s[iQ]]);
            else if (!LoopTerm(iL1, iL2, s[i], s[i + 1], s[j], s[j - 1], s[iP - 1], s[iP], s[iQ + 1], s[iQ], p))
                continue;
            p.dG = p.dH - dTempK * p.dS;
            if (p.dG < pCell.dG) {
                pCell = p;
                if constexpr (bTrace) iFrom = int32_t(iP * n + iQ);
            }
        }
    }
    if constexpr (bTrace) viTraceFrom[size_t(i) * size_t(n) + size_t(j)] = iFrom;
    return pCell;
}

// The strand from base x on (vpOuter[x]) with a stem of row iFirst of the
// ring closed at iLast, and nothing, a dangling base or a terminal mismatch
// beyond it (b5: base x before iFirst; b3: base iLast + 1), into pChoice
// where that is more stable. With bTrace the stem it chose is noted at x
// in viTraceStem and viTraceNext, for a drawing.
template <bool bTrace>
static void OuterStem(const uint8_t* s, int n, int x, bool b5, bool b3, Partial& pChoice)
{
    const int iFirst = x + b5;
    if (iFirst >= n) return;
    const Partial* ppRow = vpCell.data() + size_t(iFirst % kiRingRows) * size_t(n);
    for (int iLast = iFirst + kiMinHairpin + 1; iLast + b3 < n; ++iLast) {
        const Partial& pCell = ppRow[iLast];
        if (pCell.dG == kdInf) continue;
        Partial p = vpOuter[size_t(iLast + 1 + b3)];
        p.dH += pCell.dH, p.dS += pCell.dS;
        AddAt(p, s[iLast]);
        if (b5 && b3) Add(p, kepTermLoop[s[iLast]][s[iLast + 1]][s[iFirst]][s[x]]);
        else if (b5) Add(p, kepDangle5[s[iLast]][s[iFirst]][s[x]]);
        else if (b3) Add(p, kepDangle3[s[iLast]][s[iLast + 1]][s[iFirst]]);
        if (iLast + 1 == n) p.dS -= dSaltS;
        p.dG = p.dH - dTempK * p.dS;
        if (p.dG < pChoice.dG) {
            pChoice = p;
            if constexpr (bTrace) viTraceStem[size_t(x)] = iFirst * n + iLast, viTraceNext[size_t(x)] = iLast + 1 + b3;
        }
    }
}

// The most stable hairpin structure of s of n bases at the conditions (the
// published values): the stems of LowestStem side by side along the
// strand, each with its A-T penalty and nothing, a dangling base or a
// terminal mismatch beyond it, and its salt terms counted as ntthal counts
// them (one fewer for a stem at the 3' end of the strand); the lowest free
// energy over all of them, so that no hairpin of the model is more stable.
// The rows are filled from the 3' end on, each from the kiMaxLoop + 1 after
// it, and the strand beyond each base (vpOuter) with them: O(n^2) time,
// kiRingRows rows of memory.
// With bTrace its stems go into *pvbp (along the strand, each stem outer
// pair first).
template <bool bTrace>
static EnergyStructure LowestHairpin(const uint8_t* s, int n, std::vector<EnergyBasePair>* pvbp = nullptr)
{
    StartHairpin<bTrace>(n, pvbp);
    for (int i = n - 1; i >= 0; --i) {
        Partial* ppRow = vpCell.data() + size_t(i % kiRingRows) * size_t(n);
        for (int j = 0; j < n; ++j)
            ppRow[j] =
                j > i + kiMinHairpin && Pairs(s[i], s[j]) ? LowestStem<bTrace>(s, n, i, j) : Partial{kdInf, 0, 0};
        Partial pChoice = vpOuter[size_t(i) + 1];
        for (int iKind = 0; iKind < 4; ++iKind) OuterStem<bTrace>(s, n, i, iKind & 1, iKind & 2, pChoice);
        vpOuter[size_t(i)] = pChoice;
    }
    const Partial& pBest = vpOuter[0];
    EnergyStructure es;
    if (pBest.dS == 0 || pBest.dG >= 0) return es;
    if constexpr (bTrace)
        for (int x = 0; x < n;) {
            if (viTraceStem[size_t(x)] < 0) {
                ++x;
                continue;
            }
            TraceStem(viTraceStem[size_t(x)], n, *pvbp);
            x = viTraceNext[size_t(x)];
        }
    es.bFound = true;
    es.dDeltaG = pBest.dG / 1000;
    es.dTm = pBest.dH / pBest.dS - kdKelvin;
    return es;
}

EnergyStructure EnergyHairpin(std::string_view svStrand)
{
    Encode(svStrand, vuiTop, false);
    if (!bEnergyNtthalValues) return LowestHairpin<false>(vuiTop.data(), int(vuiTop.size()));
    return AlignHairpin<false>(vuiTop.data(), int(vuiTop.size()));
}

EnergyStructure EnergyDimer(std::string_view svA, std::string_view svB)
{
    // The same strands in either order give the same figure, to the last
    // digit: the alignment always takes them in one order.
    if (svB < svA) std::swap(svA, svB);
    Encode(svA, vuiTop, false);
    Encode(svB, vuiBottom, true);
    return AlignDimerBest(vuiTop.data(), int(vuiTop.size()), vuiBottom.data(), int(vuiBottom.size()),
                          svA == svB && SelfComplementary(svA));
}

// The lower of the two dimers that pair a 3' end (the last base of a over
// b, then of b over a: the strands as top forward and as bottom reversed,
// a in the order EnergyDimer takes it); a tie goes to the first. Exact
// where the result lies at dAboveKcal or below (kcal/mol; with
// bEnergyNtthalValues the bound is not used), else above it or none.
// A side whose floor is known to lie above dAboveKcal (bEndA, bEndB false)
// is not aligned.
static EnergyStructure Dimer3EndCoded(const std::vector<uint8_t>& vuiATop, const std::vector<uint8_t>& vuiARev,
                                      const std::vector<uint8_t>& vuiBTop, const std::vector<uint8_t>& vuiBRev,
                                      bool bSame, bool bSelf, double dAboveKcal, bool bEndA = true, bool bEndB = true)
{
    // By default the alignment compares the reported free energy itself.
    const double dAbove = bEnergyNtthalValues ? kdInf : dAboveKcal * 1000;
    const int n1 = int(vuiATop.size()), n2 = int(vuiBTop.size());
    const EnergyStructure esA =
        bEndA ? AlignDimerTopEnd(vuiATop.data(), n1, vuiBRev.data(), n2, bSelf, dAbove) : EnergyStructure();
    if (bSame) return esA;
    const EnergyStructure esB =
        bEndB ? AlignDimerTopEnd(vuiBTop.data(), n2, vuiARev.data(), n1, bSelf, dAbove) : EnergyStructure();
    if (!esA.bFound) return esB;
    return esB.bFound && esB.dDeltaG < esA.dDeltaG ? esB : esA;
}

// Per thread: the strands of EnergyDimer3EndBelow, forward and reversed.
static thread_local std::vector<uint8_t> vuiTop3, vuiRev3, vuiTopB3, vuiRevB3;

EnergyStructure EnergyDimer3EndBelow(std::string_view svA, std::string_view svB, double dAboveKcal)
{
    if (svB < svA) std::swap(svA, svB);
    Encode(svA, vuiTop3, false);
    Encode(svA, vuiRev3, true);
    Encode(svB, vuiTopB3, false);
    Encode(svB, vuiRevB3, true);
    return Dimer3EndCoded(vuiTop3, vuiRev3, vuiTopB3, vuiRevB3, svA == svB, svA == svB && SelfComplementary(svA),
                          dAboveKcal);
}

EnergyStructure EnergyDimer3End(std::string_view svA, std::string_view svB)
{
    return EnergyDimer3EndBelow(svA, svB, kdInf);
}

unsigned EnergyUsableCores()
{
    cpu_set_t cs;
    if (sched_getaffinity(0, sizeof cs, &cs) == 0 && CPU_COUNT(&cs) > 0) return unsigned(CPU_COUNT(&cs));
    return std::max(1u, std::thread::hardware_concurrency());
}

// Orders pairs most stable first, ties by the indexes.
static bool MoreStable(const EnergyPair& x, const EnergyPair& y)
{
    if (x.dDeltaG != y.dDeltaG) return x.dDeltaG < y.dDeltaG;
    if (x.uiA != y.uiA) return x.uiA < y.uiA;
    return x.uiB < y.uiB;
}

// What one thread finds over its rows of the pair triangle.
struct PairsPart {
    std::vector<double> vdWorst;       // lowest dG per strand over the pairs of this part
    std::vector<uint32_t> vuiPartner;  // its partner, lowest index on ties
    std::vector<EnergyPair> vepKeep;   // the most stable pairs of this part, a heap by MoreStable
    std::vector<double> vdWorst3;      // where asked: lowest dG of a dimer that pairs a 3' end, per strand
    std::vector<uint32_t> vuiPartner3; // its partner, lowest index on ties
};

// Notes the dimer of strands uiX and uiY (dG) at uiX in vdWorst and
// vuiPartner: a lower dG below 0, or the same with a partner of lower index.
static void Note(std::vector<double>& vdWorst, std::vector<uint32_t>& vuiPartner, uint32_t uiX, uint32_t uiY, double dG)
{
    if (dG < vdWorst[uiX] || (dG == vdWorst[uiX] && dG < 0 && uiY < vuiPartner[uiX]))
        vdWorst[uiX] = dG, vuiPartner[uiX] = uiY;
}

static void KeepPair(std::vector<EnergyPair>& vep, size_t uiKeep, const EnergyPair& ep)
{
    if (uiKeep == 0) return;
    if (vep.size() < uiKeep) {
        vep.push_back(ep);
        std::push_heap(vep.begin(), vep.end(), MoreStable);
    } else if (MoreStable(ep, vep.front())) {
        std::pop_heap(vep.begin(), vep.end(), MoreStable);
        vep.back() = ep;
        std::push_heap(vep.begin(), vep.end(), MoreStable);
    }
}

// Rows uiFirst, uiFirst + uiStep, ... of the triangle of pairs; with b3End
// also the dimers that pair a 3' end, from the seeds vdSeed3 and vuiSeed3.
static void PairsRows(const std::vector<std::string>& vsStrands, size_t uiFirst, size_t uiStep, size_t uiKeep,
                      bool b3End, const std::vector<double>& vdSeed3, const std::vector<uint32_t>& vuiSeed3,
                      PairsPart& pp)
{
    const size_t n = vsStrands.size();
    pp.vdWorst.assign(n, 0);
    pp.vuiPartner.resize(n);
    for (size_t i = 0; i < n; ++i) pp.vuiPartner[i] = uint32_t(i);
    pp.vepKeep.clear();
    pp.vdWorst3 = vdSeed3;
    pp.vuiPartner3 = vuiSeed3;
    // Each strand forward (as the top) and reversed (as the bottom): a pair
    // is aligned in the order EnergyDimer takes it.
    std::vector<std::vector<uint8_t>> vvuiTop(n), vvuiBottom(n);
    for (size_t j = 0; j < n; ++j) Encode(vsStrands[j], vvuiTop[j], false), Encode(vsStrands[j], vvuiBottom[j], true);
    for (size_t i = uiFirst; i < n && !ThreadPartsStop(); i += uiStep) {
        for (size_t j = i + 1; j < n; ++j) {
            const bool bSwap = vsStrands[j] < vsStrands[i];
            const size_t uiA = bSwap ? j : i, uiB = bSwap ? i : j;
            const std::vector<uint8_t>& vuiA = vvuiTop[uiA];
            const std::vector<uint8_t>& vuiB = vvuiBottom[uiB];
            // A floor under every dimer of the pair, computed once where asked
            // (with b3End in the same pass that of the 3' end of the top).
            const bool bFloor = vuiA.size() * vuiB.size() <= kuiPrunedCells;
            double dFloor = kdInf, dFloorA = -kdInf;
            const auto Floor = [&] {
                if (dFloor != kdInf) return dFloor;
                dFloor = std::min(0.0, DimerFloor<false>(vuiA.data(), int(vuiA.size()), vuiB.data(), int(vuiB.size()),
                                                         b3End ? &dFloorA : nullptr) /
                                           1000);
                dFloorA = std::min(0.0, dFloorA / 1000);
                return dFloor;
            };
            const bool bSelf = vsStrands[i] == vsStrands[j] && SelfComplementary(vsStrands[i]);
            // A pair whose floor lies above the worst partner of both its
            // strands and above the kept pairs cannot change the result.
            const bool bSkip = (uiKeep == 0 || pp.vepKeep.size() == uiKeep) && bFloor && Floor() > pp.vdWorst[i] &&
                               Floor() > pp.vdWorst[j] && (uiKeep == 0 || Floor() > pp.vepKeep.front().dDeltaG);
            double dG = 0;
            if (!bSkip) {
                dG = AlignDimerBest(vuiA.data(), int(vuiA.size()), vuiB.data(), int(vuiB.size()), bSelf).dDeltaG;
                Note(pp.vdWorst, pp.vuiPartner, uint32_t(i), uint32_t(j), dG);
                Note(pp.vdWorst, pp.vuiPartner, uint32_t(j), uint32_t(i), dG);
                KeepPair(pp.vepKeep, uiKeep, EnergyPair{uint32_t(i), uint32_t(j), dG});
            }
            if (!b3End) continue;
            // A structure that pairs a 3' end is a dimer of the pair: never
            // below its floor, nor below the floor of the chains through that
            // 3' end, nor (by default, where the dimer is the model's
            // minimum) below the dimer. A pair whose lower bound lies above
            // the 3' figures of both strands cannot change them (a 3' end
            // whose floor does: that end is not aligned), and its alignment
            // need not look above them.
            const double dAbove = std::max(pp.vdWorst3[i], pp.vdWorst3[j]);
            if (!bSkip && !bEnergyNtthalValues && std::min(0.0, dG) - 1e-9 > dAbove) continue;
            if (bFloor && Floor() > dAbove) continue;
            // The floor of the 3' end of the bottom takes a pass of its own.
            const bool bEndA = dFloorA <= dAbove;
            const bool bEndB =
                !bFloor ||
                std::min(0.0, DimerFloor<true>(vuiA.data(), int(vuiA.size()), vuiB.data(), int(vuiB.size())) / 1000) <=
                    dAbove;
            if (!bEndA && !bEndB) continue;
            const double dG3 = Dimer3EndCoded(vuiA, vvuiBottom[uiA], vvuiTop[uiB], vuiB, vsStrands[i] == vsStrands[j],
                                              bSelf, dAbove, bEndA, bEndB)
                                   .dDeltaG;
            Note(pp.vdWorst3, pp.vuiPartner3, uint32_t(i), uint32_t(j), dG3);
            Note(pp.vdWorst3, pp.vuiPartner3, uint32_t(j), uint32_t(i), dG3);
        }
    }
}

// Length of the 3' end whose complement the seeds of the 3'-end figures
// look for, and how many partners holding it each strand tries.
constexpr size_t kuiSeedEnd = 6;
constexpr size_t kuiSeedTries = 16;

// First figures for the 3'-end dimers of all pairs (vdWorst3, vuiPartner3,
// as Note keeps them), so that the pass over all pairs starts with bounds
// near the final ones: each strand with the first partners (by index) that
// hold the complement of its last kuiSeedEnd bases, where its 3' end can
// pair fully. Each figure is that of a real pair, computed exactly where it
// can matter, so the pass ends with the same figures; the same seeds for
// any number of threads.
static void Seed3End(const std::vector<std::string>& vsStrands, std::vector<double>& vdWorst3,
                     std::vector<uint32_t>& vuiPartner3)
{
    const size_t n = vsStrands.size();
    const auto Key = [](std::string_view sv) {
        uint32_t uiKey = 0;
        for (const char c : sv) uiKey = uiKey * 4 + uint32_t(Code(c));
        return uiKey;
    };
    // The strands that hold each piece of kuiSeedEnd bases, by index.
    std::vector<std::vector<uint32_t>> vvuiHolders(size_t(1) << (2 * kuiSeedEnd));
    for (size_t j = 0; j < n; ++j) {
        const std::string& s = vsStrands[j];
        for (size_t p = 0; p + kuiSeedEnd <= s.size(); ++p) {
            std::vector<uint32_t>& vui = vvuiHolders[Key(std::string_view(s).substr(p, kuiSeedEnd))];
            if (vui.empty() || vui.back() != j) vui.push_back(uint32_t(j));
        }
    }
    for (size_t i = 0; i < n; ++i) {
        const std::string& s = vsStrands[i];
        if (s.size() < kuiSeedEnd) continue;
        std::string sEnd(s.end() - std::ptrdiff_t(kuiSeedEnd), s.end());
        std::reverse(sEnd.begin(), sEnd.end());
        for (char& c : sEnd) c = "TGCA"[Code(c)];
        size_t uiTried = 0;
        for (const uint32_t j : vvuiHolders[Key(sEnd)]) {
            if (j == i) continue;
            if (++uiTried > kuiSeedTries) break;
            const double dG = EnergyDimer3EndBelow(s, vsStrands[j], std::max(vdWorst3[i], vdWorst3[j])).dDeltaG;
            Note(vdWorst3, vuiPartner3, uint32_t(i), j, dG);
            Note(vdWorst3, vuiPartner3, j, uint32_t(i), dG);
        }
    }
}

void EnergyAllPairs(const std::vector<std::string>& vsStrands, unsigned uiJobs, size_t uiKeep,
                    std::vector<double>& vdWorst, std::vector<uint32_t>& vuiPartner, std::vector<EnergyPair>& vepWorst,
                    std::vector<double>* pvdWorst3, std::vector<uint32_t>* pvuiPartner3)
{
    const size_t n = vsStrands.size();
    const bool b3End = pvdWorst3 != nullptr && pvuiPartner3 != nullptr;
    uiJobs = std::min(uiJobs, EnergyUsableCores());
    const size_t uiThreads = std::max<size_t>(1, std::min<size_t>(uiJobs, std::max<size_t>(n, 1)));
    std::vector<PairsPart> vpp(uiThreads);
    std::vector<double> vdSeed3(b3End ? n : 0, 0);
    std::vector<uint32_t> vuiSeed3(vdSeed3.size());
    for (size_t i = 0; i < vuiSeed3.size(); ++i) vuiSeed3[i] = uint32_t(i);
    if (b3End) Seed3End(vsStrands, vdSeed3, vuiSeed3);
    RunThreadParts(uint32_t(uiThreads), 0,
                   [&](uint32_t t) { PairsRows(vsStrands, t, uiThreads, uiKeep, b3End, vdSeed3, vuiSeed3, vpp[t]); });
    // Merge in a fixed order, so the result does not depend on the threads.
    PairsPart& ppAll = vpp[0];
    for (size_t t = 1; t < uiThreads; ++t) {
        for (size_t i = 0; i < n; ++i) {
            if (vpp[t].vdWorst[i] < 0)
                Note(ppAll.vdWorst, ppAll.vuiPartner, uint32_t(i), vpp[t].vuiPartner[i], vpp[t].vdWorst[i]);
            if (b3End && vpp[t].vdWorst3[i] < 0)
                Note(ppAll.vdWorst3, ppAll.vuiPartner3, uint32_t(i), vpp[t].vuiPartner3[i], vpp[t].vdWorst3[i]);
        }
        for (const EnergyPair& ep : vpp[t].vepKeep) KeepPair(ppAll.vepKeep, uiKeep, ep);
    }
    std::sort(ppAll.vepKeep.begin(), ppAll.vepKeep.end(), MoreStable);
    vdWorst = std::move(ppAll.vdWorst);
    vuiPartner = std::move(ppAll.vuiPartner);
    vepWorst = std::move(ppAll.vepKeep);
    if (b3End) *pvdWorst3 = std::move(ppAll.vdWorst3), *pvuiPartner3 = std::move(ppAll.vuiPartner3);
}

// The derived constants hold the default conditions from the start.
static const bool bEnergyReady = (ResetEnergy(), true);

EnergyStructure EnergyDimerExhaustive(std::string_view svA, std::string_view svB)
{
    if (svB < svA) std::swap(svA, svB);
    Encode(svA, vuiTop, false);
    Encode(svB, vuiBottom, true);
    return AlignDimer(vuiTop.data(), int(vuiTop.size()), vuiBottom.data(), int(vuiBottom.size()),
                      svA == svB && SelfComplementary(svA));
}

EnergyStructure EnergyDimer3EndExhaustive(std::string_view svA, std::string_view svB)
{
    if (svB < svA) std::swap(svA, svB);
    const bool bSelf = svA == svB && SelfComplementary(svA);
    auto TopEnd = [&](std::string_view svTop, std::string_view svBottom) {
        Encode(svTop, vuiTop, false);
        Encode(svBottom, vuiBottom, true);
        return AlignDimerAs<eDimerTopEnd>(vuiTop.data(), int(vuiTop.size()), vuiBottom.data(), int(vuiBottom.size()),
                                          bSelf, nullptr);
    };
    const EnergyStructure esA = TopEnd(svA, svB);
    if (svA == svB) return esA;
    const EnergyStructure esB = TopEnd(svB, svA);
    if (!esA.bFound) return esB;
    return esB.bFound && esB.dDeltaG < esA.dDeltaG ? esB : esA;
}

// ---- The pairs of the chosen structure, for drawing ----
//
// The same alignments as EnergyDimer and EnergyHairpin with, for every
// pair, the pair it continued: slower and larger than the figures alone,
// so used only where a structure is drawn.

// AlignDimer with the predecessor of every pair kept: the same choices in
// the same order, so the same structure and figures; vbp gets its pairs.
EnergyStructure EnergyDimerStructure(std::string_view svA, std::string_view svB, std::vector<EnergyBasePair>& vbp)
{
    vbp.clear();
    if (svA.size() * svB.size() > kuiDrawnCells) return EnergyStructure();
    // Aligned in the order EnergyDimer takes, then told in the caller's.
    const bool bSwap = svB < svA;
    const std::string_view svTop = bSwap ? svB : svA, svBottom = bSwap ? svA : svB;
    Encode(svTop, vuiTop, false);
    Encode(svBottom, vuiBottom, true);
    const int n2 = int(svBottom.size());
    const EnergyStructure es = AlignDimerAs<eDimerTraced>(vuiTop.data(), int(vuiTop.size()), vuiBottom.data(), n2,
                                                          svTop == svBottom && SelfComplementary(svTop), &vbp);
    // The bottom was aligned 3' to 5': position j is base n2 - 1 - j of it.
    for (EnergyBasePair& bp : vbp) {
        bp.iSecond = n2 - 1 - bp.iSecond;
        if (bSwap) std::swap(bp.iFirst, bp.iSecond);
    }
    if (bSwap) std::reverse(vbp.begin(), vbp.end());
    return es;
}

EnergyStructure EnergyHairpinStructure(std::string_view svStrand, std::vector<EnergyBasePair>& vbp)
{
    vbp.clear();
    if (svStrand.size() * svStrand.size() > kuiDrawnCells) return EnergyStructure();
    Encode(svStrand, vuiTop, false);
    if (!bEnergyNtthalValues) return LowestHairpin<true>(vuiTop.data(), int(vuiTop.size()), &vbp);
    return AlignHairpin<true>(vuiTop.data(), int(vuiTop.size()), &vbp);
}
