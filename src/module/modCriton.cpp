#include "modCriton.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modProgress.h"
#include "modSeqFiles.h"
#include "modShared.h"

std::vector<uint32_t> vsFirstCr0;
std::vector<uint32_t> vsBasisCr0;
std::vector<uint32_t> vsLastCr0;
std::string sCgroupRoot;
std::string sProcCgroup;
static uint32_t uiEnumerationPass; // pass of BasisSeq under way (1 or 2), for the status line
// The cgroup paths get their values from ResetCriton at program start too.
static const bool bCritonInitialised = (ResetCriton(), true);

void ResetCriton()
{
    (void)bCritonInitialised;
    vsFirstCr0.clear();
    vsBasisCr0.clear();
    vsLastCr0.clear();
    sCgroupRoot = "/sys/fs/cgroup";
    sProcCgroup = "/proc/self/cgroup";
    uiEnumerationPass = 1;
}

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

static bool IsGC(char c)
{
    return c == 'G' || c == 'C';
}

// The forbidden and structure tests of a criton: entries of vsForb0 longer
// than L_c are passed over, as no criton can contain them.
static bool CritonRejected(std::string_view sCriton)
{
    if (IndexFindIn(idxForb0, sCriton, 0, uiCriton)) return true;
    return SelfCompAndStem(sCriton);
}

// Classifies a criton that passed: first pass into the first and basis
// vectors, second pass into the last vector. A strand of one criton takes
// it from the last vector alone, so under GC ends that criton must also
// begin with G or C: both ends of the strand are its ends.
static void Classify(uint32_t uiCode, std::string_view sCriton, bool bLastPass)
{
    if (!bLastPass) {
        if (bFraying && IsGC(sCriton.front())) vsFirstCr0.push_back(uiCode);
        vsBasisCr0.push_back(uiCode);
    } else if (!bFraying || (IsGC(sCriton.back()) && (uiQuantCriton != 1 || IsGC(sCriton.front())))) {
        vsLastCr0.push_back(uiCode);
    }
}

void crit_check(const std::string& sCriton, bool bLastPass)
{
    IndexSync(idxForb0, vsForb0);
    if (CritonRejected(sCriton)) return;
    Classify(CritonCode(sCriton), sCriton, bLastPass);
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

void four(long liFirst, long liLast, bool bLastPass)
{
    IndexSync(idxForb0, vsForb0);
    if (liFirst <= liLast) {
        const uint32_t uiLen = CritonLength(uint32_t(liFirst));
        std::vector<uint32_t>& vsTarget = bLastPass ? vsLastCr0 : vsBasisCr0;
        // The range size bounds every vector this pass fills; reserved but
        // unused capacity is never touched and so costs no resident memory.
        vsTarget.reserve(vsTarget.size() + size_t(liLast - liFirst + 1));
        if (!bLastPass && bFraying) vsFirstCr0.reserve(vsFirstCr0.size() + size_t(liLast - liFirst + 1) / 2);
        const bool bSkipTests = NothingToTest(uiLen);
        std::string sCriton;
        ProgressQuiet();
        for (long k = liFirst; k <= liLast; ++k) {
            if ((k & 0xFFFF) == 0) {
                CheckInterrupt();
                ProgressEnumeration(uiEnumerationPass, uiLen, uint64_t(k - liFirst), uint64_t(liLast - liFirst + 1));
            }
            sCriton.clear();
            AppendCriton(sCriton, uint32_t(k));
            if (!bSkipTests && CritonRejected(sCriton)) continue;
            Classify(uint32_t(k), sCriton, bLastPass);
        }
    }
    ProgressQuiet();
    if (!bLastPass) {
        if (bFraying) std::cout << vsFirstCr0.size() << " sequences stored in First-Vector" << std::endl;
        std::cout << vsBasisCr0.size() << " sequences stored in Basis-Vector" << std::endl;
    } else {
        std::cout << vsLastCr0.size() << " sequences stored in Last-Vector" << std::endl;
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

uint64_t LibraryMemoryNeed()
{
    const uint64_t uiCodeBytes = sizeof(uint32_t);
    const uint64_t uiFull = uint64_t(1) << (2 * uiCriton);
    const uint64_t uiEnd = uint64_t(1) << (2 * uiShortEndNumber);
    // Master and working copy of each vector, at most every criton each;
    // the first vector holds at most the half that begins with G or C.
    uint64_t uiNeed = 2 * uiCodeBytes * uiFull + 2 * uiCodeBytes * uiEnd;
    if (bFraying) uiNeed += 2 * uiCodeBytes * (uiFull / 2);
    // Bitsets of the forbidden-window index and of the pruning pass.
    uiNeed += 2 * (uiFull / 8);
    return uiNeed;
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
