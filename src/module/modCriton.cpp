#include "modCriton.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modOptions.h"
#include "modProgress.h"
#include "modSeqFiles.h"
#include "modShared.h"

// Most words of bits (64 critons each) one thread of the enumeration takes
// at a time. A block is whole words, so that no two threads write the same
// word; a short range is cut finer, so that every thread gets a share.
static const uint64_t uiBlockWordsMax = 256;

// Least words of bits per thread when the enumeration picks its own number
// of threads: a short range is not worth a thread.
static const uint64_t uiThreadWordsMin = 64;

// Stack of an enumeration thread: it holds one criton text and the calls of
// the criton test.
static const size_t uiThreadStackBytes = size_t(256) << 10;

// Memory of the program beside the criton library (code, C library,
// buffers, sequence lists of ordinary size), for the memory estimate.
static const uint64_t uiProgramBytes = uint64_t(8) << 20;

CritonSet csFirstCr0;
CritonSet csBasisCr0;
CritonSet csLastCr0;
uint32_t uiCritonThreads;
std::string sCgroupRoot;
std::string sProcCgroup;
uint32_t uiLastInOrderLength = 11;
static uint32_t uiEnumerationPass; // pass of BasisSeq under way (1 or 2), for the status line
// The cgroup paths get their values from ResetCriton at program start too.
static const bool bCritonInitialised = (ResetCriton(), true);

void ResetCriton()
{
    (void)bCritonInitialised;
    CritonSetClear(csFirstCr0);
    CritonSetClear(csBasisCr0);
    CritonSetClear(csLastCr0);
    uiCritonThreads = 0;
    sCgroupRoot = "/sys/fs/cgroup";
    sProcCgroup = "/proc/self/cgroup";
    uiLastInOrderLength = 11;
    uiEnumerationPass = 1;
}

// ------------------------------------------------------------ criton sets

// Number of digit values (4^L) of a set of critons of L letters.
static uint64_t SpanOf(uint32_t uiLen)
{
    return uint64_t(1) << (2 * uiLen);
}

// Gives an empty set the storage of critons of uiLen letters.
static void CritonSetShape(CritonSet& cs, uint32_t uiLen)
{
    cs.uiLength = uiLen;
    cs.vuiBits.assign(size_t((SpanOf(uiLen) + 63) / 64), 0);
    cs.uiSize = 0;
}

void CritonSetClear(CritonSet& cs)
{
    cs.uiLength = 0;
    std::vector<uint64_t>().swap(cs.vuiBits);
    cs.uiSize = 0;
}

// Digits of uiCode within the set (the code without its leading 1), or
// SIZE_MAX when the code has another length.
static size_t DigitsIn(const CritonSet& cs, uint32_t uiCode)
{
    if (cs.vuiBits.empty() || CritonLength(uiCode) != cs.uiLength) return SIZE_MAX;
    return size_t(uiCode - SpanOf(cs.uiLength));
}

void CritonSetAdd(CritonSet& cs, uint32_t uiCode)
{
    if (cs.vuiBits.empty() && uiCode != 0) CritonSetShape(cs, CritonLength(uiCode));
    const size_t d = DigitsIn(cs, uiCode);
    if (d == SIZE_MAX) return;
    const uint64_t uiBit = uint64_t(1) << (d & 63);
    if ((cs.vuiBits[d >> 6] & uiBit) == 0) ++cs.uiSize;
    cs.vuiBits[d >> 6] |= uiBit;
}

void CritonSetRemove(CritonSet& cs, uint32_t uiCode)
{
    const size_t d = DigitsIn(cs, uiCode);
    if (d == SIZE_MAX) return;
    const uint64_t uiBit = uint64_t(1) << (d & 63);
    if ((cs.vuiBits[d >> 6] & uiBit) != 0) --cs.uiSize;
    cs.vuiBits[d >> 6] &= ~uiBit;
}

bool CritonSetHolds(const CritonSet& cs, uint32_t uiCode)
{
    const size_t d = DigitsIn(cs, uiCode);
    return d != SIZE_MAX && ((cs.vuiBits[d >> 6] >> (d & 63)) & 1) != 0;
}

uint32_t CritonSetNext(const CritonSet& cs, size_t uiFrom)
{
    const uint64_t uiSpan = SpanOf(cs.uiLength);
    if (cs.vuiBits.empty() || uiFrom >= uiSpan) return 0;
    size_t w = uiFrom >> 6;
    uint64_t uiWord = cs.vuiBits[w] & (~uint64_t(0) << (uiFrom & 63));
    while (uiWord == 0) {
        if (++w == cs.vuiBits.size()) return 0;
        uiWord = cs.vuiBits[w];
    }
    return uint32_t(uiSpan + w * 64 + size_t(std::countr_zero(uiWord)));
}

void CritonSetAppendTo(const CritonSet& cs, std::vector<uint32_t>& vuiCodes)
{
    const uint32_t uiSpan = uint32_t(SpanOf(cs.uiLength));
    for (size_t w = 0; w < cs.vuiBits.size(); ++w) {
        for (uint64_t uiWord = cs.vuiBits[w]; uiWord != 0; uiWord &= uiWord - 1)
            vuiCodes.push_back(uiSpan + uint32_t(w * 64) + uint32_t(std::countr_zero(uiWord)));
    }
}

std::vector<uint32_t> CritonSetCodes(const CritonSet& cs)
{
    std::vector<uint32_t> vuiCodes;
    vuiCodes.reserve(cs.uiSize);
    CritonSetAppendTo(cs, vuiCodes);
    return vuiCodes;
}

// Cores this process may run on (its CPU affinity), at least 1.
static uint32_t UsableCores()
{
    cpu_set_t setCpus;
    CPU_ZERO(&setCpus);
    if (sched_getaffinity(0, sizeof setCpus, &setCpus) == 0) {
        const int iCount = CPU_COUNT(&setCpus);
        if (iCount > 0) return uint32_t(iCount);
    }
    const unsigned uiHardware = std::thread::hardware_concurrency();
    return uiHardware > 0 ? uiHardware : 1;
}

// ------------------------------------------------------------ enumeration

void SwitchFour(uint32_t n)
{
    if (n < 1 || n > uiCritonMax) return;
    li_min = int32_t(1) << (2 * n);
    li_max = 2 * li_min - 1;
}

char int2base(int iDigit)
{
    return iDigit >= 0 && iDigit < 4 ? acCritonLetter[iDigit] : ' ';
}

uint32_t CritonLength(uint32_t uiCode)
{
    return uiCode == 0 ? 0 : (std::bit_width(uiCode) - 1) / 2;
}

void AppendCriton(std::string& sText, uint32_t uiCode)
{
    // Base-4 digits from the least significant: the first letter changes
    // fastest; the leading 1 only marks the length and is not emitted.
    for (uint32_t uiRest = uiCode; (uiRest >> 2) != 0; uiRest >>= 2) sText += int2base(int(uiRest % 4));
}

std::string CritonText(uint32_t uiCode)
{
    std::string sText;
    AppendCriton(sText, uiCode);
    return sText;
}

uint32_t CritonCode(std::string_view sText)
{
    uint32_t uiCode = uint32_t(1) << (2 * sText.size());
    for (size_t t = 0; t < sText.size(); ++t) {
        // A byte other than A, T, G, C counts as A (digit 0).
        const int iDigit = CritonDigit(sText[t]);
        const uint32_t uiDigit = iDigit < 0 ? 0 : uint32_t(iDigit);
        uiCode |= uiDigit << (2 * t);
    }
    return uiCode;
}

// 2-bit codes (criton order, first letter lowest) of the windows of L
// letters of a text of A, T, G, C: auiFwd[i] of s[i, i+L), auiRev[i] of its
// reverse complement. A window of no letters has code 0 both ways.
static void CritonWindows(std::string_view s, size_t L, uint64_t* auiFwd, uint64_t* auiRev)
{
    for (size_t i = 0; i + L <= s.size(); ++i) {
        uint64_t uiFwd = 0;
        uint64_t uiRev = 0;
        for (size_t t = 0; t < L; ++t) {
            const uint64_t uiDigit = uint64_t(CritonDigit(s[i + t]) & 3);
            uiFwd |= uiDigit << (2 * t);
            uiRev |= (uiDigit ^ 1) << (2 * (L - 1 - t));
        }
        auiFwd[i] = uiFwd;
        auiRev[i] = uiRev;
    }
}

// SelfCompAndStem of a criton (at most uiCritonMax letters of A, T, G, C)
// with codes on the stack: the same windows, compared as codes.
static bool CritonStructureFails(std::string_view s)
{
    const size_t n = s.size();
    uint64_t auiFwd[uiCritonMax + 1];
    uint64_t auiRev[uiCritonMax + 1];
    if (bSelfCompl && uiSelfCompl <= n) {
        // s[i, i+h) against the reverse complement of s[i+h, i+2h).
        const size_t h = uiSelfCompl / 2;
        CritonWindows(s, h, auiFwd, auiRev);
        for (size_t i = 0; i + uiSelfCompl <= n; ++i)
            if (auiFwd[i] == auiRev[i + h]) return true;
    }
    if (bHairpin && 2 * uint64_t(uiStem) <= n) {
        // The reverse complement of the arm s[j, j+L) wholly in front of it.
        const size_t L = uiStem;
        CritonWindows(s, L, auiFwd, auiRev);
        for (size_t j = 1; j + L <= n; ++j)
            for (size_t q = 0; q + L <= j; ++q)
                if (auiFwd[q] == auiRev[j]) return true;
    }
    return false;
}

bool CritonRejectedAlone(std::string_view sCriton)
{
    if (IndexFindIn(idxForb0, sCriton, 0, uiCriton)) return true;
    return CritonStructureFails(sCriton);
}

// The forbidden and structure tests of a criton: entries of vsForb0 longer
// than L_c are passed over, as no criton can contain them.
static bool CritonRejected(std::string_view sCriton)
{
    if (IndexFindIn(idxForb0, sCriton, 0, uiCriton)) return true;
    return SelfCompAndStem(sCriton);
}

// Which master vectors a criton that passed belongs to, from its digits d
// (the code without its leading 1; G and C are the digits 2 and 3): first
// pass into the first and basis vectors, second pass into the last vector.
// A strand of one criton takes it from the last vector alone, so under GC
// ends that criton must also begin with G or C: both ends of the strand
// are its ends.
static bool InFirst(uint64_t d, bool bLastPass)
{
    return !bLastPass && bFraying && (d & 2) != 0;
}

static bool InBasisOrLast(uint64_t d, uint32_t uiLen, bool bLastPass)
{
    if (!bLastPass || !bFraying) return true;
    const bool bLastGC = uiLen != 0 && ((d >> (2 * (uiLen - 1))) & 2) != 0;
    return bLastGC && (uiQuantCriton != 1 || (d & 2) != 0);
}

void crit_check(const std::string& sCriton, bool bLastPass)
{
    IndexSync(idxForb0, vsForb0);
    if (CritonRejected(sCriton)) return;
    const uint32_t uiLen = uint32_t(sCriton.size());
    const uint32_t uiCode = CritonCode(sCriton);
    const uint64_t d = uiCode - SpanOf(uiLen);
    if (InFirst(d, bLastPass)) CritonSetAdd(csFirstCr0, uiCode);
    if (InBasisOrLast(d, uiLen, bLastPass)) CritonSetAdd(bLastPass ? csLastCr0 : csBasisCr0, uiCode);
}

// True when no test can reject a criton of uiLen letters, so that a pass
// may skip the tests for every criton.
static bool NothingToTest(uint32_t uiLen)
{
    const size_t uiLongest = std::min<size_t>(uiCriton, uiLen);
    const bool bForbidden =
        idxForb0.bHasEmpty || (!idxForb0.mapSlots.empty() && idxForb0.mapSlots.begin()->first <= uiLongest);
    const bool bSelf = bSelfCompl && uiSelfCompl <= uiLen;
    const bool bStem = bHairpin && 2 * uint64_t(uiStem) <= uiLen;
    return !bForbidden && !bSelf && !bStem;
}

// One pass of the enumeration, shared by its threads.
struct EnumerationPass {
    uint32_t uiLen;                       // letters of the critons
    uint64_t uiFirst, uiLast;             // digits of the range, inclusive
    bool bLastPass;                       // second pass: fills the last vector
    bool bSkipTests;                      // no test can reject a criton of this length
    CritonSet* pcsTarget;                 // basis or last vector
    CritonSet* pcsFirst;                  // first vector (first pass under GC ends), else null
    uint64_t uiBlockWords;                // words of bits per block
    uint64_t uiBlocks;                    // blocks of the range
    std::atomic<uint64_t> uiNextBlock{0}; // next block to take
    std::atomic<uint64_t> uiDone{0};      // digits of the blocks finished
};

// Tests the critons of one word (digits w*64 .. w*64+63 within the range)
// and ORs the bits of those that pass into the target words.
static void EnumerateWord(EnumerationPass& ep, uint64_t w)
{
    const uint64_t uiFrom = std::max(ep.uiFirst, w * 64);
    const uint64_t uiTo = std::min(ep.uiLast, w * 64 + 63);
    uint64_t uiTarget = 0;
    uint64_t uiFirstBits = 0;
    char acText[uiCritonMax];
    for (uint64_t d = uiFrom; d <= uiTo; ++d) {
        if (!ep.bSkipTests) {
            for (uint32_t t = 0; t < ep.uiLen; ++t) acText[t] = acCritonLetter[(d >> (2 * t)) & 3];
            if (CritonRejectedAlone(std::string_view(acText, ep.uiLen))) continue;
        }
        const uint64_t uiBit = uint64_t(1) << (d & 63);
        if (InBasisOrLast(d, ep.uiLen, ep.bLastPass)) uiTarget |= uiBit;
        if (InFirst(d, ep.bLastPass)) uiFirstBits |= uiBit;
    }
    ep.pcsTarget->vuiBits[w] |= uiTarget;
    if (ep.pcsFirst != nullptr) ep.pcsFirst->vuiBits[w] |= uiFirstBits;
}

// Takes blocks until none is left or a signal is noted. bMain: the
// calling thread, which also draws the status line.
static void EnumerateBlocks(EnumerationPass& ep, bool bMain)
{
    for (;;) {
        if (iInterruptSignal != 0 || ThreadPartsStop()) return;
        const uint64_t b = ep.uiNextBlock.fetch_add(1);
        if (b >= ep.uiBlocks) return;
        const uint64_t uiWordFirst = ep.uiFirst / 64 + b * ep.uiBlockWords;
        const uint64_t uiWordLast = std::min(ep.uiLast / 64, uiWordFirst + ep.uiBlockWords - 1);
        for (uint64_t w = uiWordFirst; w <= uiWordLast; ++w) EnumerateWord(ep, w);
        const uint64_t uiDigits = (uiWordLast - uiWordFirst + 1) * 64;
        const uint64_t uiDone = ep.uiDone.fetch_add(uiDigits) + uiDigits;
        if (bMain)
            ProgressEnumeration(uiEnumerationPass, ep.uiLen, std::min(uiDone, ep.uiLast - ep.uiFirst + 1),
                                ep.uiLast - ep.uiFirst + 1);
    }
}

// Runs the pass on uiCritonThreads threads, the calling thread among them;
// when 0, on every usable core, with at least uiThreadWordsMin words each.
// The threads get small stacks, so that under an address-space limit they
// take little of it; one that cannot be started leaves its share to the
// others.
static void EnumerateParallel(EnumerationPass& ep)
{
    const uint64_t uiWords = ep.uiLast / 64 - ep.uiFirst / 64 + 1;
    const uint64_t uiWanted =
        uiCritonThreads != 0 ? uiCritonThreads : std::clamp<uint64_t>(uiWords / uiThreadWordsMin, 1, UsableCores());
    ep.uiBlockWords = std::clamp<uint64_t>(uiWords / (16 * uiWanted), 1, uiBlockWordsMax);
    ep.uiBlocks = (uiWords + ep.uiBlockWords - 1) / ep.uiBlockWords;
    const uint64_t uiThreads = std::max<uint64_t>(1, std::min(uiWanted, ep.uiBlocks));
    RunThreadParts(uint32_t(uiThreads), uiThreadStackBytes, [&](uint32_t t) { EnumerateBlocks(ep, t == 0); });
    CheckInterrupt();
}

// Counts the critons of a set after its bits were written directly.
static void CritonSetRecount(CritonSet& cs)
{
    cs.uiSize = 0;
    for (uint64_t uiWord : cs.vuiBits) cs.uiSize += size_t(std::popcount(uiWord));
}

void four(long liFirst, long liLast, bool bLastPass)
{
    IndexSync(idxForb0, vsForb0);
    if (liFirst <= liLast) {
        const uint32_t uiLen = CritonLength(uint32_t(liFirst));
        EnumerationPass ep;
        ep.uiLen = uiLen;
        ep.uiFirst = uint64_t(liFirst) - SpanOf(uiLen);
        ep.uiLast = std::min<uint64_t>(uint64_t(liLast), 2 * SpanOf(uiLen) - 1) - SpanOf(uiLen);
        ep.bLastPass = bLastPass;
        ep.bSkipTests = NothingToTest(uiLen);
        ep.pcsTarget = bLastPass ? &csLastCr0 : &csBasisCr0;
        ep.pcsFirst = !bLastPass && bFraying ? &csFirstCr0 : nullptr;
        if (ep.pcsTarget->vuiBits.empty() || ep.pcsTarget->uiLength != uiLen) CritonSetShape(*ep.pcsTarget, uiLen);
        if (ep.pcsFirst != nullptr && (ep.pcsFirst->vuiBits.empty() || ep.pcsFirst->uiLength != uiLen))
            CritonSetShape(*ep.pcsFirst, uiLen);
        ProgressQuiet();
        EnumerateParallel(ep);
        CritonSetRecount(*ep.pcsTarget);
        if (ep.pcsFirst != nullptr) CritonSetRecount(*ep.pcsFirst);
    }
    ProgressQuiet();
    if (!bLastPass) {
        if (bFraying) std::cout << csFirstCr0.uiSize << " sequences stored in First-Vector" << std::endl;
        std::cout << csBasisCr0.uiSize << " sequences stored in Basis-Vector" << std::endl;
    } else {
        std::cout << csLastCr0.uiSize << " sequences stored in Last-Vector" << std::endl;
    }
}

void BasisSeq()
{
    uiEnumerationPass = 1;
    four(li_min, li_max, false);
    SwitchFour(uiShortEndNumber);
    uiEnumerationPass = 2;
    four(li_min, li_max, bShortEnd);
    uiEnumerationPass = 1;
}

// ------------------------------------------------------------ memory

// Bytes of a bit per criton of uiLen letters.
static uint64_t SetBytes(uint32_t uiLen)
{
    return std::max<uint64_t>(8, SpanOf(uiLen) / 8);
}

uint64_t LibraryMemoryNeed()
{
    const uint64_t uiCodeBytes = sizeof(uint32_t);
    const uint64_t uiFull = SpanOf(uiCriton);
    const uint64_t uiEnd = SpanOf(uiShortEndNumber);
    // Masters: a bit per criton each.
    uint64_t uiNeed = SetBytes(uiCriton) + SetBytes(uiShortEndNumber);
    if (bFraying) uiNeed += SetBytes(uiCriton);
    // Working vectors at most every criton each; the first vector holds at
    // most the half that begins with G or C. The last vector of long
    // critons stays a bit set until a restart shuffles it, which checks its
    // memory itself; --balanced-ends shuffles it before every strand.
    uiNeed += uiCodeBytes * uiFull;
    if (bFraying) uiNeed += uiCodeBytes * (uiFull / 2);
    const bool bLastInSet = uiShortEndNumber >= uiLastInOrderLength && !bOptBalancedEnds;
    uiNeed += bLastInSet ? SetBytes(uiShortEndNumber) : uiCodeBytes * uiEnd;
    // The probe's position maps of the three vectors, for short critons.
    if (uiCriton <= uiProbeListMaxLength) uiNeed += 3 * uiCodeBytes * uiFull + 3 * SetBytes(uiCriton);
    // The bitset of the forbidden index over the windows of accepted strands.
    if (uiCriton <= uiMaxBitsetLength) uiNeed += SetBytes(uiCriton);
    return uiNeed + uiProgramBytes;
}

// The number in a cgroup file, or UINT64_MAX when the file is missing or
// holds "max" (no limit).
static uint64_t CgroupNumber(const std::string& sPath)
{
    std::ifstream ifs(sPath);
    std::string sValue;
    if (!(ifs >> sValue) || sValue.find_first_not_of("0123456789") != std::string::npos) return UINT64_MAX;
    return std::strtoull(sValue.c_str(), nullptr, 10);
}

// Page cache that the kernel drops before it kills: the inactive file
// pages of memory.stat (v1 counts the subtree as total_inactive_file).
static uint64_t CgroupReclaimable(const std::string& sDir, const char* pcKey)
{
    std::ifstream ifs(sDir + "/memory.stat");
    std::string sKey;
    uint64_t uiValue = 0;
    while (ifs >> sKey >> uiValue)
        if (sKey == pcKey) return uiValue;
    return 0;
}

// Least room left over the cgroup sPath and its ancestors below sMount:
// limit minus usage (less reclaimable page cache) at every level that has
// a limit. Levels that are not visible in this mount are passed over.
static uint64_t CgroupChainLeft(const std::string& sMount, std::string sPath, const char* pcLimit, const char* pcUsage,
                                const char* pcReclaim)
{
    uint64_t uiLeft = UINT64_MAX;
    for (;;) {
        const std::string sDir = sMount + (sPath == "/" ? "" : sPath);
        const uint64_t uiLimit = CgroupNumber(sDir + "/" + pcLimit);
        uint64_t uiUsage = CgroupNumber(sDir + "/" + pcUsage);
        if (uiLimit != UINT64_MAX) {
            if (uiUsage == UINT64_MAX) uiUsage = 0;
            uiUsage -= std::min(uiUsage, CgroupReclaimable(sDir, pcReclaim));
            uiLeft = std::min(uiLeft, uiLimit > uiUsage ? uiLimit - uiUsage : 0);
        }
        const size_t uiSlash = sPath.rfind('/');
        if (sPath.empty() || sPath == "/" || uiSlash == std::string::npos) return uiLeft;
        sPath = uiSlash == 0 ? "/" : sPath.substr(0, uiSlash);
    }
}

uint64_t CgroupMemoryLeft()
{
    uint64_t uiLeft = UINT64_MAX;
    std::ifstream ifs(sProcCgroup);
    std::string sLine;
    // Each line is "id:controllers:path": the v2 line has id 0 and no
    // controllers; a v1 line names the memory controller in its list.
    while (std::getline(ifs, sLine)) {
        const size_t uiFirst = sLine.find(':');
        const size_t uiSecond = uiFirst == std::string::npos ? uiFirst : sLine.find(':', uiFirst + 1);
        if (uiSecond == std::string::npos) continue;
        const std::string sControllers = sLine.substr(uiFirst + 1, uiSecond - uiFirst - 1);
        const std::string sPath = sLine.substr(uiSecond + 1);
        if (sControllers.empty()) {
            for (const char* pcMount : {"", "/unified"})
                uiLeft = std::min(uiLeft, CgroupChainLeft(sCgroupRoot + pcMount, sPath, "memory.max", "memory.current",
                                                          "inactive_file"));
        } else if (("," + sControllers + ",").find(",memory,") != std::string::npos) {
            uiLeft = std::min(uiLeft, CgroupChainLeft(sCgroupRoot + "/" + sControllers, sPath, "memory.limit_in_bytes",
                                                      "memory.usage_in_bytes", "total_inactive_file"));
        }
    }
    return uiLeft;
}

uint64_t MemoryAvailable()
{
    uint64_t uiAvailable = UINT64_MAX;
    std::ifstream ifsMeminfo("/proc/meminfo");
    std::string sKey;
    uint64_t uiValue = 0;
    std::string sUnit;
    while (ifsMeminfo >> sKey >> uiValue >> sUnit) {
        if (sKey == "MemAvailable:") {
            uiAvailable = uiValue * 1024;
            break;
        }
    }
    if (uiAvailable == UINT64_MAX) {
        long liPages = sysconf(_SC_AVPHYS_PAGES);
        long liPageSize = sysconf(_SC_PAGESIZE);
        if (liPages > 0 && liPageSize > 0) uiAvailable = uint64_t(liPages) * uint64_t(liPageSize);
    }
    struct rlimit rlAddress;
    if (getrlimit(RLIMIT_AS, &rlAddress) == 0 && rlAddress.rlim_cur != RLIM_INFINITY) {
        uiAvailable = std::min<uint64_t>(uiAvailable, rlAddress.rlim_cur);
    }
    // A container, a batch job or a systemd unit caps the memory of its
    // cgroup; beyond that the kernel kills the process without a word.
    return std::min(uiAvailable, CgroupMemoryLeft());
}

void CheckLibraryMemory()
{
    const uint64_t uiNeed = LibraryMemoryNeed();
    const uint64_t uiAvailable = MemoryAvailable();
    if (uiNeed <= uiAvailable) return;
    const uint64_t uiMiB = 1024 * 1024;
    std::cerr << "Not enough memory for the criton library: about " << (uiNeed + uiMiB - 1) / uiMiB
              << " MiB needed for L_c " << uiCriton << ", " << uiAvailable / uiMiB
              << " MiB available. Choose a smaller criton length." << std::endl;
    ExitProgram(4);
}
