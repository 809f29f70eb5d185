#include "modOptions.h"

#include <algorithm>
#include <cstdint>
#include <iostream>

#include "modShared.h"

// Defaults of the improvement options.
static const uint32_t uiDefaultImproveTime = 60;
static const uint32_t uiDefaultJobs = 1;
static const uint32_t uiDefaultPatience = 4000;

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

// An option whose value only matters with another one is refused without
// it, so that a misspelt or forgotten option does not pass unnoticed.
static void RefuseIdleOptions(const std::vector<std::string>& vsGiven)
{
    static const char* const apcNeedImprove[] = {"--jobs", "--improve-time", "--improve-patience"};
    for (const std::string& sName : vsGiven)
        for (const char* pcName : apcNeedImprove)
            if (sName == pcName && !bOptImprove)
                RefuseArgument("option '" + sName + "' does nothing without '--improve'");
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
        } else if (sName == "--energy" && !bInline) {
            bOptEnergy = true;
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
    // The improvement works on the criton search's sets; the walk makes
    // none of those, and an option that would be ignored is refused.
    if (bOptWalk && bOptImprove) RefuseArgument("--improve cannot follow --walk (use one of them)");
    RefuseIdleOptions(vsGiven);
    for (; k < argc; ++k) vpcRest.push_back(argv[k]);
    return vpcRest;
}
