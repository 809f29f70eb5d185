#include "modConfig.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <vector>

#include "modCoding.h"
#include "modConsole.h"
#include "modCriton.h"
#include "modDiagnostics.h"
#include "modOptions.h"
#include "modSeqFiles.h"
#include "modShared.h"

// The default configuration file, lines 2 to 33 (line 1 carries the version).
static const char* const apcDefaultLines[] = {
    "#Sequence length L_s.",
    "L_s[bases]=24",
    "#Length of basic sequences (criton length) 1 <= L_c <= 14.",
    "L_c[bases]=5",
    "#Forbidden stem length of hairpin structures L_hp (blank for any size).",
    "L_hp[base pairs]=3",
    "#Length of forbidden self-complementary subsequences L_sc (blank for any size).",
    "L_sc[bases]=4",
    "#Minimum number of G/C-bases per strand GC_min, minimum GC content (blank for any number).",
    "GC_min[bases]=11",
    "#Maximum number of G/C-bases per strand GC_max, maximum GC content (blank for any number).",
    "GC_max[bases]=13",
    "#Length of subsequences that are not allowed to be repeated within one and the same sequence (sliding) L_sl "
    "(blank for any size).",
    "L_sl[bases]=5",
    "#No terminal adenine or thymine in the strand?/Demand on GC ends? [y/n]",
    "GC_ends=n",
    "#Maximum number of sequences to be generated per set.",
    "SeqMax=1250",
    "#Maximum number of sets to be generated.",
    "SetMax=2",
    "#Maximum number of attempts to restart the generation of one sequence.",
    "MaxAttempt=50",
    "#Termination factor to limit the number of combination attempts with basic sequences for the generation of one "
    "strand.",
    "TerminationFactor=1",
    "#Name of the file with sequences to be included (blank, if no file exist).",
    "Included=",
    "#Name of the file with neighboring sequences (blank, if no file exist).",
    "Neighboring=",
    "#Forbidden stem length of hairpin structures with neighboring sequences L_ni (neighbor interaction).",
    "L_ni[base pairs]=",
    "#Calculate deltaG? [y/n]",
    "deltaG=n",
};

// The keys, in the order of the default file. A line is read by the key it
// begins with; the missing-line errors name the keys whole, and a line whose
// text before "=" is no key is told the nearest one.
enum KeyIndex {
    iKeyLength,
    iKeyCriton,
    iKeyStem,
    iKeySelfCompl,
    iKeyGCmin,
    iKeyGCmax,
    iKeySliding,
    iKeyFraying,
    iKeySeqMax,
    iKeySetMax,
    iKeyMaxAttempt,
    iKeyTermination,
    iKeyIncluded,
    iKeyNeighboring,
    iKeyNeighbourStem,
    iKeyDeltaG,
    iKeySeed,
    iKeyCount
};

struct KeyText {
    const char* pcKey;   // the key as the default file writes it
    const char* pcTakes; // what a number key takes, for the refusal of a value; null for the others
};

static const KeyText aKeys[iKeyCount] = {
    {"L_s[bases]", "a whole number of bases"},
    {"L_c[bases]", "a whole number of bases"},
    {"L_hp[base pairs]", "a whole number of base pairs"},
    {"L_sc[bases]", "a whole number of bases"},
    {"GC_min[bases]", "a whole number of bases"},
    {"GC_max[bases]", "a whole number of bases"},
    {"L_sl[bases]", "a whole number of bases"},
    {"GC_ends", nullptr},
    {"SeqMax", "a whole number of sequences"},
    {"SetMax", "a whole number of sets"},
    {"MaxAttempt", "a whole number of attempts"},
    {"TerminationFactor", "a whole-number factor"},
    {"Included", nullptr},
    {"Neighboring", nullptr},
    {"L_ni[base pairs]", "a whole number of base pairs"},
    {"deltaG", nullptr},
    {"Seed", "a whole number from 0 to 4294967295"},
};

// Longest key or value text quoted whole in a message; longer ones are cut.
static const size_t uiQuoteMax = 64;

// The white space that formatted input skips before a number.
static const char* const pcWhiteSpace = " \t\n\v\f\r";

uint32_t uiLength;
uint32_t uiCriton;
uint32_t uiStem;
bool bHairpin;
uint32_t uiSelfCompl;
bool bSelfCompl;
uint32_t uiGCmin;
uint32_t uiGCmax;
bool bGCCount;
uint32_t uiSlidingLength;
bool bSliding;
bool bFraying;
uint32_t uiSeqMax;
uint32_t uiSetMax;
uint32_t uiMaxAttempt;
uint32_t uiTerminationFactor;
bool bPredefinedUsed;
std::string FileName;
bool bNeighboringsequences;
std::string cFileNameNeighboursequences;
uint32_t uiHairpinStartsequences;
bool bPostProcess;
bool bSeedGiven;
uint32_t uiSeed;

uint32_t* puiLength;
uint32_t* puiCriton;
uint32_t* puiStem;
bool* pbHairpin;
bool* pbSelfCompl;
uint32_t* puiGCmin;
uint32_t* puiGCmax;
uint32_t* puiSlidingLength;
bool* pbSliding;
bool* pbFraying;
uint32_t* puiSeqMax;
bool* pbPredefinedUsed;
bool* pbNeighboringsequences;
bool* pbPostProcess;

uint32_t uiQuantCriton;
uint32_t uiShortEndNumber;
bool bSameLength;
int32_t li_min;
int32_t li_max;
bool bShortEnd;
const char* const version = "1158";

// Presence markers that no other module reads: null until the file gives the line.
static uint32_t* puiSetMax;
static uint32_t* puiMaxAttempt;
static uint32_t* puiTerminationFactor;
static uint32_t uiErrorCount;                // errors found by validation, read errors included
static std::string sReadName;                // name of the configuration file being read; empty before one is
static uint32_t uiReadLine;                  // number of the line last handed to ReadConfigFile, from 1
static uint32_t uiRefusedKeys;               // bit k: the last value of key k was refused (KeyIndex order)
static SettingSource aeSource[iKeyCount];    // where each key's value came from (KeyIndex order)
static std::string asSourceGiven[iKeyCount]; // the option that gave it, as given; empty for the others

// Every setting is static-initialised by ResetConfig so that the program
// starts from the same values a test gets after a reset; it comes after
// every string it resets, which must be constructed first.
static const bool bConfigInitialised = (ResetConfig(), true);

void ResetConfig()
{
    (void)bConfigInitialised;
    uiLength = 0;
    uiCriton = 1;
    uiStem = 0;
    bHairpin = false;
    uiSelfCompl = 0;
    bSelfCompl = false;
    uiGCmin = 0;
    uiGCmax = 0;
    bGCCount = true;
    uiSlidingLength = 0;
    bSliding = false;
    bFraying = true;
    uiSeqMax = 0;
    uiSetMax = 0;
    uiMaxAttempt = 0;
    uiTerminationFactor = 0;
    bPredefinedUsed = true;
    FileName.clear();
    bNeighboringsequences = false;
    cFileNameNeighboursequences.clear();
    uiHairpinStartsequences = 0;
    bPostProcess = false;
    bSeedGiven = false;
    uiSeed = 0;
    puiLength = nullptr;
    puiCriton = nullptr;
    puiStem = nullptr;
    pbHairpin = nullptr;
    pbSelfCompl = nullptr;
    puiGCmin = nullptr;
    puiGCmax = nullptr;
    puiSlidingLength = nullptr;
    pbSliding = nullptr;
    pbFraying = nullptr;
    puiSeqMax = nullptr;
    puiSetMax = nullptr;
    puiMaxAttempt = nullptr;
    puiTerminationFactor = nullptr;
    pbPredefinedUsed = nullptr;
    pbNeighboringsequences = nullptr;
    pbPostProcess = nullptr;
    uiQuantCriton = 0;
    uiShortEndNumber = 0;
    bSameLength = false;
    li_min = 16384;
    li_max = 32767;
    bShortEnd = true;
    // The read errors are counted beside the reader; they belong to it.
    ResetDiagnostics();
    sReadName.clear();
    uiReadLine = 0;
    uiRefusedKeys = 0;
    for (SettingSource& eSource : aeSource) eSource = eSourceNone;
    for (std::string& sGiven : asSourceGiven) sGiven.clear();
}

SettingSource SettingSourceOf(const char* pcKey)
{
    for (int k = 0; k < iKeyCount; ++k) {
        if (std::string(aKeys[k].pcKey) != pcKey) continue;
        // --seed wins over the Seed key where the run seeds its generator.
        if (k == iKeySeed && bOptSeedGiven) return eSourceOption;
        return aeSource[k];
    }
    return eSourceNone;
}

bool SettingOptionsGiven()
{
    return !vOptSettings.empty() || !sOptAvoidFile.empty() || !sOptForbiddenFile.empty();
}

// The value in effect of key iKey as a configuration line would give it;
// empty for a blank value (a test switched off, no file).
static std::string EffectiveValue(int iKey)
{
    const auto Number = [](bool bOn, uint32_t uiValue) { return bOn ? std::to_string(uiValue) : std::string(); };
    switch (KeyIndex(iKey)) {
    case iKeyLength: return std::to_string(uiLength);
    case iKeyCriton: return std::to_string(uiCriton);
    case iKeyStem: return Number(bHairpin, uiStem);
    case iKeySelfCompl: return Number(bSelfCompl, uiSelfCompl);
    case iKeyGCmin: return std::to_string(uiGCmin);
    case iKeyGCmax: return std::to_string(uiGCmax);
    case iKeySliding: return Number(bSliding, uiSlidingLength);
    case iKeyFraying: return bFraying ? "y" : "n";
    case iKeySeqMax: return std::to_string(uiSeqMax);
    case iKeySetMax: return std::to_string(uiSetMax);
    case iKeyMaxAttempt: return std::to_string(uiMaxAttempt);
    case iKeyTermination: return std::to_string(uiTerminationFactor);
    case iKeyIncluded: return bPredefinedUsed ? FileName : std::string();
    case iKeyNeighboring: return bNeighboringsequences ? cFileNameNeighboursequences : std::string();
    case iKeyNeighbourStem: return Number(bNeighboringsequences, uiHairpinStartsequences);
    case iKeyDeltaG: return bPostProcess ? "y" : "n";
    case iKeySeed: return bOptSeedGiven ? std::to_string(uiOptSeed) : Number(bSeedGiven, uiSeed);
    case iKeyCount: break;
    }
    return std::string();
}

std::string SettingSourcesLogText()
{
    if (!SettingOptionsGiven()) return std::string();
    std::string sText = "Settings in effect (key=value) and where each came from:\n";
    for (int k = 0; k < iKeyCount; ++k) {
        std::string sSource;
        switch (SettingSourceOf(aKeys[k].pcKey)) {
        case eSourceNone: sSource = "not set"; break;
        case eSourceDefault: sSource = "default"; break;
        case eSourceFile: sSource = "file " + sReadName; break;
        case eSourceOption:
            sSource = "option " + (k == iKeySeed ? "--seed " + std::to_string(uiOptSeed) : asSourceGiven[k]);
            break;
        }
        sText += std::string(aKeys[k].pcKey) + "=" + EffectiveValue(k) + " (" + sSource + ")\n";
    }
    if (!sOptAvoidFile.empty())
        sText += "Sequences whose windows are avoided: " + sOptAvoidFile + " (option --avoid)\n";
    sText += "File of forbidden subsequences: " +
             (sOptForbiddenFile.empty() ? std::string("forbidden.txt (default)")
                                        : sOptForbiddenFile + " (option --forbidden)") +
             "\n";
    return sText;
}

// ---------------------------------------------------------------- reader

// A value is blank when it is exactly empty or exactly one space.
static bool IsBlank(const std::string& sValue)
{
    return sValue.empty() || sValue == " ";
}

// sText without the white space at its ends.
static std::string Trimmed(const std::string& sText)
{
    const std::string::size_type uiFirst = sText.find_first_not_of(pcWhiteSpace);
    if (uiFirst == std::string::npos) return std::string();
    return sText.substr(uiFirst, sText.find_last_not_of(pcWhiteSpace) - uiFirst + 1);
}

// sText in single quotes for a message, cut after uiQuoteMax characters.
static std::string Quoted(const std::string& sText)
{
    if (sText.size() <= uiQuoteMax) return "'" + sText + "'";
    return "'" + sText.substr(0, uiQuoteMax) + "...'";
}

// How a value text reads as a number.
enum NumberOutcome {
    iNumberNone,     // white space only: the setting stays as it is
    iNumberRead,     // a whole number
    iNumberRefused,  // a sign, no number, or a fraction or percentage
    iNumberTooLarge, // a whole number beyond 32 bits
};

// Reads a number as formatted input reads an unsigned 32-bit integer:
// leading white space is skipped and what follows the digits is ignored
// ("24 bases" gives 24). Formatted input would also take a sign ("-1" as
// 4294967295), stop at a decimal point ("0.4" as 0), store 0 for a word and
// the largest number beyond 32 bits; those are refused instead, and so is
// a number followed at once by ',' or '%'.
static NumberOutcome ParseNumber(const std::string& sValue, uint32_t& uiNumber)
{
    std::string::size_type k = sValue.find_first_not_of(pcWhiteSpace);
    if (k == std::string::npos) return iNumberNone;
    if (sValue[k] < '0' || sValue[k] > '9') return iNumberRefused;
    uint64_t uiValue = 0;
    bool bTooLarge = false;
    for (; k < sValue.size() && sValue[k] >= '0' && sValue[k] <= '9'; ++k) {
        uiValue = uiValue * 10 + uint64_t(sValue[k] - '0');
        if (uiValue > UINT32_MAX) {
            bTooLarge = true;
            uiValue = UINT32_MAX; // keeps the product in 64 bits
        }
    }
    if (k < sValue.size() && (sValue[k] == '.' || sValue[k] == ',' || sValue[k] == '%')) return iNumberRefused;
    if (bTooLarge) return iNumberTooLarge;
    uiNumber = uint32_t(uiValue);
    return iNumberRead;
}

// Where the configuration reader is, for messages about the line it reads
// and the files that line names: "<file> line <n>" for the line last handed
// to ReadConfigFile ("line <n>" when no file name is known).
static std::string ConfigReadPlace()
{
    const std::string sLine = "line " + std::to_string(uiReadLine);
    return sReadName.empty() ? sLine : sReadName + " " + sLine;
}

// Reports a value of key iKey that is no whole number, as read at sPlace,
// and remembers the key as refused so that validation adds no follow-on
// errors about its value.
static void RefuseValue(KeyIndex iKey, const std::string& sValue, NumberOutcome iOutcome, const std::string& sPlace)
{
    std::string sText = sPlace + ": " + aKeys[iKey].pcKey + " takes " + aKeys[iKey].pcTakes;
    if (iOutcome == iNumberTooLarge && iKey != iKeySeed) sText += " up to 4294967295";
    ConfigReadError(sText + ": " + Quoted(Trimmed(sValue)));
    uiRefusedKeys |= uint32_t(1) << iKey;
}

// Reads the number of key iKey from sValue into uiTarget (see ParseNumber).
// White space only leaves uiTarget unchanged; a refused value stores 0
// and is a configuration error.
static void ReadNumber(const std::string& sValue, uint32_t& uiTarget, KeyIndex iKey,
                       const std::string& sPlace = ConfigReadPlace())
{
    const NumberOutcome iOutcome = ParseNumber(sValue, uiTarget);
    if (iOutcome == iNumberNone) return;
    uiRefusedKeys &= ~(uint32_t(1) << iKey);
    if (iOutcome == iNumberRead) return;
    uiTarget = 0;
    RefuseValue(iKey, sValue, iOutcome, sPlace);
}

// The first word of the value text (empty when there is none).
static std::string FirstWord(const std::string& sValue)
{
    std::istringstream issValue(sValue);
    std::string sWord;
    issValue >> sWord;
    return sWord;
}

// Derives the criton counts from the current L_s and L_c; nothing for L_c 0.
static void DeriveCritonCounts()
{
    if (uiCriton < 1) return;
    uint32_t uiQuot = uiLength / uiCriton;
    uint32_t uiRem = uiLength % uiCriton;
    if (uiRem == 0) {
        uiQuantCriton = uiQuot;
        uiShortEndNumber = uiCriton;
        bSameLength = true;
    } else {
        uiQuantCriton = uiQuot + 1;
        uiShortEndNumber = uiRem;
        bSameLength = false;
    }
}

// True when sLine begins with key iKey (the reader asks no more of a line).
static bool IsKey(const std::string& sLine, KeyIndex iKey)
{
    return sLine.rfind(aKeys[iKey].pcKey, 0) == 0;
}

static bool BeginsWithKey(const std::string& sLine)
{
    for (int k = 0; k < iKeyCount; ++k)
        if (IsKey(sLine, KeyIndex(k))) return true;
    return false;
}

static std::string LowerCase(std::string sText)
{
    for (char& c : sText)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return sText;
}

// The number of single-character insertions, deletions and substitutions
// that turn sFrom into sTo.
static size_t EditDistance(const std::string& sFrom, const std::string& sTo)
{
    std::vector<size_t> vuiRow(sTo.size() + 1);
    for (size_t j = 0; j <= sTo.size(); ++j) vuiRow[j] = j;
    for (size_t i = 1; i <= sFrom.size(); ++i) {
        size_t uiDiagonal = vuiRow[0];
        vuiRow[0] = i;
        for (size_t j = 1; j <= sTo.size(); ++j) {
            const size_t uiAbove = vuiRow[j];
            const size_t uiSubstitute = uiDiagonal + (sFrom[i - 1] == sTo[j - 1] ? 0 : 1);
            vuiRow[j] = std::min({uiAbove + 1, vuiRow[j - 1] + 1, uiSubstitute});
            uiDiagonal = uiAbove;
        }
    }
    return vuiRow[sTo.size()];
}

// The key nearest to sText, compared without case with the whole key and
// with its name before the unit ("GC_min" for "GC_min[bases]"), the first
// in file order among equals; null when none is within a quarter of the
// length of what it is compared with (at least one character).
static const char* NearestKey(const std::string& sText)
{
    const std::string sLower = LowerCase(Trimmed(sText));
    if (sLower.empty() || sLower.size() > 2 * uiQuoteMax) return nullptr;
    const char* pcNearest = nullptr;
    size_t uiBest = SIZE_MAX;
    for (const KeyText& key : aKeys) {
        const std::string sKey = LowerCase(key.pcKey);
        for (const std::string& sForm : {sKey, sKey.substr(0, sKey.find('['))}) {
            const size_t uiDistance = EditDistance(sLower, sForm);
            if (uiDistance <= std::max<size_t>(1, sForm.size() / 4) && uiDistance < uiBest) {
                uiBest = uiDistance;
                pcNearest = key.pcKey;
            }
        }
    }
    return pcNearest;
}

// Warns about a line whose text before "=" (sKeyText) begins with no key.
static void WarnUnknownKey(const std::string& sKeyText)
{
    const std::string sPlace = ConfigReadPlace() + ": ";
    if (Trimmed(sKeyText).empty()) {
        ConfigWarning(sPlace + "no key before '=', line ignored");
        return;
    }
    std::string sText = sPlace + "unknown key " + Quoted(sKeyText) + ", line ignored";
    if (const char* pcNearest = NearestKey(sKeyText)) sText += std::string("; did you mean '") + pcNearest + "'?";
    ConfigWarning(sText);
}

static void ActIncluded(const std::string& sValue)
{
    pbPredefinedUsed = &bPredefinedUsed;
    if (IsBlank(sValue)) {
        if (sOptCheckFile.empty())
            std::cout << std::endl << "Create sequences without predefined sequences." << std::endl;
        bPredefinedUsed = false;
        return;
    }
    FileName = FirstWord(sValue);
    LoadIncludedFile();
}

static void ActNeighboring(const std::string& sValue)
{
    pbNeighboringsequences = &bNeighboringsequences;
    if (IsBlank(sValue)) {
        if (sOptCheckFile.empty()) std::cout << "Create sequences without neighboringsequences." << std::endl;
        bNeighboringsequences = false;
        return;
    }
    cFileNameNeighboursequences = FirstWord(sValue);
    LoadNeighbouringFile();
}

static void ActNeighbourInteraction(const std::string& sValue)
{
    if (!IsBlank(sValue)) {
        ReadNumber(sValue, uiHairpinStartsequences, iKeyNeighbourStem);
        return;
    }
    std::cout << "File with startsequences given, but no maximum hairpin-size given." << std::endl;
    std::cout << "Please enter a number" << std::endl;
    // The end of input (and batch mode, which reads nothing) answers 0.
    std::string sAnswer;
    if (!ReadConsoleWord(sAnswer)) {
        uiHairpinStartsequences = 0;
        return;
    }
    ReadNumber(sAnswer, uiHairpinStartsequences, iKeyNeighbourStem, ConfigReadPlace() + " (answer on the console)");
}

// Sets a test length and its flag: blank switches the test off.
static void ActOptionalLength(const std::string& sValue, bool& bFlag, uint32_t& uiValue, KeyIndex iKey)
{
    if (IsBlank(sValue)) {
        bFlag = false;
        return;
    }
    bFlag = true;
    ReadNumber(sValue, uiValue, iKey);
}

// Handles the number keys and the flag keys; returns false when sLine
// begins with none of them.
static bool ActSimpleKey(const std::string& sLine, const std::string& sValue)
{
    struct NumberKey {
        KeyIndex iKey;
        uint32_t* puiValue;
        uint32_t** ppuiMarker;
    };
    static const NumberKey aNumberKeys[] = {
        {iKeySeqMax, &uiSeqMax, &puiSeqMax},
        {iKeySetMax, &uiSetMax, &puiSetMax},
        {iKeyMaxAttempt, &uiMaxAttempt, &puiMaxAttempt},
        {iKeyTermination, &uiTerminationFactor, &puiTerminationFactor},
    };
    for (const NumberKey& key : aNumberKeys) {
        if (!IsKey(sLine, key.iKey)) continue;
        *key.ppuiMarker = key.puiValue;
        ReadNumber(sValue, *key.puiValue, key.iKey);
        return true;
    }
    return false;
}

void ReadConfigFile(const std::string& sLine)
{
    ++uiReadLine;
    if (!sLine.empty() && sLine[0] == '#') return;
    std::string::size_type uiEq = sLine.find('=');
    std::string sValue = (uiEq == std::string::npos) ? sLine : sLine.substr(uiEq + 1);

    // Keys are tested in the order of the default file; none is the
    // beginning of another, so at most one matches.
    if (IsKey(sLine, iKeyIncluded)) {
        ActIncluded(sValue);
    } else if (IsKey(sLine, iKeyLength)) {
        puiLength = &uiLength;
        ReadNumber(sValue, uiLength, iKeyLength);
    } else if (IsKey(sLine, iKeyCriton)) {
        puiCriton = &uiCriton;
        ReadNumber(sValue, uiCriton, iKeyCriton);
        SwitchFour(uiCriton);
        DeriveCritonCounts();
    } else if (IsKey(sLine, iKeyStem)) {
        puiStem = &uiStem;
        pbHairpin = &bHairpin;
        ActOptionalLength(sValue, bHairpin, uiStem, iKeyStem);
    } else if (IsKey(sLine, iKeySelfCompl)) {
        pbSelfCompl = &bSelfCompl;
        ActOptionalLength(sValue, bSelfCompl, uiSelfCompl, iKeySelfCompl);
    } else if (IsKey(sLine, iKeyGCmin)) {
        puiGCmin = &uiGCmin;
        if (IsBlank(sValue)) uiGCmin = 0;
        else ReadNumber(sValue, uiGCmin, iKeyGCmin);
    } else if (IsKey(sLine, iKeyGCmax)) {
        if (IsBlank(sValue)) {
            puiGCmax = &uiLength;
        } else {
            puiGCmax = &uiGCmax;
            ReadNumber(sValue, uiGCmax, iKeyGCmax);
        }
    } else if (IsKey(sLine, iKeySliding)) {
        puiSlidingLength = &uiSlidingLength;
        pbSliding = &bSliding;
        ActOptionalLength(sValue, bSliding, uiSlidingLength, iKeySliding);
    } else if (IsKey(sLine, iKeyFraying)) {
        pbFraying = &bFraying;
        bFraying = (sValue == "y");
    } else if (ActSimpleKey(sLine, sValue)) {
    } else if (IsKey(sLine, iKeyNeighboring)) {
        ActNeighboring(sValue);
    } else if (bNeighboringsequences && IsKey(sLine, iKeyNeighbourStem)) {
        ActNeighbourInteraction(sValue);
    } else if (IsKey(sLine, iKeyDeltaG)) {
        pbPostProcess = &bPostProcess;
        bPostProcess = (sValue == "y");
    } else if (IsKey(sLine, iKeySeed)) {
        // Blanks only mean no seed, as a blank value does: the clock seeds.
        bSeedGiven = !Trimmed(sValue).empty();
        if (bSeedGiven) ReadNumber(sValue, uiSeed, iKeySeed);
    } else if (uiEq != std::string::npos && !BeginsWithKey(sLine)) {
        // An L_ni line before a neighbouring file is a key that does nothing.
        WarnUnknownKey(sLine.substr(0, uiEq));
    }
}

void FinishConfigFile()
{
    if (puiCriton == nullptr) return;
    SwitchFour(uiCriton);
    DeriveCritonCounts();
}

// The key a configuration line sets (KeyIndex), or -1 for a comment and a
// line that begins with no key.
static int KeyOfLine(const std::string& sLine)
{
    if (!sLine.empty() && sLine[0] == '#') return -1;
    for (int k = 0; k < iKeyCount; ++k)
        if (IsKey(sLine, KeyIndex(k))) return k;
    return -1;
}

// Hands one line to the reader and notes where the value of its key came
// from (an L_ni line counts only where the reader takes it).
static void FeedLine(const std::string& sLine, SettingSource eSource, const std::string& sGiven)
{
    // Noted before the line is read: the loader of a sequence file asks
    // where its name came from.
    const int iKey = KeyOfLine(sLine);
    if (iKey >= 0 && (iKey != iKeyNeighbourStem || bNeighboringsequences)) {
        aeSource[iKey] = eSource;
        asSourceGiven[iKey] = sGiven;
    }
    ReadConfigFile(sLine);
}

void BuildConfig()
{
    std::string sText = std::string("#Created with Version: ") + version;
    for (const char* pcLine : apcDefaultLines) sText += std::string("\n") + pcLine;
    if (!WriteFileChecked("config.txt", "w", sText)) {
        std::cout << "Could not write <<config.txt>> file" << std::flush;
    }
}

// ---------------------------------------------------------- command line

// Reads one answer character, skipping blanks and line ends; the end of
// input counts as a blank.
static char ReadAnswer()
{
    char cAnswer = ' ';
    if (!ReadConsoleChar(cAnswer)) cAnswer = ' ';
    return cAnswer;
}

// Hands every line of an opened file to the reader, then derives. A file
// that cannot be read to its end (a directory, an I/O error) ends the run
// with status 2 rather than running on part of a configuration.
static void ReadAllLines(std::ifstream& ifsConfig, const std::string& sName)
{
    sReadName = sName;
    uiReadLine = 0;
    std::string sLine;
    while (ReadTextLine(ifsConfig, sLine)) FeedLine(sLine, eSourceFile, "");
    CheckInputRead(ifsConfig, sName, 2);
    FinishConfigFile();
}

// The option that sets key iKey; null when none does.
static const SettingGiven* OptionFor(int iKey)
{
    for (const SettingGiven& given : vOptSettings)
        if (given.sKey == aKeys[iKey].pcKey) return &given;
    return nullptr;
}

// The value text of an option for key iKey: a per-cent GC bound ("40%")
// becomes bases of the L_s read so far, rounded inward (GC_min up, GC_max
// down), so that every strand within the bases is within the per cent.
static std::string OptionValueText(int iKey, const SettingGiven& given)
{
    if (given.sValue.empty() || given.sValue.back() != '%') return given.sValue;
    const uint64_t uiPerCentBases = uint64_t(std::stoul(given.sValue)) * uiLength;
    const uint64_t uiBases = iKey == iKeyGCmin ? (uiPerCentBases + 99) / 100 : uiPerCentBases / 100;
    return std::to_string(uiBases);
}

// Hands the option for key iKey to the reader as a line of its own.
static void FeedOption(int iKey, const SettingGiven& given)
{
    sReadName = "option " + given.sGiven;
    uiReadLine = 0;
    FeedLine(std::string(aKeys[iKey].pcKey) + "=" + OptionValueText(iKey, given), eSourceOption, given.sGiven);
}

// True for the keys that load a sequence file, or depend on one: they are
// read after every other, so that the files are cut with the L_c in effect.
static bool IsFileKey(int iKey)
{
    return iKey == iKeyIncluded || iKey == iKeyNeighboring || iKey == iKeyNeighbourStem;
}

// Reads vsLines (the configuration file, or the default one) with the
// options over them: a line of a key that an option sets is left out and
// the option given in its place. The lines of the other keys come first,
// in their order with their own line numbers; then the options, the GC
// bounds last since a per-cent bound needs L_s; then the sequence-file keys
// (Included, Neighboring, L_ni), and last the file of --avoid.
static void ReadWithOptions(const std::vector<std::string>& vsLines, SettingSource eSource, const std::string& sName)
{
    std::vector<std::pair<uint32_t, const std::string*>> vFileKeyLines;
    sReadName = sName;
    for (uint32_t k = 0; k < vsLines.size(); ++k) {
        const int iKey = KeyOfLine(vsLines[k]);
        if (iKey >= 0 && OptionFor(iKey) != nullptr) continue;
        if (iKey >= 0 && IsFileKey(iKey)) {
            vFileKeyLines.emplace_back(k, &vsLines[k]);
            continue;
        }
        uiReadLine = k;
        FeedLine(vsLines[k], eSource, "");
    }
    for (const bool bGC : {false, true})
        for (int iKey = 0; iKey < iKeyCount; ++iKey) {
            const SettingGiven* pGiven = OptionFor(iKey);
            if (pGiven == nullptr || IsFileKey(iKey) || bGC != (iKey == iKeyGCmin || iKey == iKeyGCmax)) continue;
            FeedOption(iKey, *pGiven);
        }
    for (const int iKey : {iKeyIncluded, iKeyNeighboring, iKeyNeighbourStem}) {
        if (const SettingGiven* pGiven = OptionFor(iKey)) {
            FeedOption(iKey, *pGiven);
            continue;
        }
        sReadName = sName;
        for (const auto& [uiLine, psLine] : vFileKeyLines) {
            if (KeyOfLine(*psLine) != iKey) continue;
            uiReadLine = uiLine;
            FeedLine(*psLine, eSource, "");
        }
    }
    sReadName = sName;
    FinishConfigFile();
    // L_ni is read only beside a neighbouring file.
    if (OptionFor(iKeyNeighbourStem) != nullptr && !bNeighboringsequences)
        ConfigWarning("option '" + OptionFor(iKeyNeighbourStem)->sGiven + "' does nothing without a neighbouring file");
    if (!sOptAvoidFile.empty()) LoadAvoidFile(sOptAvoidFile);
}

// CheckParameters with setting options: the named file's lines, or the
// default configuration, with the options over them; nothing is asked.
static void ReadFileWithOptions(int argc, char** argv)
{
    std::vector<std::string> vsLines;
    if (argc == 1) {
        std::cout << "Using the default settings with the options given (no configuration file named)." << std::endl;
        vsLines.assign(std::begin(apcDefaultLines), std::end(apcDefaultLines));
        ReadWithOptions(vsLines, eSourceDefault, "");
        return;
    }
    std::ifstream ifsConfig(argv[1]);
    if (!ifsConfig.is_open()) {
        std::cout << argv[1] << " not found!" << std::endl;
    } else {
        for (std::string sLine; ReadTextLine(ifsConfig, sLine);) vsLines.push_back(sLine);
        CheckInputRead(ifsConfig, argv[1], 2);
    }
    ReadWithOptions(vsLines, eSourceFile, argv[1]);
}

static void UseDefaultConfigFile()
{
    std::cout << "Using config.txt for the settings. If you would like to use your own settings "
                 "start the programm with your own file as parameter."
              << std::endl;
    ConsolePause(5);
    for (;;) {
        std::ifstream ifsConfig("config.txt");
        if (ifsConfig.is_open()) {
            std::cout << "Reading config.txt" << std::endl;
            ReadAllLines(ifsConfig, "config.txt");
            std::cout << std::endl;
            return;
        }
        std::cerr << "<<config.txt>> not found!" << std::endl;
        std::cout << "Should a standard <<config.txt>> be created and used [y] " << std::flush;
        if (ReadAnswer() != 'y') {
            std::cerr << "No config.txt given. Exit programm." << std::endl;
            ExitProgram(2);
        }
        std::cout << "Generating <<config.txt>>" << std::endl;
        BuildConfig();
    }
}

void PrintConfigKeys(std::ostream& os)
{
    // Each key line of the default file follows the comment that explains it.
    for (size_t k = 1; k < std::size(apcDefaultLines); k += 2) {
        const std::string sLine = apcDefaultLines[k];
        const std::string::size_type uiEq = sLine.find('=');
        std::string sValue = sLine.substr(uiEq + 1);
        if (sValue.empty()) sValue = "blank";
        os << "  " << sLine.substr(0, uiEq) << " (default " << sValue << ")\n      " << (apcDefaultLines[k - 1] + 1)
           << "\n";
    }
}

void CheckParameters(int argc, char** argv)
{
    if (argc <= 2 && SettingOptionsGiven()) {
        ReadFileWithOptions(argc, argv);
    } else if (argc == 1) {
        UseDefaultConfigFile();
    } else if (argc == 2) {
        std::ifstream ifsConfig(argv[1]);
        if (ifsConfig.is_open()) {
            ReadAllLines(ifsConfig, argv[1]);
        } else {
            std::cout << argv[1] << " not found!" << std::endl;
        }
    } else {
        std::cerr << "To many arguments! Exit programm." << std::endl;
        ExitProgram(2);
    }
}

// ------------------------------------------------------------ validation

// Longest strand the program accepts.
static const uint32_t uiMaxLength = 10000;

static void ConfigError(const std::string& sMessage)
{
    std::cerr << sMessage << std::endl;
    ++uiErrorCount;
}

// The error for a missing line of key iKey, which it names whole.
static void MissingLine(KeyIndex iKey)
{
    ConfigError(std::string("Line with \"") + aKeys[iKey].pcKey + "=\" is missing in the config-file!");
}

// True when the last value of key iKey was refused by the reader; the rules
// on that value are skipped then, since its error is already reported.
static bool Refused(KeyIndex iKey)
{
    return (uiRefusedKeys >> iKey) & 1;
}

// True when L_s was given and read: the rules that compare a value with
// L_s are skipped otherwise, as they would only repeat its error.
static bool LengthKnown()
{
    return puiLength != nullptr && !Refused(iKeyLength);
}

static void CheckLengths()
{
    if (puiLength == nullptr) ConfigError("No sequence-length given!");
    // Beyond this length the quadratic strand checks and the partial
    // strands kept as dead ends would exhaust time and memory long before
    // a set is made; far longer than any strand that is synthesised.
    else if (LengthKnown() && uiLength > uiMaxLength)
        ConfigError("Sequence-length must not be bigger than 10000 bases!");
    if (puiCriton == nullptr) {
        ConfigError("No criton-size given!");
    } else if (!Refused(iKeyCriton)) {
        // The message and the default file's comment state the limit as text.
        static_assert(uiCritonMax == 14, "the criton-size texts name the limit 14");
        if (uiCriton < 1 || uiCriton > uiCritonMax) ConfigError("Criton-size must be between 1 and 14!");
        if (LengthKnown() && uiLength < uiCriton) ConfigError("Criton-size must be smaller or equal sequence-length!");
    }
}

static void CheckStructure()
{
    const bool bSelfComplRead = pbSelfCompl != nullptr && !Refused(iKeySelfCompl);
    if (pbSelfCompl == nullptr) {
        MissingLine(iKeySelfCompl);
    } else if (bSelfComplRead && bSelfCompl) {
        if (uiSelfCompl < 2 || (LengthKnown() && uiSelfCompl > uiLength)) {
            ConfigError("Check L_sc[bases]!");
        } else if (uiSelfCompl % 2 != 0) {
            --uiSelfCompl;
            std::cerr << "L_sc[bases] must be a even number. Changing value to " << uiSelfCompl << std::endl;
        }
    }
    if (puiStem == nullptr) {
        MissingLine(iKeyStem);
    } else if (Refused(iKeyStem)) {
    } else if (bHairpin && (uiStem == 0 || (LengthKnown() && uiStem > uiLength / 2))) {
        ConfigError("Check value for L_hp[base pairs]!");
    } else if (bSelfComplRead && bSelfCompl && bHairpin && 2 * uint64_t(uiStem) <= uiSelfCompl) {
        bSelfCompl = false;
        std::cout << "Disabling check for self-complementarity (allowed stem-size is smaller or equal "
                     "to self-complementary-size)"
                  << std::endl;
    }
}

// True when the GC maximum in effect is known: GC_max given and read, or
// blank with L_s known.
static bool GCmaxKnown()
{
    if (puiGCmax == &uiLength) return LengthKnown();
    return !Refused(iKeyGCmax);
}

static void CheckGCContent()
{
    if (puiGCmin == nullptr) MissingLine(iKeyGCmin);
    if (puiGCmax == nullptr) MissingLine(iKeyGCmax);
    if (puiGCmax == &uiLength) uiGCmax = uiLength;
    if (puiGCmin != nullptr && puiGCmax != nullptr && !Refused(iKeyGCmin) && GCmaxKnown()) {
        if (uiGCmin > uiGCmax) ConfigError("GC_min could not be bigger than GC_max!");
        else if (LengthKnown() && uiGCmax > uiLength) ConfigError("GC_max could not be bigger than L_s[bases]");
        else if (uiGCmin == 0 && uiGCmax == uiLength) bGCCount = false;
    }
}

// A strand of L_s bases holds L_s - L_sl + 1 windows of L_sl bases, which
// the sliding test wants all different; when there are more windows than
// the 4^L_sl texts of that length, no strand can exist and the search
// would only pile up dead ends.
static void CheckSlidingReach()
{
    if (uiSlidingLength >= 16) return; // 4^16 windows exceed every allowed L_s
    const uint64_t uiWindows = uint64_t(uiLength) - uiSlidingLength + 1;
    const uint64_t uiTexts = uint64_t(1) << (2 * uiSlidingLength);
    if (uiWindows <= uiTexts) return;
    const std::string sMessage = "No strand can be made: a strand of " + std::to_string(uiLength) + " bases holds " +
                                 std::to_string(uiWindows) + " windows of L_sl[bases] " +
                                 std::to_string(uiSlidingLength) + ", but only " + std::to_string(uiTexts) +
                                 " different ones exist. Lower L_s[bases] or raise L_sl[bases]!";
    ConfigError(sMessage);
}

static void CheckRemaining()
{
    if (puiSlidingLength == nullptr) MissingLine(iKeySliding);
    else if (Refused(iKeySliding)) {
    } else if (bSliding && (uiSlidingLength == 0 || (LengthKnown() && uiSlidingLength >= uiLength)))
        ConfigError("Check L_sl[bases]");
    else if (bSliding && LengthKnown()) CheckSlidingReach();
    if (puiSeqMax == nullptr) ConfigError("No maximum number of sequences are given in the config-file!");
    if (puiSetMax == nullptr) ConfigError("No number of sets are given in the config-file!");
    if (puiMaxAttempt == nullptr) ConfigError("No maximum number of attempts are given in the config-file!");
    if (puiTerminationFactor == nullptr) ConfigError("No terminationfactor are given in the config-file!");
    if (pbFraying == nullptr) MissingLine(iKeyFraying);
    else if (bFraying && GCmaxKnown() && uiGCmax < 2)
        ConfigError("GCmax is smaller than 2! Set higher GC-Content or disable GC_ends!");
    if (pbPredefinedUsed == nullptr) MissingLine(iKeyIncluded);
    if (pbNeighboringsequences == nullptr) MissingLine(iKeyNeighboring);
    if (pbPostProcess == nullptr) MissingLine(iKeyDeltaG);
    // An empty neighbour piece occurs in every strand: with L_ni 0 every set
    // would come out empty, however the 0 came about.
    if (bNeighboringsequences && !Refused(iKeyNeighbourStem) && uiHairpinStartsequences == 0)
        ConfigError("L_ni must be at least 1!");
}

void CheckValidConfigFile()
{
    uiErrorCount = ConfigReadErrorCount();
    CheckLengths();
    CheckStructure();
    CheckGCContent();
    CheckRemaining();
    if (uiErrorCount == 0) return;
    // The key press is asked for only where the run waits for one: a batch
    // run (--batch, --check) ends at once.
    const char* const pcWait = ConsoleAttended() ? " Press any key to exit program." : "";
    if (uiErrorCount == 1) ConsoleErrorOut() << "Found one error in your config-file." << pcWait << std::endl;
    else ConsoleErrorOut() << "Found " << uiErrorCount << " errors in your config-file." << pcWait << std::endl;
    ConsoleWaitForKey();
    ExitProgram(5);
}
