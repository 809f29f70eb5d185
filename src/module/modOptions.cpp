#include "modOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>

#include "modShared.h"

// Defaults of the improvement options.
static const uint32_t uiDefaultImproveTime = 60;
static const uint32_t uiDefaultJobs = 1;
// No --improve-patience: the patience grows with the set (ImprovePatience).
static const uint32_t uiDefaultPatience = 0;
const uint32_t uiPatienceFloor = 4000;
const uint32_t uiPatiencePerPair = 3;

// Defaults of the energy conditions: those of primer3's ntthal.
static const double dDefaultTempC = 37;
static const double dDefaultMonovalentMM = 50;
static const double dDefaultDivalentMM = 0;
static const double dDefaultDntpMM = 0;
static const double dDefaultStrandNM = 50;

// Options that compute energies (the report's Tm plot among them): a
// condition does nothing without one of them.
static const char* const apcEnergyUsers[] = {"--energy",      "--tm-min",    "--tm-max",
                                             "--hairpin-min", "--dimer-min", "--report"};

bool bOptHelp;
bool bOptVersion;
bool bOptBatch;
bool bOptSeedGiven;
uint32_t uiOptSeed;
std::string sOptOutputDir;
bool bOptFasta;
bool bOptTsv;
bool bOptNoProgress;
std::string sOptCheckFile;
bool bOptImprove;
uint32_t uiOptImproveTime = uiDefaultImproveTime; // before any reset too: --help shows it
uint32_t uiOptJobs = uiDefaultJobs;
uint32_t uiOptPatience = uiDefaultPatience;
bool bOptStrict;
bool bOptWalk;
bool bOptEnergy;
std::string sOptReport;
bool bOptBalancedEnds;
double dOptTempC = dDefaultTempC; // before any reset too: --help shows them
double dOptMonovalentMM = dDefaultMonovalentMM;
double dOptDivalentMM = dDefaultDivalentMM;
double dOptDntpMM = dDefaultDntpMM;
double dOptStrandNM = dDefaultStrandNM;
bool bOptNtthalValues;
bool bOptTmMin;
double dOptTmMin;
bool bOptTmMax;
double dOptTmMax;
bool bOptHairpinMin;
double dOptHairpinMin;
bool bOptDimerMin;
double dOptDimerMin;

void ResetOptions()
{
    bOptHelp = false;
    bOptVersion = false;
    bOptBatch = false;
    bOptSeedGiven = false;
    uiOptSeed = 0;
    sOptOutputDir.clear();
    bOptFasta = false;
    bOptTsv = false;
    bOptNoProgress = false;
    sOptCheckFile.clear();
    bOptImprove = false;
    uiOptImproveTime = uiDefaultImproveTime;
    uiOptJobs = uiDefaultJobs;
    uiOptPatience = uiDefaultPatience;
    bOptStrict = false;
    bOptWalk = false;
    bOptEnergy = false;
    sOptReport.clear();
    bOptBalancedEnds = false;
    dOptTempC = dDefaultTempC;
    dOptMonovalentMM = dDefaultMonovalentMM;
    dOptDivalentMM = dDefaultDivalentMM;
    dOptDntpMM = dDefaultDntpMM;
    dOptStrandNM = dDefaultStrandNM;
    bOptNtthalValues = false;
    bOptTmMin = false;
    dOptTmMin = 0;
    bOptTmMax = false;
    dOptTmMax = 0;
    bOptHairpinMin = false;
    dOptHairpinMin = 0;
    bOptDimerMin = false;
    dOptDimerMin = 0;
}

[[noreturn]] static void RefuseArgument(const std::string& sWhat)
{
    std::cerr << "varno: " << sWhat << "\nTry 'varno --help' for the options." << std::endl;
    ExitProgram(2);
}

// The value of an option: after "=" in the same argument, else the next one.
static std::string OptionValue(int argc, char** argv, int& k, const std::string& sName, bool bInline,
                               const std::string& sInline)
{
    if (bInline) return sInline;
    if (k + 1 >= argc) RefuseArgument("option '" + sName + "' needs a value");
    return argv[++k];
}

// A whole number from uiLeast to uiMost in decimal digits only (no sign,
// no blank), or the command line is refused.
static uint32_t BoundedNumber(const std::string& sValue, const std::string& sName, uint32_t uiLeast, uint32_t uiMost)
{
    const bool bDigits = !sValue.empty() && sValue.find_first_not_of("0123456789") == std::string::npos;
    uint64_t uiValue = 0;
    // Capped at 2^33, beyond every range, so that a long number cannot
    // overflow; leading zeros are read as such.
    if (bDigits)
        for (const char c : sValue) uiValue = std::min<uint64_t>(uiValue * 10 + uint64_t(c - '0'), uint64_t(1) << 33);
    if (!bDigits || uiValue < uiLeast || uiValue > uiMost)
        RefuseArgument("option '" + sName + "' needs a whole number from " + std::to_string(uiLeast) + " to " +
                       std::to_string(uiMost) + ", not '" + sValue + "'");
    return uint32_t(uiValue);
}

// A decimal as the messages show it: no exponent, no trailing zeros.
static std::string DecimalText(double d)
{
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.10g", d);
    return acText;
}

// A decimal number from dLeast to dMost (sUnit names its unit in the
// message): an optional minus sign, digits, and optionally a point and more
// digits; no blank, exponent or other text. The command line is refused
// otherwise.
static double BoundedDecimal(const std::string& sValue, const std::string& sName, double dLeast, double dMost,
                             const char* pcUnit)
{
    const size_t uiDigits = !sValue.empty() && sValue[0] == '-' ? 1 : 0;
    const size_t uiPoint = sValue.find('.');
    const std::string sWhole =
        sValue.substr(uiDigits, uiPoint == std::string::npos ? std::string::npos : uiPoint - uiDigits);
    const std::string sPart = uiPoint == std::string::npos ? "0" : sValue.substr(uiPoint + 1);
    const auto AllDigits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    double dValue = NAN;
    if (AllDigits(sWhole) && AllDigits(sPart)) std::from_chars(sValue.data(), sValue.data() + sValue.size(), dValue);
    if (!(dValue >= dLeast && dValue <= dMost))
        RefuseArgument("option '" + sName + "' needs a number from " + DecimalText(dLeast) + " to " +
                       DecimalText(dMost) + " (" + pcUnit + "), not '" + sValue + "'");
    // -0 is read as 0, so that no text shows a minus zero.
    return dValue + 0.0;
}

static bool Given(const std::vector<std::string>& vsGiven, const char* pcName)
{
    return std::find(vsGiven.begin(), vsGiven.end(), pcName) != vsGiven.end();
}

static bool EnergyUserGiven(const std::vector<std::string>& vsGiven)
{
    for (const char* pcName : apcEnergyUsers)
        if (Given(vsGiven, pcName)) return true;
    return false;
}

// The options of apcEnergyUsers as a message lists them: "'--a', '--b' or '--c'".
static std::string EnergyUserNames()
{
    std::string sNames;
    const size_t n = std::size(apcEnergyUsers);
    for (size_t k = 0; k < n; ++k)
        sNames += (k == 0 ? "" : k + 1 == n ? " or " : ", ") + std::string("'") + apcEnergyUsers[k] + "'";
    return sNames;
}

// An option whose value only matters with another one is refused without
// it, so that a misspelt or forgotten option does not pass unnoticed.
static void RefuseIdleOptions(const std::vector<std::string>& vsGiven)
{
    static const char* const apcNeedImprove[] = {"--improve-time", "--improve-patience"};
    static const char* const apcConditions[] = {"--temperature", "--monovalent",  "--divalent",
                                                "--dntp",        "--strand-conc", "--ntthal-values"};
    const bool bCheck = !sOptCheckFile.empty();
    for (const std::string& sName : vsGiven) {
        for (const char* pcName : apcNeedImprove)
            if (sName == pcName && !bOptImprove)
                RefuseArgument("option '" + sName + "' does nothing without '--improve'");
        // Threads share the improvement's moves and the pairwise energies.
        if (sName == "--jobs" && !bOptImprove && !bOptEnergy && !(bCheck && bOptDimerMin))
            RefuseArgument("option '--jobs' does nothing without '--improve', '--energy' or '--check' with "
                           "'--dimer-min'");
        for (const char* pcName : apcConditions)
            if (sName == pcName && !EnergyUserGiven(vsGiven))
                RefuseArgument("option '" + sName + "' does nothing without " + EnergyUserNames());
        if (sName == "--energy" && !bCheck && !bOptTsv && sOptReport.empty())
            RefuseArgument("option '--energy' does nothing without '--check', '--tsv' or '--report'");
    }
}

// The energy options that contradict each other or the walk.
static void RefuseEnergyConflicts()
{
    if (bOptTmMin && bOptTmMax && dOptTmMin > dOptTmMax)
        RefuseArgument("option '--tm-min' (" + DecimalText(dOptTmMin) + ") is above '--tm-max' (" +
                       DecimalText(dOptTmMax) + ")");
    // The salt correction needs cations: monovalent ones, or divalent ones
    // beyond those the dNTP bind.
    if (dOptMonovalentMM <= 0 && dOptDivalentMM <= dOptDntpMM)
        RefuseArgument("options '--monovalent', '--divalent' and '--dntp' leave no free cations (the salt "
                       "correction needs some)");
    // Every pair of a set would be compared, and the walk's sets are too
    // large for that.
    if (bOptWalk && bOptDimerMin)
        RefuseArgument("--dimer-min cannot be used with --walk (its sets are too large to compare every pair)");
}

std::vector<char*> ParseOptions(int argc, char** argv)
{
    std::vector<char*> vpcRest{argv[0]};
    std::vector<std::string> vsGiven; // option names in the order given
    int k = 1;
    for (; k < argc; ++k) {
        const std::string sArg = argv[k];
        if (sArg == "--") {
            ++k;
            break;
        }
        // Options may come before and after the file name, as with GNU
        // tools; every other argument is kept in its order.
        if (sArg.empty() || sArg[0] != '-') {
            vpcRest.push_back(argv[k]);
            continue;
        }
        const std::string::size_type uiEq = sArg.rfind("--", 0) == 0 ? sArg.find('=') : std::string::npos;
        const std::string sName = sArg.substr(0, uiEq);
        const bool bInline = uiEq != std::string::npos;
        const std::string sInline = bInline ? sArg.substr(uiEq + 1) : std::string();
        vsGiven.push_back(sName);
        // Help and version end the reading: what follows them is not read.
        if (sName == "-h" || sName == "--help") {
            bOptHelp = true;
            return vpcRest;
        } else if (sName == "--version") {
            bOptVersion = true;
            return vpcRest;
        } else if (sName == "--batch" && !bInline) {
            bOptBatch = true;
        } else if (sName == "--fasta" && !bInline) {
            bOptFasta = true;
        } else if (sName == "--tsv" && !bInline) {
            bOptTsv = true;
        } else if (sName == "--strict" && !bInline) {
            bOptStrict = true;
        } else if (sName == "--walk" && !bInline) {
            bOptWalk = true;
        } else if (sName == "--balanced-ends" && !bInline) {
            bOptBalancedEnds = true;
        } else if (sName == "--energy" && !bInline) {
            bOptEnergy = true;
        } else if (sName == "--ntthal-values" && !bInline) {
            bOptNtthalValues = true;
        } else if (sName == "--no-progress" && !bInline) {
            bOptNoProgress = true;
        } else if (sName == "--improve" && !bInline) {
            bOptImprove = true;
        } else if (sName == "--improve-time") {
            uiOptImproveTime = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 1, 86400);
        } else if (sName == "--improve-patience") {
            uiOptPatience = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 1, 1000000000);
        } else if (sName == "--jobs") {
            uiOptJobs = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 1, 256);
        } else if (sName == "--temperature") {
            dOptTempC = BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 100, "degrees C");
        } else if (sName == "--monovalent") {
            dOptMonovalentMM =
                BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 10000, "mM");
        } else if (sName == "--divalent") {
            dOptDivalentMM = BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 1000, "mM");
        } else if (sName == "--dntp") {
            dOptDntpMM = BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 1000, "mM");
        } else if (sName == "--strand-conc") {
            dOptStrandNM =
                BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0.001, 1000000, "nM");
        } else if (sName == "--tm-min") {
            dOptTmMin = BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 100, "degrees C");
            bOptTmMin = true;
        } else if (sName == "--tm-max") {
            dOptTmMax = BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, 100, "degrees C");
            bOptTmMax = true;
        } else if (sName == "--hairpin-min") {
            dOptHairpinMin =
                BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, -100, 0, "kcal/mol");
            bOptHairpinMin = true;
        } else if (sName == "--dimer-min") {
            dOptDimerMin =
                BoundedDecimal(OptionValue(argc, argv, k, sName, bInline, sInline), sName, -100, 0, "kcal/mol");
            bOptDimerMin = true;
        } else if (sName == "--seed") {
            uiOptSeed = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 0, UINT32_MAX);
            bOptSeedGiven = true;
        } else if (sName == "--check") {
            sOptCheckFile = OptionValue(argc, argv, k, sName, bInline, sInline);
            if (sOptCheckFile.empty()) RefuseArgument("option '--check' needs a file name");
            // A check writes nothing and nobody answers its questions.
            bOptBatch = true;
        } else if (sName == "--report") {
            sOptReport = OptionValue(argc, argv, k, sName, bInline, sInline);
            if (sOptReport.empty()) RefuseArgument("option '--report' needs a file name");
        } else if (sName == "-o" || sName == "--output") {
            sOptOutputDir = OptionValue(argc, argv, k, sName, bInline, sInline);
            if (sOptOutputDir.empty()) RefuseArgument("option '" + sName + "' needs a directory name");
        } else {
            RefuseArgument("unknown option '" + sArg + "'");
        }
    }
    // The walk keeps no criton vectors, so there are no ends to shuffle.
    if (bOptWalk && bOptBalancedEnds) RefuseArgument("option '--balanced-ends' does nothing with '--walk'");
    RefuseIdleOptions(vsGiven);
    RefuseEnergyConflicts();
    for (; k < argc; ++k) vpcRest.push_back(argv[k]);
    return vpcRest;
}

uint64_t ImprovePatience(size_t uiStrands)
{
    if (uiOptPatience != 0) return uiOptPatience;
    // A gain mostly needs the right two or three strands taken out together,
    // which one move in about the square of the set's size does.
    return std::max<uint64_t>(uiPatienceFloor, uint64_t(uiPatiencePerPair) * uiStrands * uiStrands);
}
