#include "modSeqFiles.h"

#include <cstring>
#include <fstream>
#include <iostream>

#include "modChecks.h"
#include "modConfig.h"
#include "modShared.h"

std::vector<std::string> vsForb0;
std::vector<std::string> vsStartsequences;

SubstringIndex idxForb0;

void ResetSeqFiles()
{
    vsForb0.clear();
    vsStartsequences.clear();
    IndexClear(idxForb0);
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
        return;
    }
    bPredefinedUsed = true;
    std::string sLine;
    while (std::getline(ifsIncluded, sLine)) {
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
    if (!(std::cin >> cAnswer)) cAnswer = ' ';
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
    while (std::getline(ifsNeighbours, sLine)) {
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

void Read()
{
    std::ifstream ifsForbidden("forbidden.txt");
    if (!ifsForbidden.is_open()) {
        std::cout << "No file with forbidden sequences found. If needed, please create file "
                     "<<forbidden.txt>> with one sequence per line." << std::endl << std::endl;
        return;
    }
    std::string sLine;
    while (std::getline(ifsForbidden, sLine)) WriteToForb(sLine);
    CheckInputRead(ifsForbidden, "forbidden.txt", 3);
}
