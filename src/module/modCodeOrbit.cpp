#include "modCodeOrbit.h"

#include <algorithm>
#include <chrono>

#include "modRandom.h"

// Maps of bases (digits A 0, C 1, G 2, T 3; the complement is XOR 3) that
// commute with the complement: the first four keep G/C as G/C, the last
// four exchange the classes A/T and C/G (applied to every position at
// once, they map a word of g G/C to one of n - g).
static const uint8_t aauiBaseMaps[8][4] = {{0, 1, 2, 3}, {3, 1, 2, 0}, {0, 2, 1, 3}, {3, 2, 1, 0},
                                           {1, 0, 3, 2}, {2, 0, 3, 1}, {1, 3, 0, 2}, {2, 3, 0, 1}};

// Moves of the local search over the orbits of one group.
static const uint32_t uiOrbitMoves = 20000;

// One symmetry: position p goes to auiTo[p] with its base mapped by auiMap[p].
struct OrbitSymmetry {
    uint32_t auiTo[32];
    uint8_t aauiMap[32][4];
};

static uint64_t Apply(const OrbitSymmetry& g, uint64_t w, uint32_t n)
{
    uint64_t r = 0;
    for (uint32_t p = 0; p < n; ++p) {
        const uint64_t b = (w >> (2 * (n - 1 - p))) & 3;
        r |= uint64_t(g.aauiMap[p][b]) << (2 * (n - 1 - g.auiTo[p]));
    }
    return r;
}

// A random symmetry: the mirror pairs {p, n-1-p} permuted, each pair kept
// or swapped, one base map per pair (a middle position stays, with a map).
static OrbitSymmetry DrawSymmetry(uint32_t n, uint64_t& uiState)
{
    OrbitSymmetry g{};
    const uint32_t uiPairs = n / 2;
    std::vector<uint32_t> vuiPair(uiPairs);
    for (uint32_t p = 0; p < uiPairs; ++p) vuiPair[p] = p;
    for (uint32_t k = 1; k < uiPairs; ++k) std::swap(vuiPair[k], vuiPair[SplitMixBelow(uiState, k + 1)]);
    const uint32_t uiClass = SplitMixBelow(uiState, 2) * 4;
    for (uint32_t p = 0; p < uiPairs; ++p) {
        uint32_t a = vuiPair[p], b = n - 1 - vuiPair[p];
        if (SplitMixBelow(uiState, 2) != 0) std::swap(a, b);
        g.auiTo[p] = a;
        g.auiTo[n - 1 - p] = b;
        const uint32_t m = uiClass + uint32_t(SplitMixBelow(uiState, 4));
        std::copy(aauiBaseMaps[m], aauiBaseMaps[m] + 4, g.aauiMap[p]);
        std::copy(aauiBaseMaps[m], aauiBaseMaps[m] + 4, g.aauiMap[n - 1 - p]);
    }
    if (n % 2 != 0) {
        g.auiTo[uiPairs] = uiPairs;
        const uint32_t m = uiClass + uint32_t(SplitMixBelow(uiState, 4));
        std::copy(aauiBaseMaps[m], aauiBaseMaps[m] + 4, g.aauiMap[uiPairs]);
    }
    return g;
}

// True when words a and b (a != b, or a == b for its own reverse
// complement) break the rule.
static bool Clash(const CodeRule& rule, uint64_t a, uint64_t b)
{
    const uint32_t n = rule.uiLength;
    if (a != b && CodeDistance(dkHamming, a, b, n) < rule.uiDistance) return true;
    return rule.bRevComp && CodeDistance(dkHamming, a, CodeRevComp(b, n), n) < rule.uiDistance;
}

// The orbits of the group of g whose words are all admissible and keep the rule among themselves.
static std::vector<std::vector<uint64_t>> Orbits(const CodeRule& rule, const CodeBitmap& admissible,
                                                 const OrbitSymmetry& g)
{
    const uint32_t n = rule.uiLength;
    const uint64_t uiWords = uint64_t(1) << (2 * n);
    std::vector<uint8_t> vuiSeen(size_t(uiWords), 0);
    std::vector<std::vector<uint64_t>> vvOrbits;
    std::vector<uint64_t> vuiOrbit;
    for (uint64_t w = 0; w < uiWords; ++w) {
        if (vuiSeen[w] != 0 || !admissible.Test(w)) continue;
        vuiOrbit.clear();
        bool bKept = true;
        for (uint64_t x = w; vuiSeen[x] == 0; x = Apply(g, x, n)) {
            vuiSeen[x] = 1;
            vuiOrbit.push_back(x);
            bKept = bKept && admissible.Test(x);
        }
        for (size_t i = 0; i < vuiOrbit.size() && bKept; ++i)
            for (size_t j = 0; j < vuiOrbit.size() && bKept; ++j) bKept = !Clash(rule, vuiOrbit[i], vuiOrbit[j]);
        if (bKept) vvOrbits.push_back(vuiOrbit);
    }
    return vvOrbits;
}

// The local search over orbits: a set of orbits without conflicts
// (vvConflict lists each orbit's conflicting orbits), grown by moves that
// force one orbit in and repack the orbits then free; a move that shrinks
// the set is undone, now and then kept. Returns the best set's words.
static std::vector<uint64_t> OrbitPacking(const std::vector<std::vector<uint64_t>>& vvOrbits,
                                          const std::vector<std::vector<uint32_t>>& vvConflict, uint64_t& uiState)
{
    const size_t K = vvOrbits.size();
    std::vector<uint8_t> vuiIn(K, 0);
    std::vector<uint32_t> vuiTight(K, 0);
    std::vector<uint32_t> vuiSet, vuiFreed, vuiAdded, vuiDropped;
    size_t uiWords = 0;
    auto Add = [&](uint32_t v) {
        vuiIn[v] = 1;
        vuiSet.push_back(v);
        vuiAdded.push_back(v);
        uiWords += vvOrbits[v].size();
        for (uint32_t u : vvConflict[v]) ++vuiTight[u];
    };
    auto Remove = [&](uint32_t v) {
        vuiIn[v] = 0;
        vuiSet.erase(std::find(vuiSet.begin(), vuiSet.end(), v));
        uiWords -= vvOrbits[v].size();
        for (uint32_t u : vvConflict[v])
            if (--vuiTight[u] == 0) vuiFreed.push_back(u);
    };
    // Packs the orbits of vuiFreed that are free, in random order.
    auto Fill = [&]() {
        for (size_t k = 1; k < vuiFreed.size(); ++k) std::swap(vuiFreed[k], vuiFreed[SplitMixBelow(uiState, k + 1)]);
        for (uint32_t u : vuiFreed)
            if (vuiIn[u] == 0 && vuiTight[u] == 0) Add(u);
        vuiFreed.clear();
    };
    for (uint32_t u = 0; u < K; ++u) vuiFreed.push_back(u);
    Fill();
    std::vector<uint32_t> vuiBest = vuiSet;
    size_t uiBest = uiWords;
    for (uint32_t m = 0; m < uiOrbitMoves && vuiSet.size() < K; ++m) {
        const size_t uiOldWords = uiWords;
        uint32_t v = 0;
        do v = uint32_t(SplitMixBelow(uiState, K));
        while (vuiIn[v] != 0);
        vuiAdded.clear();
        vuiDropped.clear();
        for (uint32_t u : vvConflict[v])
            if (vuiIn[u] != 0) vuiDropped.push_back(u);
        for (uint32_t u : vuiDropped) Remove(u);
        Add(v);
        Fill();
        if (uiWords >= uiOldWords || SplitMixBelow(uiState, 200) == 0) {
            if (uiWords > uiBest) {
                uiBest = uiWords;
                vuiBest = vuiSet;
            }
        } else {
            const std::vector<uint32_t> vuiUndo = vuiAdded;
            for (uint32_t u : vuiUndo) Remove(u);
            vuiFreed.clear();
            for (uint32_t u : vuiDropped) Add(u);
        }
    }
    std::vector<uint64_t> vuiCode;
    for (uint32_t v : vuiBest) vuiCode.insert(vuiCode.end(), vvOrbits[v].begin(), vvOrbits[v].end());
    return vuiCode;
}

std::vector<uint64_t> CodeOrbitSearch(const CodeRule& rule, const CodeBitmap& admissible, uint64_t& uiState,
                                      uint32_t uiGroups, double dSeconds, uint64_t uiMost, std::string& sWhat)
{
    const auto tStart = std::chrono::steady_clock::now();
    std::vector<uint64_t> vuiBest;
    uint32_t uiTried = 0;
    size_t uiBestOrbits = 0;
    const uint32_t n = rule.uiLength;
    std::vector<uint32_t> vuiOrbitOf(size_t(1) << (2 * n));
    std::vector<uint64_t> vuiBall;
    for (; uiTried < uiGroups && vuiBest.size() < uiMost; ++uiTried) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - tStart).count() >= dSeconds) break;
        const OrbitSymmetry g = DrawSymmetry(rule.uiLength, uiState);
        const std::vector<std::vector<uint64_t>> vvOrbits = Orbits(rule, admissible, g);
        const uint32_t K = uint32_t(vvOrbits.size());
        if (K == 0) continue;
        // Orbit b conflicts with orbit a when one of its words lies within
        // D - 1 of a's first word or of that word's reverse complement.
        std::fill(vuiOrbitOf.begin(), vuiOrbitOf.end(), UINT32_MAX);
        for (uint32_t a = 0; a < K; ++a)
            for (uint64_t w : vvOrbits[a]) vuiOrbitOf[w] = a;
        std::vector<std::vector<uint32_t>> vvConflict(K);
        for (uint32_t a = 0; a < K; ++a) {
            vuiBall.clear();
            const uint64_t x = vvOrbits[a][0];
            CodeBall(dkHamming, x, n, rule.uiDistance - 1, vuiBall);
            if (rule.bRevComp) CodeBall(dkHamming, CodeRevComp(x, n), n, rule.uiDistance - 1, vuiBall);
            for (uint64_t y : vuiBall) {
                const uint32_t b = vuiOrbitOf[y];
                if (b != UINT32_MAX && b != a) vvConflict[a].push_back(b);
            }
            std::sort(vvConflict[a].begin(), vvConflict[a].end());
            vvConflict[a].erase(std::unique(vvConflict[a].begin(), vvConflict[a].end()), vvConflict[a].end());
        }
        std::vector<uint64_t> vuiCode = OrbitPacking(vvOrbits, vvConflict, uiState);
        if (vuiCode.size() > vuiBest.size()) {
            vuiBest.swap(vuiCode);
            uiBestOrbits = K;
        }
    }
    if (vuiBest.size() > uiMost) vuiBest.resize(size_t(uiMost));
    sWhat = "orbits of " + std::to_string(uiTried) + " groups of symmetries: " + std::to_string(vuiBest.size()) +
            " strands (the best group with " + std::to_string(uiBestOrbits) + " orbits that keep the rule)";
    return vuiBest;
}
