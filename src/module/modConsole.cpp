#include "modConsole.h"

#include <unistd.h>

#include <fstream>
#include <iostream>

#include "modOptions.h"

// While quiet, std::cout writes to /dev/null and the real standard output
// is kept here, for the errors.
static std::ofstream ofsQuiet;
static std::streambuf* pbufStandardOut = nullptr;
static std::ostream osErrorOut(nullptr);

bool ConsoleAttended()
{
    return !bOptBatch;
}

bool ReadConsoleChar(char& cAnswer)
{
    // Returns before std::cin is touched, so cAnswer keeps the caller's value in batch mode.
    if (!ConsoleAttended()) return false;
    return static_cast<bool>(std::cin >> cAnswer);
}

bool ReadConsoleWord(std::string& sWord)
{
    if (!ConsoleAttended()) return false;
    return static_cast<bool>(std::cin >> sWord);
}

void ConsolePause(unsigned uiSeconds)
{
    if (ConsoleAttended()) sleep(uiSeconds);
}

void ConsoleWaitForKey()
{
    if (ConsoleAttended()) std::cin.get();
}

void ConsoleQuietBegin()
{
    if (pbufStandardOut != nullptr) return;
    ofsQuiet.open("/dev/null");
    // Without /dev/null nothing is held back: better too much than nothing.
    if (!ofsQuiet.is_open()) return;
    std::cout.flush();
    pbufStandardOut = std::cout.rdbuf(ofsQuiet.rdbuf());
    osErrorOut.rdbuf(pbufStandardOut);
}

void ConsoleQuietEnd()
{
    if (pbufStandardOut == nullptr) return;
    std::cout.rdbuf(pbufStandardOut);
    pbufStandardOut = nullptr;
    ofsQuiet.close();
}

std::ostream& ConsoleErrorOut()
{
    // Not quiet: std::cout itself, so that the order of lines is kept.
    return pbufStandardOut != nullptr ? osErrorOut : std::cout;
}
