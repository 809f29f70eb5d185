// Output: the run's date-and-time directory and the run log with the
// configuration used. The set files and the exports belong to modRecords.
#pragma once

#include <cstdint>
#include <string>

extern std::string Name;                // output directory followed by "/"; set once per run
extern const char* const apcNotice[10]; // licence notice shown in the banner and the log

// Empties Name.
void ResetOutput();

// Build date and time of the program, "Mmm dd yyyy hh:mm:ss" (20 characters).
const char* BuildStamp();

// Directory name for the current local time, YYYYMMDD_hhmmss. Ends the
// process with status 7 when the clock gives no local time (ClockNow).
std::string NameFolder();

// Sets Name and creates the directory (mode 755): the dated one, or the
// directory of -o with its parents, which may exist only when empty. Ends
// the process with status 1 and the path and reason when that fails.
void CreateOutputDirectory();

// Writes Name + "log.txt" with the settings in effect and forces it to
// disk. Ends the process with status 3 when the log cannot be written
// completely.
void WriteLog();
