// A plain checker of whole set files, written from the rules and sharing
// no code with the program: every strand test, the forbidden, included and
// neighbouring windows, the neighbour pairing and pieces in the order
// written, and the set rule. Used to verify sets that the improvement
// rewrote; a call of "varno --check" can stand in for it.
#pragma once

#include <set>
#include <string>
#include <vector>

namespace plain {
// Internal to each test source: each keeps the copy compiled with its own
// flags (the sanitizer build compiles most test sources unoptimised).
namespace {

// The rules of a run, with the corrections validation makes already applied.
struct Rules {
    unsigned uiLs = 24, uiLc = 5;
    int iHairpin = 3, iSelfCompl = 4, iSliding = 5; // -1: test off
    int iGCmin = 11, iGCmax = 13;                   // -1: no limit
    bool bGCEnds = false;
    std::vector<std::string> vsForbidden;  // forbidden.txt lines
    std::vector<std::string> vsIncluded;   // included file lines
    std::vector<std::string> vsNeighbours; // neighbouring file lines
    unsigned uiLni = 0;
};

inline std::string Comp(const std::string& s)
{
    std::string r(s.rbegin(), s.rend());
    for (char& c : r) c = c == 'A' ? 'T' : c == 'T' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : c;
    return r;
}

inline std::vector<std::string> Windows(const std::string& s, size_t L)
{
    std::vector<std::string> vs;
    for (size_t i = 0; L > 0 && i + L <= s.size(); ++i) vs.push_back(s.substr(i, L));
    return vs;
}

// The first rule that one strand breaks on its own, or "".
inline std::string StrandProblem(const std::string& s, const Rules& r)
{
    if (s.size() != r.uiLs || s.find_first_not_of("ACGT") != std::string::npos) return "length or letters";
    int iGC = 0;
    for (char c : s) iGC += (c == 'G' || c == 'C');
    if ((r.iGCmin >= 0 && iGC < r.iGCmin) || (r.iGCmax >= 0 && iGC > r.iGCmax)) return "GC window";
    auto IsGC = [](char c) { return c == 'G' || c == 'C'; };
    if (r.bGCEnds && (!IsGC(s.front()) || !IsGC(s.back()))) return "GC ends";
    if (r.iSelfCompl >= 2) {
        const size_t h = size_t(r.iSelfCompl) / 2;
        for (size_t i = 0; i + 2 * h <= s.size(); ++i)
            if (s.substr(i, h) == Comp(s.substr(i + h, h))) return "self-complementary window";
    }
    if (r.iHairpin >= 1) {
        const size_t L = size_t(r.iHairpin);
        for (size_t b = 0; b + L <= s.size(); ++b)
            for (size_t a = 0; a + L <= b; ++a)
                if (s.substr(a, L) == Comp(s.substr(b, L))) return "hairpin stem";
    }
    if (r.iSliding >= 1) {
        const std::vector<std::string> vs = Windows(s, size_t(r.iSliding));
        if (std::set<std::string>(vs.begin(), vs.end()).size() != vs.size()) return "repeated window";
    }
    for (const std::string& f : r.vsForbidden)
        if (!f.empty() && s.find(f) != std::string::npos) return "forbidden entry " + f;
    std::vector<std::string> vsFiles = r.vsIncluded;
    vsFiles.insert(vsFiles.end(), r.vsNeighbours.begin(), r.vsNeighbours.end());
    for (const std::string& sFile : vsFiles)
        for (const std::string& sWay : {sFile, Comp(sFile)})
            for (const std::string& w : Windows(sWay, r.uiLc))
                if (s.find(w) != std::string::npos) return "window " + w + " of a sequence file";
    return "";
}

// The first rule that the strand lines of one set break, or "". With
// neighbours, uiRunBefore is the number of strands of the run's earlier
// sets: strand k of the run is paired with neighbour k (cycling) and
// avoids the L_ni pieces of every neighbour used up to it.
inline std::string SetProblem(const std::vector<std::string>& vsLines, const Rules& r, size_t uiRunBefore = 0)
{
    std::set<std::string> setTaken;
    for (size_t k = 0; k < vsLines.size(); ++k) {
        std::string s = vsLines[k];
        const std::string sAt = "strand " + std::to_string(k + 1) + " (" + vsLines[k] + "): ";
        if (!r.vsNeighbours.empty()) {
            const size_t uiRun = uiRunBefore + k, n = r.vsNeighbours.size();
            const std::string sNeighbour = r.vsNeighbours[uiRun % n];
            if (s.rfind(sNeighbour + " ", 0) != 0) return sAt + "not paired with neighbour " + sNeighbour;
            s = s.substr(sNeighbour.size() + 1);
            for (size_t j = 0; j <= uiRun && j < n; ++j)
                for (const std::string& p : Windows(Comp(r.vsNeighbours[j]), r.uiLni))
                    if (s.find(p) != std::string::npos)
                        return sAt + "piece " + p + " of neighbour " + std::to_string(j);
        }
        const std::string sProblem = StrandProblem(s, r);
        if (!sProblem.empty()) return sAt + sProblem;
        for (const std::string& w : Windows(s, r.uiLc))
            if (setTaken.count(w)) return sAt + "window " + w + " of an earlier strand";
        for (const std::string& w : Windows(s, r.uiLc)) setTaken.insert(w);
        for (const std::string& w : Windows(Comp(s), r.uiLc)) setTaken.insert(w);
    }
    return "";
}

} // namespace
} // namespace plain
