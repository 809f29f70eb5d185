// Every strand check, and the incremental form of each, against its plain
// version on arbitrary strands and settings, aborting on the first
// difference. The forbidden containers are
// changed between checks the way the engine changes them (entries appended,
// the working list restored from its master, dead ends added and cleared),
// so that any index kept beside them is exercised as in a run.
// Input: 9 bytes of settings, then sections split at byte 0xFF: the probe,
// then pools of entries split at 0xFE for vsForbTemp, setForbTemp, vsForb
// and the master vsForb0, and last a script of operations.
#include <cstdint>
#include <set>

#include "fuzz_support.h"
#include "literal_checks.h"
#include "modProbe.h"

// Mostly A, T, G and C; now and then a letter a strand should not hold.
static char Letter(uint8_t uiByte)
{
    static const char acBases[] = {'A', 'T', 'G', 'C'};
    static const char acOther[] = {'N', 'a', 'g', '\0', ' ', '\r', 'U', 'c'};
    return (uiByte & 0xC0) == 0xC0 && (uiByte & 0x38) == 0x38 ? acOther[uiByte & 7] : acBases[uiByte & 3];
}

static std::string Strand(const std::string& sBytes)
{
    std::string sStrand;
    for (char c : sBytes) sStrand += Letter(uint8_t(c));
    return sStrand;
}

// A length within and around the range validation allows; now and then
// one close to the largest value a setting can hold.
static uint32_t Length(uint8_t uiByte, uint32_t uiSpan)
{
    if (uiByte >= 252) return UINT32_MAX - (uiByte - 252);
    return uiByte % uiSpan;
}

static void DecodeSettings(const uint8_t* puiData)
{
    uiLength = Length(puiData[0], 48);
    uiCriton = 1 + puiData[1] % 15;
    uiStem = Length(puiData[2], 24);
    uiSelfCompl = Length(puiData[4], 40);
    uiGCmin = Length(puiData[5], 48);
    uiGCmax = Length(puiData[6], 48);
    uiSlidingLength = Length(puiData[7], 40);
    uiHairpinStartsequences = Length(puiData[8], 24);
    const uint8_t uiFlags = puiData[3];
    bHairpin = uiFlags & 1;
    bSelfCompl = uiFlags & 2;
    bGCCount = uiFlags & 4;
    bSliding = uiFlags & 8;
    bFraying = uiFlags & 16;
}

static std::string Describe(const std::string& sProbe)
{
    std::ostringstream oss;
    oss << "probe '" << sProbe << "' (" << sProbe.size() << ") L_s " << uiLength << " L_c " << uiCriton << " L_hp "
        << bHairpin << "/" << uiStem << " L_sc " << bSelfCompl << "/" << uiSelfCompl << " GC " << bGCCount << "/"
        << uiGCmin << ".." << uiGCmax << " L_sl " << bSliding << "/" << uiSlidingLength << " forbTemp "
        << vsForbTemp.size() << " deadEnds " << setForbTemp.size() << " forb " << vsForb.size();
    return oss.str();
}

// The plain rule over the current containers, whatever the set's ordering.
static bool LiteralForbidden(const std::string& sProbe)
{
    const std::set<std::string, std::less<>> setDeadEnds(setForbTemp.begin(), setForbTemp.end());
    return literal::ForbiddenInProbe(sProbe, vsForbTemp, setDeadEnds, vsForb);
}

// Answers of the plain checks for one probe.
struct PlainAnswers {
    bool bSelfCompAndStem, bSliding, bInSeqTest, bForbidden;
};

static PlainAnswers Plain(const std::string& sProbe)
{
    return {literal::SelfCompAndStem(sProbe), literal::Sliding(sProbe), literal::InSeqTest(sProbe),
            LiteralForbidden(sProbe)};
}

// The incremental forms, for a probe whose first uiFrom letters passed the
// same test, must give the full test's answer.
static void CheckFrom(const std::string& sProbe, size_t uiFrom, const PlainAnswers& full)
{
    const PlainAnswers head = Plain(sProbe.substr(0, uiFrom));
    const std::string sWhere = " from " + std::to_string(uiFrom) + ": ";
    if (!head.bSelfCompAndStem && SelfCompAndStemFrom(sProbe, uiFrom) != full.bSelfCompAndStem)
        FuzzFail("SelfCompAndStemFrom" + sWhere + Describe(sProbe));
    if (!head.bSliding && SlidingFrom(sProbe, uiFrom) != full.bSliding)
        FuzzFail("SlidingFrom" + sWhere + Describe(sProbe));
    if (head.bInSeqTest && InSeqTestFrom(sProbe, uiFrom) != full.bInSeqTest)
        FuzzFail("InSeqTestFrom" + sWhere + Describe(sProbe));
    if (!head.bForbidden && ForbiddenInProbeFrom(sProbe, uiFrom) != full.bForbidden)
        FuzzFail("ForbiddenInProbeFrom" + sWhere + Describe(sProbe));
}

// The letter-wise decision of strand assembly, for a prefix that passed:
// one candidate (the rest of the probe, when it fits a criton code), and
// the passing candidates of a vector of every criton of up to three
// letters, listed at once, against the plain answers for each.
static void CheckLetterWise(const std::string& sProbe, size_t uiFrom, const PlainAnswers& head,
                            const PlainAnswers& full)
{
    if (!ProbeUsable() || !head.bInSeqTest || head.bForbidden) return;
    if (sProbe.find_first_not_of("ATGC") != std::string::npos) return;
    const std::string sPrefix = sProbe.substr(0, uiFrom);
    ProbeBeginCall();
    ProbeSetPrefix(sPrefix);
    const std::string sWhere = " from " + std::to_string(uiFrom) + ": ";
    const size_t uiTail = sProbe.size() - uiFrom;
    if (uiTail >= 1 && uiTail <= uiCritonMax &&
        ProbeCandidate(CritonCode(sProbe.substr(uiFrom))) != (full.bInSeqTest && !full.bForbidden))
        FuzzFail("ProbeCandidate" + sWhere + Describe(sProbe));
    const uint32_t L = 1 + uiFrom % 3;
    std::vector<uint32_t> vuiVector;
    for (uint32_t k = 0; k < (1u << (2 * L)); ++k)
        vuiVector.push_back((1u << (2 * L)) | ((k * 37 + uiFrom) & ((1u << (2 * L)) - 1)));
    std::vector<size_t> vuiPlain, vuiFast;
    for (size_t i = 0; i < vuiVector.size(); ++i) {
        const std::string sCandidate = sPrefix + CritonText(vuiVector[i]);
        if (literal::InSeqTest(sCandidate) && !LiteralForbidden(sCandidate)) vuiPlain.push_back(i);
    }
    uiProbeScanFirst = uiFrom % 4;
    ProbePosition pos;
    for (size_t i; (i = ProbeNextPassing(vuiVector, 1, pos)) != SIZE_MAX;) vuiFast.push_back(i);
    if (vuiFast != vuiPlain) FuzzFail("ProbeNextPassing" + sWhere + Describe(sProbe));
}

static void CheckOne(const std::string& sProbe)
{
    const PlainAnswers full = Plain(sProbe);
    if (Comp(sProbe) != literal::Comp(sProbe)) FuzzFail("Comp: " + Describe(sProbe));
    if (GCcontent(sProbe) != literal::GCcontent(sProbe)) FuzzFail("GCcontent: " + Describe(sProbe));
    if (GCWindowTest(sProbe) != literal::GCWindowTest(sProbe)) FuzzFail("GCWindowTest: " + Describe(sProbe));
    if (SelfCompAndStem(sProbe) != full.bSelfCompAndStem) FuzzFail("SelfCompAndStem: " + Describe(sProbe));
    if (Sliding(sProbe) != full.bSliding) FuzzFail("Sliding: " + Describe(sProbe));
    if (InSeqTest(sProbe) != full.bInSeqTest) FuzzFail("InSeqTest: " + Describe(sProbe));
    if (ForbiddenInProbe(sProbe) != full.bForbidden) FuzzFail("ForbiddenInProbe: " + Describe(sProbe));
    // Strand assembly tests a probe from the length it had before its last
    // criton; the start, the middle and the end are checked as well.
    const size_t n = sProbe.size();
    const std::set<size_t> setFrom = {0, n / 2, n >= uiCriton ? n - uiCriton : 0, n ? n - 1 : 0, n};
    for (size_t uiFrom : setFrom) CheckFrom(sProbe, uiFrom, full);
    for (size_t uiFrom : setFrom) CheckLetterWise(sProbe, uiFrom, Plain(sProbe.substr(0, uiFrom)), full);
}

// The probe and its prefixes, as strand assembly tests partial strands: all
// of them for short probes, else those that end at a criton boundary.
static void CheckAll(const std::string& sProbe)
{
    for (size_t n = 0; n <= sProbe.size(); ++n)
        if (sProbe.size() <= 32 || n % uiCriton == 0 || n == sProbe.size()) CheckOne(sProbe.substr(0, n));
}

static std::vector<std::string> Pool(const std::vector<std::string>& vsSections, size_t uiIndex)
{
    std::vector<std::string> vsPool;
    if (vsSections.size() <= uiIndex) return vsPool;
    for (const std::string& sPart : FuzzSplit(vsSections[uiIndex], "\xFE")) vsPool.push_back(Strand(sPart));
    return vsPool;
}

// Next entry of a pool, round robin; empty pools give the empty entry.
static std::string Next(const std::vector<std::string>& vsPool, size_t& uiNext)
{
    if (vsPool.empty()) return std::string();
    return vsPool[uiNext++ % vsPool.size()];
}

static void RunScript(const std::string& sScript, std::string sProbe, const std::vector<std::string>& vsTemp,
                      const std::vector<std::string>& vsDead, const std::vector<std::string>& vsMore)
{
    size_t uiTemp = 0, uiDead = 0, uiMore = 0;
    for (char cOp : sScript) {
        const uint8_t uiOp = uint8_t(cOp);
        switch (uiOp % 7) {
        case 0: CheckAll(sProbe); break;
        case 1: vsForb.push_back(Next(vsMore, uiMore)); break;
        case 2: setForbTemp.insert(sProbe.substr(0, uiOp / 7 % (sProbe.size() + 1))); break;
        case 3: setForbTemp.insert(Next(vsDead, uiDead)); break;
        case 4: setForbTemp.clear(); break;
        case 5: vsForb = vsForb0; break;
        case 6: vsForbTemp.push_back(Next(vsTemp, uiTemp)); break;
        }
    }
    CheckAll(sProbe);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puiData, size_t uiSize)
{
    if (uiSize < 9) return 0;
    FuzzResetAll();
    DecodeSettings(puiData);
    const std::string sRest(reinterpret_cast<const char*>(puiData) + 9, uiSize - 9);
    const std::vector<std::string> vsSections = FuzzSplit(sRest, "\xFF");
    const std::string sProbe = Strand(vsSections[0]);
    if (sProbe.size() > 80) return 0;
    const std::vector<std::string> vsTemp = Pool(vsSections, 1);
    const std::vector<std::string> vsDead = Pool(vsSections, 2);
    const std::vector<std::string> vsMore = Pool(vsSections, 3);
    vsForbTemp = vsTemp;
    setForbTemp.insert(vsDead.begin(), vsDead.end());
    // As in a run, the working list is the master followed by what was
    // appended since it was restored.
    vsForb0 = Pool(vsSections, 4);
    vsForb = vsForb0;
    vsForb.insert(vsForb.end(), vsMore.begin(), vsMore.end());
    CheckAll(sProbe);
    RunScript(vsSections.size() > 5 ? vsSections[5] : std::string(), sProbe, vsTemp, vsDead, vsMore);
    return 0;
}
