#include "modConsole.h"

#include <unistd.h>

#include <iostream>

#include "modOptions.h"

bool ConsoleAttended()
{
    return !bOptBatch;
}

bool ReadConsoleChar(char& cAnswer)
{
    if (!ConsoleAttended()) return false;
    return static_cast<bool>(std::cin >> cAnswer);
}

void ReadConsoleNumber(uint32_t& uiNumber)
{
    // As at the end of input.
    if (!ConsoleAttended()) {
        uiNumber = 0;
        return;
    }
    std::cin >> uiNumber;
}

void ConsolePause(unsigned uiSeconds)
{
    if (ConsoleAttended()) sleep(uiSeconds);
}

void ConsoleWaitForKey()
{
    if (ConsoleAttended()) std::cin.get();
}
