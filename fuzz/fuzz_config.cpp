// Arbitrary bytes as a configuration file, read the way the command line
// reads a named file, then validated, logged and followed by the forbidden
// file. Input layout, sections split at the line "%%":
//   0: the configuration file; 1: standard input for every console question;
//   2 and later: a file of the working directory, first line its name.
// Configurations that name paths with "/" are skipped, so that the run stays
// inside its private directory (no device files, no endless reads).
#include <sys/stat.h>

#include <cstdint>

#include "fuzz_support.h"

// A file name the harness may create in its working directory.
static bool IsPlainName(const std::string& sName)
{
    return !sName.empty() && sName.size() < 64 && sName != "." && sName != ".." &&
           sName.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

static void WriteSectionFiles(const std::vector<std::string>& vsSections)
{
    for (size_t k = 2; k < vsSections.size(); ++k) {
        const std::string& sSection = vsSections[k];
        const size_t uiEol = sSection.find('\n');
        const std::string sName = sSection.substr(0, uiEol);
        if (!IsPlainName(sName)) continue;
        FuzzWriteFile(sName, uiEol == std::string::npos ? std::string() : sSection.substr(uiEol + 1));
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* puiData, size_t uiSize)
{
    const std::string sData(reinterpret_cast<const char*>(puiData), uiSize);
    const std::vector<std::string> vsSections = FuzzSplit(sData, "\n%%\n");
    if (vsSections[0].find('/') != std::string::npos) return 0;

    FuzzResetAll();
    FuzzSetConsole(vsSections.size() > 1 ? vsSections[1] : std::string());
    FuzzEnterWorkDir();
    WriteSectionFiles(vsSections);
    FuzzWriteFile("fuzz.cfg", vsSections[0]);
    char acProgram[] = "varno";
    char acConfig[] = "fuzz.cfg";
    char* apcArgv[] = {acProgram, acConfig, nullptr};
    try {
        CheckParameters(2, apcArgv);
        CheckValidConfigFile();
        // What validation lets through must hold together for the engine.
        if (uiCriton < 1 || uiCriton > 14 || uiLength < uiCriton) FuzzFail("validation passed a bad L_c");
        if (uiQuantCriton == 0) FuzzFail("validation passed a strand without critons");
        if (bNeighboringsequences && vsStartsequences.empty()) FuzzFail("neighbouring mode without sequences");
        mkdir("out", 0755);
        Name = "out/";
        WriteLog();
        Read();
    } catch (int) {
        // The program would have ended here with that status.
    }
    FuzzLeaveWorkDir();
    return 0;
}
