/*
 * Judges strands by their folding and pairing energies against the bounds given as options, and
 * words those bounds for the log. Every comparison comes down to WindowsBelow, upper bounds by
 * negating both sides. The search asks WindowsAdmit first and reports an accepted strand through
 * WindowsNoteAccepted, which fills the list that later calls compare with. Whole sets are judged
 * without that list, by WindowsSetHolds and WindowsNewHold. Tests whose option is off compute no
 * energy.
 */
#include "modEnergyWindows.h"

#include <cstdio>

#include "modEnergy.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"

// How far below a bound a value may lie and still count as at it.
static const double dBoundSlack = 1e-9;

static std::vector<std::string> vsWindowsAccepted; // strands of set uiWindowsSet accepted so far (pair windows only)
static uint32_t uiWindowsSet;                      // the set they belong to; 0 before the first

void ResetWindows()
{
    vsWindowsAccepted.clear();
    uiWindowsSet = 0;
}

bool WindowsGiven()
{
    return bOptTmMin || bOptTmMax || bOptHairpinMin || bOptDimerMin || bOptHairpinTmMax || bOptDimerTmMax ||
           bOptDimer3Min;
}

bool WindowsPairGiven()
{
    return bOptDimerMin || bOptDimerTmMax || bOptDimer3Min;
}

bool WindowsTmAbove(double dDeltaG, double dTm, double dTmMax)
{
    // Negating both sides turns the upper bound into a lower one with the same slack: 60.5 against
    // 60 becomes -60.5 below -60, which is true. A dG of 0 or above never breaks the bound,
    // whatever dTm holds.
    return dDeltaG < 0 && WindowsBelow(-dTm, -dTmMax);
}

// The dimer tests of two strands (or a strand with itself): the dG of
// their dimer and, when it forms, its Tm; the dG of their dimer that pairs
// a 3' end, aligned only as far as the bound needs.
static bool DimerPasses(std::string_view svA, std::string_view svB)
{
    if (bOptDimerMin || bOptDimerTmMax) {
        // One alignment serves both the dG and the Tm test.
        const EnergyStructure es = EnergyDimer(svA, svB);
        if (bOptDimerMin && WindowsBelow(es.dDeltaG, dOptDimerMin)) return false;
        if (bOptDimerTmMax && WindowsTmAbove(es.dDeltaG, es.dTm, dOptDimerTmMax)) return false;
    }
    return !bOptDimer3Min || !WindowsBelow(EnergyDimer3EndBelow(svA, svB, dOptDimer3Min).dDeltaG, dOptDimer3Min);
}

bool WindowsBelow(double dValue, double dBound)
{
    // With a bound of -9, a value of -9.0000000005 still passes and -9.01 is below.
    return dValue < dBound - dBoundSlack;
}

bool WindowsStrandPasses(std::string_view svStrand)
{
    if (bOptTmMin || bOptTmMax) {
        const double dTm = EnergyTm(svStrand);
        if (bOptTmMin && WindowsBelow(dTm, dOptTmMin)) return false;
        if (bOptTmMax && WindowsBelow(-dTm, -dOptTmMax)) return false;
    }
    if (bOptHairpinMin || bOptHairpinTmMax) {
        const EnergyStructure es = EnergyHairpin(svStrand);
        if (bOptHairpinMin && WindowsBelow(es.dDeltaG, dOptHairpinMin)) return false;
        if (bOptHairpinTmMax && WindowsTmAbove(es.dDeltaG, es.dTm, dOptHairpinTmMax)) return false;
    }
    // The strand is paired with itself, so the pair bounds also limit its homodimer.
    return !WindowsPairGiven() || DimerPasses(svStrand, svStrand);
}

bool WindowsPairPasses(std::string_view svEarlier, std::string_view svLater)
{
    return !WindowsPairGiven() || DimerPasses(svEarlier, svLater);
}

bool WindowsAdmit(uint32_t uiSet, const std::string& sStrand)
{
    if (!WindowsGiven()) return true;
    if (!WindowsStrandPasses(sStrand)) return false;
    // When the number differs, the list still holds another set's strands, so this strand has no
    // earlier ones to meet. The list is left alone here; WindowsNoteAccepted empties it.
    if (!WindowsPairGiven() || uiSet != uiWindowsSet) return true;
    for (const std::string& sEarlier : vsWindowsAccepted)
        if (!WindowsPairPasses(sEarlier, sStrand)) return false;
    return true;
}

void WindowsNoteAccepted(uint32_t uiSet, const std::string& sStrand)
{
    // Without a pair window WindowsAdmit returns before it reads the list, so nothing needs to be
    // kept.
    if (!WindowsPairGiven()) return;
    if (uiSet != uiWindowsSet) vsWindowsAccepted.clear();
    uiWindowsSet = uiSet;
    vsWindowsAccepted.push_back(sStrand);
}

bool WindowsSetHolds(const std::vector<std::string>& vsSet)
{
    if (!WindowsGiven()) return true;
    for (const std::string& s : vsSet)
        if (!WindowsStrandPasses(s)) return false;
    // Starting at 0 covers each pair once; a set of one strand or none has no pairs and holds.
    return WindowsNewHold(vsSet, 0);
}

bool WindowsNewHold(const std::vector<std::string>& vsSet, size_t uiFirstNew)
{
    if (!WindowsPairGiven()) return true;
    // New strands also meet each other: with 5 strands and uiFirstNew 3, strand 3 meets 0 to 2 and
    // strand 4 meets 0 to 3, 7 pairs in all.
    for (size_t j = uiFirstNew; j < vsSet.size(); ++j)
        for (size_t i = 0; i < j; ++i)
            if (!WindowsPairPasses(vsSet[i], vsSet[j])) return false;
    return true;
}

std::string WindowsBoundText(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.10g", d);
    return acText;
}

std::string WindowsTmText()
{
    if (bOptTmMin && bOptTmMax) return WindowsBoundText(dOptTmMin) + " to " + WindowsBoundText(dOptTmMax) + " C";
    if (bOptTmMin) return "at least " + WindowsBoundText(dOptTmMin) + " C";
    // Reached with no lower bound, so callers must first check that a Tm bound is given, as
    // WindowsLogText does.
    return "at most " + WindowsBoundText(dOptTmMax) + " C";
}

std::string WindowsLogText()
{
    const bool bColumns = bOptEnergy && bOptTsv;
    if (!WindowsGiven() && !bColumns) return "";
    std::string sText;
    if (WindowsGiven()) {
        std::string sWindows;
        // The comma goes before every part but the first, so any choice of windows joins cleanly.
        const auto Add = [&](const std::string& sPart) { sWindows += (sWindows.empty() ? "" : ", ") + sPart; };
        if (bOptTmMin || bOptTmMax) Add("Tm " + WindowsTmText());
        if (bOptHairpinMin) Add("hairpin dG at least " + WindowsBoundText(dOptHairpinMin) + " kcal/mol");
        if (bOptDimerMin) Add("homodimer and dimer dG at least " + WindowsBoundText(dOptDimerMin) + " kcal/mol");
        if (bOptHairpinTmMax) Add("hairpin Tm at most " + WindowsBoundText(dOptHairpinTmMax) + " C");
        if (bOptDimerTmMax) Add("homodimer and dimer Tm at most " + WindowsBoundText(dOptDimerTmMax) + " C");
        if (bOptDimer3Min)
            Add("3'-end homodimer and dimer dG at least " + WindowsBoundText(dOptDimer3Min) + " kcal/mol");
        sText += "Energy windows: " + sWindows + "\n";
    }
    if (bColumns)
        sText += std::string("Energy columns in strands.tsv: tm, hairpin_dG, homodimer_dG, worst_dimer_dG, "
                             "worst_partner") +
                 (bOptDimer3 ? ", homodimer3_dG, worst_dimer3_dG, worst_partner3" : "") + "\n";
    return sText + "Energy conditions and model: " + PhysicalConditionsText() + "\n";
}
