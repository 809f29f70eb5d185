#include "modShared.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <stdexcept>
#include <vector>

// The signals that interrupt a run: a closed terminal or a killed ssh
// session (SIGHUP), Ctrl-C (SIGINT), a scheduler's or a plain kill (SIGTERM).
static const int aiInterruptSignals[] = {SIGHUP, SIGINT, SIGTERM};

void (*pfnExitHook)(int iStatus) = nullptr;
int iFileFaultCountdown = 0;
int iThreadFaultCountdown = 0;
int iFileError = 0;
volatile std::sig_atomic_t iInterruptSignal = 0;
void (*pfnInterruptHook)(int iSignal) = nullptr;

// True until DeferInterrupts: the handler ends the process itself.
static volatile std::sig_atomic_t bInterruptAtOnce = 1;

// Set when a part of RunThreadParts failed: the other parts stop early.
static std::atomic<bool> bThreadPartFailed{false};
// True once the warning about threads that could not be started was shown.
static bool bThreadShortfallTold = false;
// True on a thread while it runs a part of RunThreadParts: a failed
// allocation there throws to the part instead of ending the process under
// the other threads.
static thread_local bool bInThreadPart = false;

// True when the fault-injection countdown says this operation must fail.
// Only tests set the countdown; in a run it costs one comparison per file
// operation, far below the system call beside it, so it stays compiled in.
static bool InjectedFault()
{
    if (iFileFaultCountdown <= 0 || --iFileFaultCountdown != 0) return false;
    iFileError = EIO;
    return true;
}

void ResetShared()
{
    pfnExitHook = nullptr;
    iFileFaultCountdown = 0;
    iThreadFaultCountdown = 0;
    iFileError = 0;
    iInterruptSignal = 0;
    pfnInterruptHook = nullptr;
    bInterruptAtOnce = 1;
    bThreadPartFailed = false;
    bThreadShortfallTold = false;
}

void ExitProgram(int iStatus)
{
    std::cout.flush();
    std::cerr.flush();
    if (pfnExitHook != nullptr) pfnExitHook(iStatus);
    std::exit(iStatus);
}

const char* SignalName(int iSignal)
{
    switch (iSignal) {
    case SIGHUP: return "SIGHUP";
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
    }
}

// Only async-signal-safe calls: write, _exit and sigaction. The default
// action is restored first, so that a second signal ends the run at once.
static void CatchInterrupt(int iSignal)
{
    struct sigaction saDefault = {};
    saDefault.sa_handler = SIG_DFL;
    for (int iEach : aiInterruptSignals) sigaction(iEach, &saDefault, nullptr);
    // After a hang-up the console may be a pipe without a reader (a lost ssh
    // session): a write there must fail, not kill the run before its marks.
    if (iSignal == SIGHUP) {
        struct sigaction saIgnore = {};
        saIgnore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &saIgnore, nullptr);
    }
    if (bInterruptAtOnce) {
        static const char acHead[] = "Interrupted by ";
        static const char acTail[] = ": no result was written.\n";
        const char* pcName = SignalName(iSignal);
        ssize_t iIgnored = write(STDERR_FILENO, acHead, sizeof acHead - 1);
        iIgnored = write(STDERR_FILENO, pcName, strlen(pcName));
        iIgnored = write(STDERR_FILENO, acTail, sizeof acTail - 1);
        (void)iIgnored;
        _exit(128 + iSignal);
    }
    iInterruptSignal = iSignal;
}

void InstallInterruptHandlers()
{
    struct sigaction saCatch = {};
    saCatch.sa_handler = &CatchInterrupt;
    saCatch.sa_flags = SA_RESTART;
    sigemptyset(&saCatch.sa_mask);
    for (int iSignal : aiInterruptSignals) sigaddset(&saCatch.sa_mask, iSignal);
    for (int iSignal : aiInterruptSignals) {
        // A signal the shell ignores (a background job of sh) stays ignored.
        struct sigaction saOld = {};
        if (sigaction(iSignal, nullptr, &saOld) == 0 && saOld.sa_handler == SIG_IGN) continue;
        sigaction(iSignal, &saCatch, nullptr);
    }
}

void DeferInterrupts()
{
    bInterruptAtOnce = 0;
}

void Interrupted()
{
    const int iSignal = iInterruptSignal;
    iInterruptSignal = 0;
    if (pfnInterruptHook != nullptr) pfnInterruptHook(iSignal);
    ExitProgram(128 + iSignal);
}

// The address-space limit (ulimit -v, prlimit --as) is the one bound on
// memory that the process can read for itself; it is named when set.
static void AddressSpaceNote()
{
    struct rlimit rlSpace;
    if (getrlimit(RLIMIT_AS, &rlSpace) != 0 || rlSpace.rlim_cur == RLIM_INFINITY) return;
    std::cerr << "The address space of this process is limited to " << (rlSpace.rlim_cur >> 20) << " MiB (ulimit -v)."
              << std::endl;
}

void OutOfMemory()
{
    if (bInThreadPart) throw std::bad_alloc();
    std::cerr << "Not enough memory to continue." << std::endl;
    AddressSpaceNote();
    ExitProgram(4);
}

// One part of RunThreadParts: what it runs and where its failure goes.
struct ThreadPart {
    const std::function<void(uint32_t)>* pfnPart; // the work
    uint32_t uiPart;                              // its number
    std::exception_ptr epFailure;                 // what it threw, null while nothing
};

// Runs one part; a failure is kept and tells the other parts to stop.
static void RunPart(ThreadPart& tp)
{
    try {
        (*tp.pfnPart)(tp.uiPart);
    } catch (...) {
        tp.epFailure = std::current_exception();
        bThreadPartFailed.store(true);
    }
}

static void* ThreadPartEntry(void* pvPart)
{
    bInThreadPart = true;
    RunPart(*static_cast<ThreadPart*>(pvPart));
    return nullptr;
}

// Starts a thread for tp; 0 or the error (EAGAIN under a process or memory
// limit, or when the test countdown says this start must fail).
static int StartPart(pthread_t& thread, const pthread_attr_t* pattr, ThreadPart& tp)
{
    if (iThreadFaultCountdown > 0 && --iThreadFaultCountdown == 0) return EAGAIN;
    return pthread_create(&thread, pattr, ThreadPartEntry, &tp);
}

// Tells once per run that fewer threads than asked for could be started.
static void TellThreadShortfall(uint32_t uiStarted, uint32_t uiParts, int iError)
{
    if (bThreadShortfallTold) return;
    bThreadShortfallTold = true;
    std::cerr << "warning: only " << uiStarted << " of " << uiParts << " threads could be started (" << strerror(iError)
              << "); the work goes on with fewer, more slowly." << std::endl;
}

// After the join: a failed part ends the run, memory failures with status 4.
static void EndFailedParts(std::vector<ThreadPart>& vParts)
{
    for (ThreadPart& tp : vParts) {
        if (!tp.epFailure) continue;
        bThreadPartFailed = false;
        try {
            std::rethrow_exception(tp.epFailure);
        } catch (const std::bad_alloc&) {
            OutOfMemory();
        } catch (const std::length_error&) {
            OutOfMemory();
        }
    }
}

void RunThreadParts(uint32_t uiParts, size_t uiStackBytes, const std::function<void(uint32_t)>& fnPart)
{
    if (uiParts <= 1) {
        if (uiParts == 1) fnPart(0);
        return;
    }
    // Everything the threads share is allocated before the first starts.
    std::vector<ThreadPart> vParts(uiParts);
    std::vector<pthread_t> vThreads;
    vThreads.reserve(uiParts);
    std::vector<uint32_t> vuiLeft;
    vuiLeft.reserve(uiParts);
    for (uint32_t t = 0; t < uiParts; ++t) vParts[t] = ThreadPart{&fnPart, t, nullptr};
    bThreadPartFailed = false;
    pthread_attr_t attrThread;
    const bool bAttr = pthread_attr_init(&attrThread) == 0;
    if (bAttr && uiStackBytes != 0) pthread_attr_setstacksize(&attrThread, uiStackBytes);
    int iStartError = bAttr ? 0 : EAGAIN;
    for (uint32_t t = 1; t < uiParts; ++t) {
        pthread_t thread;
        if (iStartError == 0) iStartError = StartPart(thread, &attrThread, vParts[t]);
        if (iStartError == 0) vThreads.push_back(thread);
        else vuiLeft.push_back(t);
    }
    const bool bOuter = bInThreadPart;
    bInThreadPart = true;
    RunPart(vParts[0]);
    for (uint32_t t : vuiLeft)
        if (!bThreadPartFailed.load()) RunPart(vParts[t]);
    bInThreadPart = bOuter;
    for (pthread_t thread : vThreads) pthread_join(thread, nullptr);
    if (bAttr) pthread_attr_destroy(&attrThread);
    if (iStartError != 0) TellThreadShortfall(uint32_t(vThreads.size()) + 1, uiParts, iStartError);
    EndFailedParts(vParts);
}

bool ThreadPartsStop()
{
    return bThreadPartFailed.load(std::memory_order_relaxed);
}

void CheckInputRead(const std::istream& isFile, const std::string& sName, int iStatus)
{
    if (!isFile.bad()) return;
    std::cerr << "Error reading <<" << sName << ">>. Exit programm." << std::endl;
    ExitProgram(iStatus);
}

bool ReadTextLine(std::istream& isFile, std::string& sLine)
{
    if (!std::getline(isFile, sLine)) return false;
    if (!sLine.empty() && sLine.back() == '\r') sLine.pop_back();
    return true;
}

// Notes errno as the reason of a failed step and reports the failure.
static bool Failed()
{
    iFileError = errno != 0 ? errno : EIO;
    return false;
}

// Writes the whole text at the descriptor's position. A record normally
// goes out in one write(2), so that a process killed between two calls
// never leaves part of it behind; only a short write (a size limit or a
// full device reached) is continued, and the call after it reports why.
static bool WriteAll(int iFd, const std::string& sText)
{
    size_t uiDone = 0;
    while (uiDone < sText.size()) {
        const ssize_t iWritten = write(iFd, sText.data() + uiDone, sText.size() - uiDone);
        if (iWritten < 0 && errno == EINTR) continue;
        if (iWritten < 0) return Failed();
        if (iWritten == 0) {
            iFileError = ENOSPC;
            return false;
        }
        uiDone += size_t(iWritten);
    }
    return true;
}

// Open, write and close, with a fault check at each of the four steps a
// record takes (open, write, flush, close); a failed append is cut back to
// the size the file had, so that no partial record stays behind.
static bool WriteWhole(int iDirFd, const std::string& sName, const char* pcMode, const std::string& sText,
                       off_t* pliOldSize)
{
    if (pliOldSize != nullptr) *pliOldSize = 0;
    if (InjectedFault()) return false;
    const bool bAppend = pcMode[0] == 'a';
    const int iFlags = O_WRONLY | O_CREAT | O_CLOEXEC | (bAppend ? O_APPEND : O_TRUNC);
    const int iFd = openat(iDirFd, sName.c_str(), iFlags, 0666);
    if (iFd < 0) return Failed();
    off_t liOldSize = -1;
    struct stat stFile;
    if (bAppend && fstat(iFd, &stFile) == 0) liOldSize = stFile.st_size;
    if (pliOldSize != nullptr && liOldSize > 0) *pliOldSize = liOldSize;
    bool bOk = !InjectedFault(); // the write
    if (bOk) bOk = WriteAll(iFd, sText);
    // The write goes straight to the descriptor, with no buffer to flush;
    // the flush keeps its fault point so that each record still takes four
    // steps, as the fault tests count them.
    if (InjectedFault()) bOk = false;
    if (InjectedFault()) bOk = false; // the close
    if (!bOk && liOldSize >= 0) (void)ftruncate(iFd, liOldSize);
    if (close(iFd) != 0 && bOk) {
        bOk = Failed();
        if (liOldSize >= 0) (void)CutFileAt(iDirFd, sName, liOldSize);
    }
    return bOk;
}

bool WriteFileAt(int iDirFd, const std::string& sName, const char* pcMode, const std::string& sText, off_t* pliOldSize)
{
    // A record is written whole or not at all, also under Ctrl-C: the
    // signals wait until the file is closed.
    sigset_t setHold, setBefore;
    sigemptyset(&setHold);
    for (int iSignal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&setHold, iSignal);
    sigprocmask(SIG_BLOCK, &setHold, &setBefore);
    const bool bOk = WriteWhole(iDirFd, sName, pcMode, sText, pliOldSize);
    sigprocmask(SIG_SETMASK, &setBefore, nullptr);
    return bOk;
}

bool WriteFileChecked(const std::string& sPath, const char* pcMode, const std::string& sText)
{
    return WriteFileAt(AT_FDCWD, sPath, pcMode, sText);
}

bool CutFileAt(int iDirFd, const std::string& sName, off_t liSize)
{
    const int iFd = openat(iDirFd, sName.c_str(), O_WRONLY | O_CLOEXEC);
    if (iFd < 0) return false;
    const bool bOk = ftruncate(iFd, liSize) == 0;
    return close(iFd) == 0 && bOk;
}

bool SyncFileAt(int iDirFd, const std::string& sName)
{
    if (InjectedFault()) return false;
    // Any descriptor can be synced: a file that its mode (the umask) keeps
    // from being read is opened for writing instead.
    int iFd = openat(iDirFd, sName.c_str(), O_RDONLY | O_CLOEXEC);
    if (iFd < 0 && errno == EACCES) iFd = openat(iDirFd, sName.c_str(), O_WRONLY | O_CLOEXEC);
    if (iFd < 0) return Failed();
    bool bOk = true;
    if (InjectedFault()) bOk = false;
    else if (fsync(iFd) != 0) bOk = Failed();
    if (close(iFd) != 0 && bOk) bOk = Failed();
    return bOk;
}

bool SyncFileChecked(const std::string& sPath)
{
    return SyncFileAt(AT_FDCWD, sPath);
}

// A reading of the clock is usable when the calendar functions can turn it
// into a local date with its year from 0 to the largest int and into the
// ctime text: a year before 0 would name a directory with a minus sign.
static bool ClockUsable(std::time_t tNow)
{
    if (tNow == std::time_t(-1)) return false;
    std::tm tmNow;
    if (localtime_r(&tNow, &tmNow) == nullptr || tmNow.tm_year < -1900 || tmNow.tm_year > INT_MAX - 1900) return false;
    char acText[64];
    return ctime_r(&tNow, acText) != nullptr;
}

[[noreturn]] static void ClockFailure(std::time_t tNow)
{
    std::cerr << "The system clock reads " << static_cast<long long>(tNow)
              << " seconds since 1970, which cannot be shown as a local date and time. Set the clock right."
              << std::endl;
    ExitProgram(7);
}

std::time_t ClockNow()
{
    const std::time_t tNow = std::time(nullptr);
    if (!ClockUsable(tNow)) ClockFailure(tNow);
    return tNow;
}

std::string ClockText(std::time_t tWhen)
{
    char acText[64];
    if (!ClockUsable(tWhen) || ctime_r(&tWhen, acText) == nullptr) ClockFailure(tWhen);
    return acText;
}

std::tm LocalClock(std::time_t tWhen)
{
    std::tm tmWhen;
    if (!ClockUsable(tWhen) || localtime_r(&tWhen, &tmWhen) == nullptr) ClockFailure(tWhen);
    return tmWhen;
}

std::string Plural(uint64_t uiCount, const char* pcOne, const char* pcMany)
{
    return std::to_string(uiCount) + " " + (uiCount == 1 ? pcOne : pcMany);
}
