#include "modConfig.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

#include "modCoding.h"
#include "modConsole.h"
#include "modCriton.h"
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
uint32_t* puiSetMax;
uint32_t* puiMaxAttempt;
uint32_t* puiTerminationFactor;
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

// Every setting is static-initialised by ResetConfig so that the program
// starts from the same values a test gets after a reset.
static const bool bConfigInitialised = (ResetConfig(), true);

static uint32_t uiErrorCount;     // errors found by validation, read errors included
static uint32_t uiReadErrorCount; // errors found while the configuration and its files were read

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
    uiReadErrorCount = 0;
}

// ---------------------------------------------------------------- reader

// A value is blank when it is exactly empty or exactly one space.
static bool IsBlank(const std::string& sValue)
{
    return sValue.empty() || sValue == " ";
}

// Reads a number the way formatted input reads an unsigned 32-bit integer:
// white space only leaves the target unchanged, no number stores 0,
// trailing text is ignored.
static void ReadNumber(const std::string& sValue, uint32_t& uiTarget)
{
    std::istringstream issValue(sValue);
    issValue >> uiTarget;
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

static bool StartsWith(const std::string& sLine, const char* pcKey)
{
    return sLine.compare(0, std::char_traits<char>::length(pcKey), pcKey) == 0;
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
        ReadNumber(sValue, uiHairpinStartsequences);
        return;
    }
    std::cout << "File with startsequences given, but no maximum hairpin-size given." << std::endl;
    std::cout << "Please enter a number" << std::endl;
    // In batch mode the question is answered as at the end of input.
    ReadConsoleNumber(uiHairpinStartsequences);
}

// Sets a test length and its flag: blank switches the test off.
static void ActOptionalLength(const std::string& sValue, bool& bFlag, uint32_t& uiValue)
{
    if (IsBlank(sValue)) {
        bFlag = false;
        return;
    }
    bFlag = true;
    ReadNumber(sValue, uiValue);
}

// Handles the number keys and the flag keys; returns false when sLine
// begins with none of them.
static bool ActSimpleKey(const std::string& sLine, const std::string& sValue)
{
    struct NumberKey {
        const char* pcKey;
        uint32_t* puiValue;
        uint32_t** ppuiMarker;
    };
    static const NumberKey aNumberKeys[] = {
        {"SeqMax", &uiSeqMax, &puiSeqMax},
        {"SetMax", &uiSetMax, &puiSetMax},
        {"MaxAttempt", &uiMaxAttempt, &puiMaxAttempt},
        {"TerminationFactor", &uiTerminationFactor, &puiTerminationFactor},
    };
    for (const NumberKey& key : aNumberKeys) {
        if (!StartsWith(sLine, key.pcKey)) continue;
        *key.ppuiMarker = key.puiValue;
        ReadNumber(sValue, *key.puiValue);
        return true;
    }
    return false;
}

void ConfigReadError(const std::string& sText)
{
    std::cerr << sText << std::endl;
    ++uiReadErrorCount;
}

void ConfigWarning(const std::string& sText)
{
    if (bOptStrict) {
        ConfigReadError(sText);
        return;
    }
    std::cerr << "Warning: " << sText << std::endl;
}

void ReadConfigFile(const std::string& sLine)
{
    if (!sLine.empty() && sLine[0] == '#') return;
    std::string::size_type uiEq = sLine.find('=');
    std::string sValue = (uiEq == std::string::npos) ? sLine : sLine.substr(uiEq + 1);

    // Keys are tested in the order of the default file; none is the
    // beginning of another, so at most one matches.
    if (StartsWith(sLine, "Included")) {
        ActIncluded(sValue);
    } else if (StartsWith(sLine, "L_s[bases]")) {
        puiLength = &uiLength;
        ReadNumber(sValue, uiLength);
    } else if (StartsWith(sLine, "L_c[bases]")) {
        puiCriton = &uiCriton;
        ReadNumber(sValue, uiCriton);
        SwitchFour(uiCriton);
        DeriveCritonCounts();
    } else if (StartsWith(sLine, "L_hp[base pairs]")) {
        puiStem = &uiStem;
        pbHairpin = &bHairpin;
        ActOptionalLength(sValue, bHairpin, uiStem);
    } else if (StartsWith(sLine, "L_sc[bases]")) {
        pbSelfCompl = &bSelfCompl;
        ActOptionalLength(sValue, bSelfCompl, uiSelfCompl);
    } else if (StartsWith(sLine, "GC_min[bases]")) {
        puiGCmin = &uiGCmin;
        if (IsBlank(sValue)) uiGCmin = 0;
        else ReadNumber(sValue, uiGCmin);
    } else if (StartsWith(sLine, "GC_max[bases]")) {
        if (IsBlank(sValue)) {
            puiGCmax = &uiLength;
        } else {
            puiGCmax = &uiGCmax;
            ReadNumber(sValue, uiGCmax);
        }
    } else if (StartsWith(sLine, "L_sl[bases]")) {
        puiSlidingLength = &uiSlidingLength;
        pbSliding = &bSliding;
        ActOptionalLength(sValue, bSliding, uiSlidingLength);
    } else if (StartsWith(sLine, "GC_ends")) {
        pbFraying = &bFraying;
        bFraying = (sValue == "y");
    } else if (ActSimpleKey(sLine, sValue)) {
    } else if (StartsWith(sLine, "Neighboring")) {
        ActNeighboring(sValue);
    } else if (bNeighboringsequences && StartsWith(sLine, "L_ni[base pairs]")) {
        ActNeighbourInteraction(sValue);
    } else if (StartsWith(sLine, "deltaG")) {
        pbPostProcess = &bPostProcess;
        bPostProcess = (sValue == "y");
    } else if (StartsWith(sLine, "Seed")) {
        bSeedGiven = !IsBlank(sValue);
        if (bSeedGiven) ReadNumber(sValue, uiSeed);
    }
}

void FinishConfigFile()
{
    if (puiCriton == nullptr) return;
    SwitchFour(uiCriton);
    DeriveCritonCounts();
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
    std::string sLine;
    while (ReadTextLine(ifsConfig, sLine)) ReadConfigFile(sLine);
    CheckInputRead(ifsConfig, sName, 2);
    FinishConfigFile();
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
    if (argc == 1) {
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

static void ConfigError(const char* pcMessage)
{
    std::cerr << pcMessage << std::endl;
    ++uiErrorCount;
}

static void CheckLengths()
{
    if (puiLength == nullptr) ConfigError("No sequence-length given!");
    // Beyond this length the quadratic strand checks and the partial
    // strands kept as dead ends would exhaust time and memory long before
    // a set is made; far longer than any strand that is synthesised.
    else if (uiLength > uiMaxLength) ConfigError("Sequence-length must not be bigger than 10000 bases!");
    if (puiCriton == nullptr) {
        ConfigError("No criton-size given!");
    } else {
        // The message and the default file's comment state the limit as text.
        static_assert(uiCritonMax == 14, "the criton-size texts name the limit 14");
        if (uiCriton < 1 || uiCriton > uiCritonMax) ConfigError("Criton-size must be between 1 and 14!");
        if (puiLength != nullptr && uiLength < uiCriton)
            ConfigError("Criton-size must be smaller or equal sequence-length!");
    }
}

static void CheckStructure()
{
    if (pbSelfCompl == nullptr) {
        ConfigError("Line with \"L_sc[bases]=\" is missing in the config-file!");
    } else if (bSelfCompl) {
        if (uiSelfCompl < 2 || uiSelfCompl > uiLength) {
            ConfigError("Check L_sc[bases]!");
        } else if (uiSelfCompl % 2 != 0) {
            --uiSelfCompl;
            std::cerr << "L_sc[bases] must be a even number. Changing value to " << uiSelfCompl << std::endl;
        }
    }
    if (puiStem == nullptr) {
        ConfigError("Line with \"[base pairs]=\" is missing in the config-file!");
    } else if (bHairpin && (uiStem == 0 || uiStem > uiLength / 2)) {
        ConfigError("Check value for L_hp[base pairs]!");
    } else if (pbSelfCompl != nullptr && bSelfCompl && bHairpin && 2 * uint64_t(uiStem) <= uiSelfCompl) {
        bSelfCompl = false;
        std::cout << "Disabling check for self-complementarity (allowed stem-size is smaller or equal "
                     "to self-complementary-size)"
                  << std::endl;
    }
}

static void CheckGCContent()
{
    if (puiGCmin == nullptr) ConfigError("Line with \"GC_min=\" is missing in the config-file!");
    if (puiGCmax == nullptr) ConfigError("Line with \"GC_max=\" is missing in the config-file!");
    if (puiGCmax == &uiLength) uiGCmax = uiLength;
    if (puiGCmin != nullptr && puiGCmax != nullptr) {
        if (uiGCmin > uiGCmax) ConfigError("GC_min could not be bigger than GC_max!");
        else if (uiGCmax > uiLength) ConfigError("GC_max could not be bigger than L_s[bases]");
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
    ConfigError(sMessage.c_str());
}

static void CheckRemaining()
{
    if (puiSlidingLength == nullptr) ConfigError("Line with \"L_sl=\" is missing in the config-file!");
    else if (bSliding && (uiSlidingLength == 0 || uiSlidingLength >= uiLength)) ConfigError("Check L_sl[bases]");
    else if (bSliding && puiLength != nullptr) CheckSlidingReach();
    if (puiSeqMax == nullptr) ConfigError("No maximum number of sequences are given in the config-file!");
    if (puiSetMax == nullptr) ConfigError("No number of sets are given in the config-file!");
    if (puiMaxAttempt == nullptr) ConfigError("No maximum number of attempts are given in the config-file!");
    if (puiTerminationFactor == nullptr) ConfigError("No terminationfactor are given in the config-file!");
    if (pbFraying == nullptr) ConfigError("Line with \"GC_ends=\" is missing in the config-file!");
    else if (bFraying && uiGCmax < 2) ConfigError("GCmax is smaller than 2! Set higher GC-Content or disable GC_ends!");
    if (pbPredefinedUsed == nullptr) ConfigError("Line with \"Included=\" is missing in the config-file!");
    if (pbNeighboringsequences == nullptr) ConfigError("Line with \"Neighboring=\" is missing in the config-file!");
    if (pbPostProcess == nullptr) ConfigError("Line with \"deltaG=\" is missing in the config-file!");
    // An empty neighbour piece occurs in every strand: with L_ni 0 every set
    // would come out empty, however the 0 came about.
    if (bNeighboringsequences && uiHairpinStartsequences == 0) ConfigError("L_ni must be at least 1!");
}

void CheckValidConfigFile()
{
    uiErrorCount = uiReadErrorCount;
    CheckLengths();
    CheckStructure();
    CheckGCContent();
    CheckRemaining();
    if (uiErrorCount == 0) return;
    if (uiErrorCount == 1) {
        std::cout << "Found one error in your config-file. Press any key to exit program." << std::endl;
    } else {
        std::cout << "Found " << uiErrorCount << " errors in your config-file. Press any key to exit program."
                  << std::endl;
    }
    ConsoleWaitForKey();
    ExitProgram(5);
}
