// Console input and the quiet console: every question the program asks and every pause it makes
// read standard input here, so that a batch run (--batch, --check), which
// never reads it and never waits, is decided in one place.
#pragma once

#include <ostream>
#include <string>

// True unless --batch (or --check) says nobody answers the console.
bool ConsoleAttended();

// Reads one answer character from standard input, skipping blanks and line
// ends; false at the end of input, and always in batch mode.
bool ReadConsoleChar(char& cAnswer);

// Reads one word (the characters up to the next blank or line end, after
// skipping blanks and line ends) from standard input; false at the end of
// input, and always in batch mode.
bool ReadConsoleWord(std::string& sWord);

// Waits uiSeconds so that a message can be read; not in batch mode.
void ConsolePause(unsigned uiSeconds);

// Waits for one character (a key press with Enter); not in batch mode.
void ConsoleWaitForKey();

// --quiet: from now on standard output discards what is written to it
// (the banner, file notes, strands, attempts), until ConsoleQuietEnd.
void ConsoleQuietBegin();

// Standard output takes text again (for the closing summary).
void ConsoleQuietEnd();

// Standard output even while it is quiet: for errors, which --quiet keeps.
std::ostream& ConsoleErrorOut();
