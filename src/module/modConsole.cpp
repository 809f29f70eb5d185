/*
 * Gates standard input and pauses on bOptBatch, read afresh at each call.
 */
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
