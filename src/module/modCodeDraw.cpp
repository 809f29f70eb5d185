#include "modCodeDraw.h"

#include <chrono>
#include <sstream>

#include "modDistance.h"
#include "modRandom.h"

std::vector<uint64_t> CodeDrawGreedy(const CodeRule& rule, const std::function<bool(uint64_t)>& bPasses,
                                     uint64_t& uiState, uint64_t uiDraws, double dSeconds, uint64_t uiMost,
                                     std::string& sWhat)
{
    const auto tStart = std::chrono::steady_clock::now();
    const uint32_t n = rule.uiLength, D = rule.uiDistance;
    const uint64_t uiMask = n >= 32 ? ~uint64_t(0) : (uint64_t(1) << (2 * n)) - 1;
    std::vector<uint64_t> vuiCode;
    // The kept strands as texts, and with reverse complements theirs.
    std::vector<std::string> vsKept, vsKeptRc;
    uint64_t uiDrawn = 0, uiPassed = 0;
    std::string sStop = "all " + std::to_string(uiDraws) + " draws made";
    for (; uiDrawn < uiDraws; ++uiDrawn) {
        if (vuiCode.size() >= uiMost) {
            sStop = "SeqMax reached";
            break;
        }
        if ((uiDrawn & 1023) == 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() >= dSeconds) {
            sStop = "time bound " + std::to_string(uint64_t(dSeconds)) + " s";
            break;
        }
        const uint64_t w = SplitMixDraw(uiState) & uiMask;
        if (!bPasses(w)) continue;
        ++uiPassed;
        const std::string s = CodeText(w, n);
        const std::string sRc = rule.bRevComp ? DistanceRevComp(s) : std::string();
        // A Hamming distance below D puts both edit distances below D (for
        // strands of one length they are at most the Hamming distance): one
        // XOR and popcount per kept strand turns most candidates down before
        // any table is filled.
        bool bFits = true;
        const uint64_t uiRc = CodeRevComp(w, n);
        for (size_t k = 0; k < vuiCode.size() && bFits; ++k) {
            bFits = CodeDistance(dkHamming, w, vuiCode[k], n) >= D;
            if (bFits && rule.bRevComp) bFits = CodeDistance(dkHamming, uiRc, vuiCode[k], n) >= D;
        }
        // The latest strands first (a plain order; every kept strand is compared).
        for (size_t k = vsKept.size(); k-- > 0 && bFits;) {
            bFits = DistanceWithin(rule.eMetric, s, vsKept[k], D) >= D;
            if (bFits && rule.bRevComp)
                bFits = DistanceWithin(rule.eMetric, s, vsKeptRc[k], D) >= D &&
                        DistanceWithin(rule.eMetric, vsKept[k], sRc, D) >= D;
        }
        if (!bFits) continue;
        vuiCode.push_back(w);
        vsKept.push_back(s);
        if (rule.bRevComp) vsKeptRc.push_back(sRc);
    }
    std::ostringstream os;
    os << "drawn greedy code: " << vuiCode.size() << " strands from " << uiDrawn << " draws (" << uiPassed
       << " passed the rules), stopped: " << sStop;
    sWhat = os.str();
    return vuiCode;
}
