#include "modImproveDeadlines.h"

#include <algorithm>
#include <limits>
#include <unordered_map>

#include "modBaseComb.h"
#include "modChecks.h"
#include "modCoding.h"
#include "modConfig.h"
#include "modSeqFiles.h"

static const uint32_t uiNoDeadline = std::numeric_limits<uint32_t>::max();
// Up to this length the neighbour pieces are also held in a flat table.
static const uint32_t uiFlatPieceLength = 10;

uint32_t uiImproveNeighbourAt;

static size_t uiImproveForbTempAt; // size of vsForbTemp when the current set began
// Neighbour pieces of the set: piece -> first position whose strand must avoid it.
static std::unordered_map<std::string, uint32_t> mapPieceFrom;
static std::vector<uint32_t> vuiPieceFromFlat; // the same by window code, for short pieces (else empty)

void ResetDeadlines()
{
    uiImproveNeighbourAt = 0;
    uiImproveForbTempAt = 0;
    mapPieceFrom.clear();
    vuiPieceFromFlat.clear();
}

void DeadlinesSetBegin()
{
    uiImproveNeighbourAt = uiStartsequences;
    uiImproveForbTempAt = vsForbTemp.size();
}

const std::string& NeighbourAt(size_t k)
{
    return vsStartsequences[(uiImproveNeighbourAt + k) % vsStartsequences.size()];
}

void CollectPieces()
{
    mapPieceFrom.clear();
    if (!bNeighboringsequences || vsStartsequences.empty()) return;
    for (size_t i = 0; i < uiImproveForbTempAt && i < vsForbTemp.size(); ++i) mapPieceFrom[vsForbTemp[i]] = 0;
    const size_t L = uiHairpinStartsequences;
    const size_t uiPositions = std::min<size_t>(vsStartsequences.size(), uiSeqMax);
    for (size_t k = 0; k < uiPositions; ++k) {
        std::vector<std::string> vsPieces;
        NeighbourPieces(NeighbourAt(k), L, vsPieces);
        for (const std::string& sPiece : vsPieces) mapPieceFrom.emplace(sPiece, uint32_t(k));
    }
    if (L == 0 || L > uiFlatPieceLength) return;
    vuiPieceFromFlat.assign(size_t(1) << (2 * L), uiNoDeadline);
    for (const auto& [sPiece, uiFrom] : mapPieceFrom) {
        // A piece of other letters than A, C, G, T never occurs in a strand.
        if (sPiece.size() != L || sPiece.find_first_not_of("ACGT") != std::string::npos) continue;
        uint32_t& uiAt = vuiPieceFromFlat[WindowCodeOf(sPiece)];
        uiAt = std::min(uiAt, uiFrom);
    }
}

uint32_t StrandDeadline(std::string_view sv)
{
    uint32_t uiDeadline = uiNoDeadline;
    if (!bNeighboringsequences || mapPieceFrom.empty()) return uiDeadline;
    const size_t L = uiHairpinStartsequences;
    std::string sWindow;
    for (size_t i = 0; i + L <= sv.size(); ++i) {
        sWindow.assign(sv.substr(i, L));
        auto it = mapPieceFrom.find(sWindow);
        if (it != mapPieceFrom.end()) uiDeadline = std::min(uiDeadline, it->second);
    }
    return uiDeadline;
}

uint32_t PieceFrom(std::string_view sv)
{
    const size_t L = uiHairpinStartsequences;
    if (mapPieceFrom.empty() || L == 0 || sv.size() < L) return uiNoDeadline;
    const std::string_view svPiece = sv.substr(sv.size() - L);
    // The strands grown here are made of A, C, G, T only, as are the
    // pieces of the flat table.
    if (!vuiPieceFromFlat.empty()) return vuiPieceFromFlat[WindowCodeOf(svPiece)];
    auto it = mapPieceFrom.find(std::string(svPiece));
    return it == mapPieceFrom.end() ? uiNoDeadline : it->second;
}

bool OrderExists(std::vector<uint32_t> vuiDeadlines)
{
    std::sort(vuiDeadlines.begin(), vuiDeadlines.end());
    for (size_t k = 0; k < vuiDeadlines.size(); ++k)
        if (vuiDeadlines[k] <= k) return false;
    return true;
}

std::vector<uint32_t> SetDeadlines(const std::vector<std::string>& vsSet)
{
    std::vector<uint32_t> vuiDeadlines;
    for (const std::string& s : vsSet) vuiDeadlines.push_back(StrandDeadline(s));
    return vuiDeadlines;
}
