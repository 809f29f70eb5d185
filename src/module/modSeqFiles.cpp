#include "modSeqFiles.h"

#include <cstring>
#include <fstream>
#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modConsole.h"
#include "modShared.h"

std::vector<std::string> vsForb0;
std::vector<std::string> vsStartsequences;

SubstringIndex idxForb0;

// forbidden.txt is read once, before the log lists it, and its entries are
// appended to vsForb0 later, at their place in the start-up order.
static bool bForbiddenLoaded;                     // LoadForbiddenFile has run
static bool bForbiddenFound;                      // forbidden.txt could be opened
static bool bForbiddenBroken;                     // it could not be read to its end
static std::vector<std::string> vsForbiddenLines; // its entries as used

void ResetSeqFiles()
{
    vsForb0.clear();
    vsStartsequences.clear();
    IndexClear(idxForb0);
    bForbiddenLoaded = false;
    bForbiddenFound = false;
    bForbiddenBroken = false;
    vsForbiddenLines.clear();
}

// Reads the next line of a sequence file as the program uses it: one
// carriage return at the end dropped, a, c, g, t as A, C, G, T.
static bool ReadSequenceLine(std::istream& isFile, std::string& sLine)
{
    if (!ReadTextLine(isFile, sLine)) return false;
    for (char& c : sLine) {
        if (c == 'a' || c == 'c' || c == 'g' || c == 't') c = char(c - 'a' + 'A');
    }
    return true;
}

void WriteToForb(const std::string& sSequence)
{
    vsForb0.push_back(sSequence);
}

void cut(const std::string& sSequence)
{
    if (uiCriton == 0 || sSequence.size() < uiCriton) return;
    for (size_t uiPos = 0; uiPos + uiCriton <= sSequence.size(); ++uiPos) {
        // A window is covered when an entry of at most L_c letters occurs
        // in it; the index answers that without scanning the list.
        IndexSync(idxForb0, vsForb0);
        const std::string_view svWindow = std::string_view(sSequence).substr(uiPos, uiCriton);
        if (!IndexFindIn(idxForb0, svWindow, 0, uiCriton)) WriteToForb(std::string(svWindow));
    }
}

void LoadIncludedFile()
{
    // A name is held up to a NUL in it: the part that opening uses, so that
    // the messages and the log name the file that was read.
    FileName.resize(std::strlen(FileName.c_str()));
    std::ifstream ifsIncluded(FileName);
    if (!ifsIncluded.is_open()) {
        bPredefinedUsed = false;
        std::cout << "File <<" << FileName << ">> not found!" << std::endl;
        // Nobody reads the console of a batch run: a constraint that was
        // asked for must not be dropped silently.
        if (!ConsoleAttended()) {
            std::cout << "Exiting program." << std::flush;
            ExitProgram(3);
        }
        return;
    }
    bPredefinedUsed = true;
    std::string sLine;
    while (ReadSequenceLine(ifsIncluded, sLine)) {
        cut(sLine);
        cut(Comp(sLine));
    }
    CheckInputRead(ifsIncluded, FileName, 3);
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
}

// Asks whether to go on without neighbouring sequences; ends the run on no.
static void AskContinueWithoutNeighbours()
{
    std::cout << "Continue without neighboringsequences? [y]" << std::endl;
    char cAnswer = ' ';
    if (!ReadConsoleChar(cAnswer)) cAnswer = ' ';
    if (cAnswer == 'y') return;
    std::cout << "Exiting program." << std::flush;
    ExitProgram(3);
}

void LoadNeighbouringFile()
{
    cFileNameNeighboursequences.resize(std::strlen(cFileNameNeighboursequences.c_str()));
    std::ifstream ifsNeighbours(cFileNameNeighboursequences);
    if (!ifsNeighbours.is_open()) {
        bNeighboringsequences = false;
        std::cout << "File <<" << cFileNameNeighboursequences << ">> not found!" << std::endl;
        AskContinueWithoutNeighbours();
        return;
    }
    size_t uiLinesBefore = vsStartsequences.size();
    std::string sLine;
    while (ReadSequenceLine(ifsNeighbours, sLine)) {
        // An empty line is no neighbour: pairing a strand with it would
        // impose nothing.
        if (sLine.empty()) continue;
        vsStartsequences.push_back(sLine);
        cut(sLine);
        cut(Comp(sLine));
    }
    CheckInputRead(ifsNeighbours, cFileNameNeighboursequences, 3);
    // An empty file is treated like a missing one: neighbouring mode must
    // not begin without a sequence to pair with.
    if (vsStartsequences.size() == uiLinesBefore) {
        bNeighboringsequences = false;
        std::cout << "File <<" << cFileNameNeighboursequences << ">> holds no sequences!" << std::endl;
        AskContinueWithoutNeighbours();
        return;
    }
    bNeighboringsequences = true;
    std::cout << vsForb0.size() << " forbidden critons" << std::endl;
    std::cout << vsStartsequences.size() << " in vsStartsequences" << std::endl;
}

// Reads forbidden.txt once (later calls do nothing): its non-empty lines,
// with the line ends and letters of ReadSequenceLine, are kept for Read.
static void LoadForbiddenFile()
{
    if (bForbiddenLoaded) return;
    bForbiddenLoaded = true;
    std::ifstream ifsForbidden("forbidden.txt");
    bForbiddenFound = ifsForbidden.is_open();
    if (!bForbiddenFound) return;
    std::string sLine;
    // An empty entry would occur in every strand and forbid them all.
    while (ReadSequenceLine(ifsForbidden, sLine)) {
        if (!sLine.empty()) vsForbiddenLines.push_back(sLine);
    }
    bForbiddenBroken = ifsForbidden.bad();
}

const std::vector<std::string>* ForbiddenEntries()
{
    LoadForbiddenFile();
    return bForbiddenFound ? &vsForbiddenLines : nullptr;
}

bool ForbiddenFileBroken()
{
    LoadForbiddenFile();
    return bForbiddenBroken;
}

void Read()
{
    LoadForbiddenFile();
    if (!bForbiddenFound) {
        std::cout << "No file with forbidden sequences found. If needed, please create file "
                     "<<forbidden.txt>> with one sequence per line."
                  << std::endl
                  << std::endl;
        return;
    }
    if (bForbiddenBroken) {
        std::cerr << "Error reading <<forbidden.txt>>. Exit programm." << std::endl;
        ExitProgram(3);
    }
    for (const std::string& sEntry : vsForbiddenLines) WriteToForb(sEntry);
}
