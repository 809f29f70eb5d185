/*
 * Sums a strand's free energy from a table held in two parallel vectors, one of keys and one of
 * values. FillPostProcessVectors must run before PostProcess, which finds pairs by key but takes
 * the special terms by their distance from the table's end.
 */
#include "modThermo.h"

#include "modChecks.h"

std::vector<std::string> vsBase;
std::vector<float> vfValue;

void ResetThermo()
{
    vsBase.clear();
    vfValue.clear();
}

void FillPostProcessVectors()
{
    static const struct {
        const char* pcKey;
        float fValue;
    } aEntries[] = {
        {"AA", -1.02f},
        {"AT", -0.73f},
        {"TA", -0.60f},
        {"CA", -1.38f},
        {"GT", -1.43f},
        {"CT", -1.16f},
        {"GA", -1.46f},
        {"CG", -2.09f},
        {"GC", -2.28f},
        {"GG", -1.77f},
        {"GC-Init", 1.82f},
        {"AT-Init", 2.8f},
        {"Symmetry_Correction", 0.4f},
        {"5-T", 0.4f},
    };
    for (const auto& entry : aEntries) {
        vsBase.push_back(entry.pcKey);
        vfValue.push_back(entry.fValue);
    }
}

// The special terms are addressed from the end of the table.
static float SpecialTerm(size_t uiFromEnd)
{
    // Counted from 1: 1 is 5-T, 2 Symmetry_Correction, 3 AT-Init and 4 GC-Init, so an entry
    // appended after them would shift all four.
    return vfValue[vfValue.size() - uiFromEnd];
}

// For "AA" the pair gives -1.02 and, with no G or C in it, AT-Init adds 2.8: 1.78 in all.
float PostProcess(std::string sSequence)
{
    const size_t n = sSequence.size();
    float fSum = 0.0f;
    if (!sSequence.empty() && sSequence[0] == 'T') fSum = fSum + SpecialTerm(1);
    if (n == 1) {
        fSum = fSum + SpecialTerm(3);
    } else {
        bool bHasGC = false;
        for (size_t i = 0; i + 1 < n; ++i) {
            const std::string sPair = sSequence.substr(i, 2);
            for (size_t k = 0; k < vsBase.size(); ++k) {
                if (vsBase[k] != sPair && Comp(vsBase[k]) != sPair) continue;
                fSum = fSum + vfValue[k];
                if (sPair.find_first_of("GC") != std::string::npos) bHasGC = true;
                break;
            }
        }
        fSum = fSum + (bHasGC ? SpecialTerm(4) : SpecialTerm(3));
    }
    if (n % 2 == 0 && sSequence.substr(0, n / 2) == Comp(sSequence.substr(n / 2))) fSum = fSum + SpecialTerm(2);
    return fSum;
}
