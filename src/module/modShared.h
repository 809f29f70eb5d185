// Shared helpers of every module: the one exit path of the program, the
// checked file helpers through which all output files are written, so that
// a failed open, write, sync or close is caught in one place, and the
// checked readings of the clock, and the start and join of the threads that
// share a job, so that no thread runs when the process ends.
#pragma once

#include <sys/types.h>

#include <csignal>
#include <cstdint>
#include <ctime>
#include <functional>
#include <istream>
#include <string>

// Why the last checked file operation failed: its errno (EIO for an
// injected fault), 0 while none failed. Read by the write-failure messages.
extern int iFileError;

// Exit hook: when set, ExitProgram calls it instead of ending the process
// (tests, fuzz harnesses and the Python module, which turns the end of a
// job into an exception); null ends the process.
extern void (*pfnExitHook)(int iStatus);

// Interruption (SIGHUP, SIGINT, SIGTERM): the handler only notes the signal, and
// the program acts on it at its next check, between two records or inside a
// long loop; a second signal ends the process at once.
extern volatile std::sig_atomic_t iInterruptSignal; // the signal caught, 0 while none (written by the handler)
extern void (*pfnInterruptHook)(int iSignal);       // writes what an interrupted run leaves (set by the records)

// Restores the initial values of this module's state.
void ResetShared();

// Flushes standard output and ends the process with iStatus (or hands the
// status to the exit hook, which must not return normally).
[[noreturn]] void ExitProgram(int iStatus);

// Prints "Not enough memory to continue." on standard error (and the
// address-space limit, when there is one) and ends the process with status
// 4. Installed as the new-handler, so that a failed allocation anywhere ends
// the run with a message instead of an abort; inside a part of
// RunThreadParts it throws std::bad_alloc instead, for the part to stop.
[[noreturn]] void OutOfMemory();

// Runs fnPart(0) .. fnPart(uiParts - 1) side by side: part 0 on the calling
// thread, each other part on a thread of its own (of uiStackBytes of stack,
// 0 for the default). A part whose thread cannot be started (a process or
// memory limit) runs on the calling thread after part 0, so the parts must
// not wait for one another; one warning line tells of the first such
// shortfall. Returns after every thread has been joined. A part that throws
// (std::bad_alloc when memory runs out) makes ThreadPartsStop true for the
// others; then a memory failure ends the process through OutOfMemory, any
// other exception is thrown again on the calling thread. Not for use
// inside a part: the parts of one call share the stop flag.
void RunThreadParts(uint32_t uiParts, size_t uiStackBytes, const std::function<void(uint32_t)>& fnPart);

// True while the parts of RunThreadParts must stop early because one of
// them failed; long loops of a part read it between steps.
bool ThreadPartsStop();

// Installs the handlers of SIGHUP, SIGINT and SIGTERM. Until DeferInterrupts, a
// signal ends the process at once with one line on standard error and
// status 128 + its number: nothing has been written that it could cut.
void InstallInterruptHandlers();

// From now on a signal is only noted, for CheckInterrupt to act on.
void DeferInterrupts();

// Ends the run after a signal: clears the note, calls pfnInterruptHook
// (when set) and ends the process with status 128 + the signal number.
[[noreturn]] void Interrupted();

// Cheap enough for any loop: acts on a noted signal, else returns.
inline void CheckInterrupt()
{
    if (iInterruptSignal != 0) Interrupted();
}

// The name of an interrupting signal as the messages show it ("SIGINT",
// "SIGHUP").
const char* SignalName(int iSignal);

// Writes sText to the file sPath, opened in mode pcMode ("a" or "w"), in
// one write(2) call, then closes it. Returns false when any step failed; a
// failed append is cut back to the file's previous end, so that the file
// holds whole records only. Interrupt and termination signals are held off
// until the record is complete and take effect right after it.
bool WriteFileChecked(const std::string& sPath, const char* pcMode, const std::string& sText);

// WriteFileChecked for the file sName in the directory iDirFd (AT_FDCWD for
// the working directory). *pliOldSize, when given, receives the size the
// file had before (0 for a new one), for a caller that must cut it back.
bool WriteFileAt(int iDirFd, const std::string& sName, const char* pcMode, const std::string& sText,
                 off_t* pliOldSize = nullptr);

// Cuts the file sName in iDirFd back to liSize bytes (a record group that
// failed in a later file). Returns false when it cannot.
bool CutFileAt(int iDirFd, const std::string& sName, off_t liSize);

// Reads the next line of an input file like std::getline and drops one
// carriage return at its end, so that files with Windows line ends read
// like the same files with plain ones.
bool ReadTextLine(std::istream& isFile, std::string& sLine);

// Forces the file or directory sPath to disk (fsync). Returns false when it
// cannot be opened or synced; the caller treats that as a failed write.
bool SyncFileChecked(const std::string& sPath);

// SyncFileChecked for sName in the directory iDirFd; "." syncs the
// directory itself.
bool SyncFileAt(int iDirFd, const std::string& sName);

// The current calendar time. Ends the process with status 7 and a message
// on standard error when the clock fails or reads a time that the calendar
// functions cannot show as a local date (a year before 0 or beyond an int,
// or none).
std::time_t ClockNow();

// The ctime text of tWhen (24 characters and a line break for years up to
// 9999); ends the process like ClockNow when there is none.
std::string ClockText(std::time_t tWhen);

// The local broken-down time of tWhen; ends the process like ClockNow when
// there is none.
std::tm LocalClock(std::time_t tWhen);

// Ends the process with iStatus and "Error reading <<sName>>. Exit programm."
// on standard error when an input file that opened could not be read to its
// end (a directory, an I/O error): what was read of it cannot be trusted.
void CheckInputRead(const std::istream& isFile, const std::string& sName, int iStatus);

// A count with its noun for messages: "1 strand", "3 strands".
std::string Plural(uint64_t uiCount, const char* pcOne, const char* pcMany);
