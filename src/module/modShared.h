// Shared helpers of every module: the one exit path of the program and the
// checked file helpers through which all output files are written, so that
// a failed open, write, flush or close is caught in one place.
#pragma once

#include <cstdint>
#include <string>

// Exit hook: when set, ExitProgram calls it instead of ending the process
// (tests and fuzz harnesses use it to carry on); null ends the process.
extern void (*pfnExitHook)(int iStatus);

// Countdown for fault injection in tests: when positive, it is decreased at
// every checked file operation and the operation at which it reaches 0 fails.
// 0 (the default) disables injection.
extern int iFileFaultCountdown;

// Restores the initial values of this module's state.
void ResetShared();

// Flushes standard output and ends the process with iStatus (or hands the
// status to the exit hook, which must not return normally).
[[noreturn]] void ExitProgram(int iStatus);

// Writes sText to the file sPath, opened in mode pcMode ("a" or "w"), then
// flushes and closes it. Returns false when any of these steps failed.
bool WriteFileChecked(const std::string& sPath, const char* pcMode, const std::string& sText);
