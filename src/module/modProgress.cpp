#include "modProgress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "modOptions.h"
#include "modRandom.h"
#include "modShared.h"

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
static Clock::time_point tRunStart;   // when the run began (ProgressInit), for the wall time
static SearchFigures shuffleFigures;  // the search's figures while a shuffle runs

void ResetProgress()
{
    bProgressOn = false;
    bShown = false;
    tQuietSince = Clock::now();
    tLastDraw = Clock::time_point();
    uiProgressSet = 0;
    tSetStart = Clock::now();
    tRunStart = Clock::now();
    shuffleFigures = SearchFigures();
}

// The shuffles of the search look for a signal and at the clock through
// this; the line shows the figures the search handed over before the shuffle.
static void ShuffleTick()
{
    CheckInterrupt();
    ProgressSearch(uiProgressSet, shuffleFigures);
}

void ProgressInit()
{
    bProgressOn = !bOptNoProgress && !bOptQuiet && isatty(STDERR_FILENO) == 1;
    tQuietSince = Clock::now();
    tRunStart = tQuietSince;
    pfnShuffleTick = &ShuffleTick;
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

// uiPart of uiAll as "45 % (uiPart of uiAll)".
static std::string Share(uint64_t uiPart, uint64_t uiAll)
{
    const unsigned uiPercent = uiAll == 0 ? 100u : unsigned(uiPart * 100 / uiAll);
    return std::to_string(uiPercent) + " % (" + std::to_string(uiPart) + " of " + std::to_string(uiAll) + ")";
}

void ProgressEnumeration(uint32_t uiPass, uint32_t uiLen, uint64_t uiDone, uint64_t uiTotal)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    if (!Due(tNow)) return;
    Draw("critons of " + std::to_string(uiLen) + " letters: pass " + std::to_string(uiPass) + " of 2, " +
             Share(uiDone, uiTotal),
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

void ProgressSearch(uint32_t uiSet, const SearchFigures& figures)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    FollowSet(uiSet, tNow);
    if (!Due(tNow)) return;
    Draw("set " + std::to_string(uiSet) + ": " + std::to_string(figures.uiStrands) + " strands, attempt " +
             std::to_string(figures.uiAttempt) + " of " + std::to_string(figures.uiAttempts) + ", dead ends " +
             std::to_string(figures.uiDeadEnds) + " of " + std::to_string(figures.uiBudget) + ", " +
             Elapsed(tNow - tSetStart),
         tNow);
}

void ProgressShuffleFigures(const SearchFigures& figures)
{
    shuffleFigures = figures;
}

void ProgressWalk(uint32_t uiSet, const char* pcPhase, uint64_t uiStrands, uint64_t uiInUse, uint64_t uiWindows,
                  uint64_t uiTraced, uint64_t uiWalked)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    FollowSet(uiSet, tNow);
    if (!Due(tNow)) return;
    std::string sText = "set " + std::to_string(uiSet) + ": " + pcPhase + ", ";
    // The trail cover first walks the windows forward, then traces them
    // back into strands: the second figure grows while the first stands.
    if (uiWalked != 0) sText += "traced back " + Share(uiTraced, uiWalked) + ", ";
    Draw(sText + std::to_string(uiStrands) + " strands, windows in use " + Share(uiInUse, uiWindows) + ", " +
             Elapsed(tNow - tSetStart),
         tNow);
}

void ProgressImprove(uint32_t uiSet, uint64_t uiSize, uint64_t uiStartSize, uint64_t uiMoves, double dLeft)
{
    if (!bProgressOn) return;
    const Clock::time_point tNow = Clock::now();
    FollowSet(uiSet, tNow);
    if (!Due(tNow)) return;
    const long liLeft = dLeft > 0 ? long(dLeft + 0.999) : 0;
    Draw("set " + std::to_string(uiSet) + ": improving, " + std::to_string(uiSize) + " strands (" +
             std::to_string(uiStartSize) + " at start), " + std::to_string(uiMoves) + " moves, " +
             std::to_string(liLeft) + " s left, " + Elapsed(tNow - tSetStart),
         tNow);
}

void ProgressSummary(const std::string& sDir, const std::vector<std::string>& vsSets)
{
    if (!bProgressOn) return;
    ProgressQuiet();
    char acWall[32];
    std::snprintf(acWall, sizeof acWall, "%.1f", std::chrono::duration<double>(Clock::now() - tRunStart).count());
    std::string sText = "Results in " + (sDir.empty() ? std::string("./") : sDir) + ":\n";
    for (const std::string& sSet : vsSets) sText += "  " + sSet + "\n";
    sText += "Wall time: " + std::string(acWall) + " s\n";
    WriteStatus(sText);
}
