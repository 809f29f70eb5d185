// Output: the run's date-and-time directory and the run log with the
// configuration used. The set files and the exports belong to modRecords.
#pragma once

#include <cstdint>
#include <string>

extern std::string Name;                // output directory followed by "/"; set once per run
extern const char* const apcNotice[10]; // licence notice shown in the banner and the log
// The run directory as descriptors, opened once when it is made, so that
// every record reaches the directory the run claimed even when its path is
// later replaced (a symbolic link swapped in).
extern int iRunParentFd;        // the directory that holds it, -1 when unknown (no swap by name then)
extern std::string sRunDirBase; // the run directory's name in iRunParentFd

// Empties Name and closes the descriptors of the run directory.
void ResetOutput();

// Build date and time of the program, "Mmm dd yyyy hh:mm:ss" (20 characters).
const char* BuildStamp();

// Sets Name and creates the directory (mode 755): the dated one, or the
// directory of -o with its parents, which may exist only when empty. The
// run claims it by creating log.txt there exclusively, so that of several
// runs started into one directory exactly one goes on. Ends the process
// with status 1 and the path and reason when that fails (status 3 when
// log.txt cannot be created for another reason than an earlier one).
void CreateOutputDirectory();

// The descriptor of the run directory. A caller that set Name itself (a
// test) gets Name opened, again whenever that path names another
// directory. -1, with the reason in iFileError, when it cannot be opened.
int RunDirectory();

// The run directory has been swapped for a new one, open as iNewFd: the
// old descriptor is closed and iNewFd used from now on.
void SetRunDirectory(int iNewFd);

// Writes Name + "log.txt" with the settings in effect and forces it to
// disk. Ends the process with status 3 when the log cannot be written
// completely.
void WriteLog();
