#include "modProgress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "modBaseComb.h"
#include "modConfig.h"
#include "modGener.h"
#include "modOptions.h"
#include "modRandom.h"

using Clock = std::chrono::steady_clock;

// Quiet stretch after which the line appears, and the least time between
// two redraws.
static const Clock::duration durQuiet = std::chrono::milliseconds(1000);
static const Clock::duration durRedraw = std::chrono::milliseconds(250);

static bool bProgressOn;              // the status line may be shown
static bool bShown;                   // a status line stands on the terminal
static Clock::time_point tQuietSince; // start of the current stretch without console output
static Clock::time_point tLastDraw;   // when the line was last drawn
static uint32_t uiProgressSet;        // set whose search the line describes
static Clock::time_point tSetStart;   // when that set's search began

void ResetProgress()
{
    bProgressOn = false;
    bShown = false;
    tQuietSince = Clock::now();
    tLastDraw = Clock::time_point();
    uiProgressSet = 0;
    tSetStart = Clock::now();
}

// The shuffles of the search look at the clock through this.
static void ShuffleTick()
{
    ProgressSearch(uiProgressSet);
}

void ProgressInit()
{
    bProgressOn = !bOptNoProgress && isatty(STDERR_FILENO) == 1;
    tQuietSince = Clock::now();
    if (bProgressOn) pfnShuffleTick = &ShuffleTick;
}

void ProgressSetStart(uint32_t uiSet)
{
    uiProgressSet = uiSet;
    tSetStart = Clock::now();
}

// Writes straight to the descriptor: the line must not wait in a buffer.
static void WriteStatus(const std::string& sText)
{
    ssize_t iIgnored = write(STDERR_FILENO, sText.data(), sText.size());
    (void)iIgnored;
}

void ProgressQuiet()
{
    if (!bProgressOn) return;
    if (bShown) WriteStatus("\r\033[K");
    bShown = false;
    tQuietSince = Clock::now();
}

// True when the line is due: a long enough quiet stretch, and no redraw
// within the last quarter second.
static bool Due(Clock::time_point tNow)
{
    return tNow - tQuietSince >= durQuiet && tNow - tLastDraw >= durRedraw;
}

static void Draw(const std::string& sText, Clock::time_point tNow)
{
    WriteStatus("\r\033[K" + sText);
    bShown = true;
    tLastDraw = tNow;
}

void ProgressEnumeration(uint32_t uiLen, uint64_t uiDone, uint64_t uiTotal)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    if (!Due(tNow)) return;
    const unsigned uiPercent = uiTotal == 0 ? 100u : unsigned(uiDone * 100 / uiTotal);
    Draw("critons of " + std::to_string(uiLen) + " letters: " + std::to_string(uiPercent) + " % (" +
             std::to_string(uiDone) + " of " + std::to_string(uiTotal) + ")",
         tNow);
}

// Elapsed time as h:mm:ss.
static std::string Elapsed(Clock::duration dur)
{
    const long liSeconds = long(std::chrono::duration_cast<std::chrono::seconds>(dur).count());
    char acText[32];
    std::snprintf(acText, sizeof acText, "%ld:%02ld:%02ld", liSeconds / 3600, liSeconds / 60 % 60, liSeconds % 60);
    return acText;
}

// A line about another set than before restarts the set's elapsed time.
static void FollowSet(uint32_t uiSet, Clock::time_point tNow)
{
    if (uiSet == uiProgressSet) return;
    uiProgressSet = uiSet;
    tSetStart = tNow;
}

void ProgressSearch(uint32_t uiSet)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    FollowSet(uiSet, tNow);
    if (!Due(tNow)) return;
    // At most MaxAttempt - 1 attempts are made, and at least one.
    const uint32_t uiAttempts = uiMaxAttempt > 2 ? uiMaxAttempt - 1 : 1;
    const uint32_t uiBudget = static_cast<uint32_t>(vsBasisCr.size()) * uiTerminationFactor;
    Draw("set " + std::to_string(uiSet) + ": " + std::to_string(uiSeqCount) + " strands, attempt " +
             std::to_string(uiAttempt) + " of " + std::to_string(uiAttempts) + ", dead ends " +
             std::to_string(uiCount) + " of " + std::to_string(uiBudget) + ", " + Elapsed(tNow - tSetStart),
         tNow);
}

void ProgressWalk(uint32_t uiSet, uint64_t uiStrands, uint64_t uiInUse, uint64_t uiWindows)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    FollowSet(uiSet, tNow);
    if (!Due(tNow)) return;
    const unsigned uiPercent = uiWindows == 0 ? 100u : unsigned(uiInUse * 100 / uiWindows);
    Draw("set " + std::to_string(uiSet) + ": " + std::to_string(uiStrands) + " strands, windows in use " +
             std::to_string(uiPercent) + " % (" + std::to_string(uiInUse) + " of " + std::to_string(uiWindows) + "), " +
             Elapsed(tNow - tSetStart),
         tNow);
}
