// VARNO: designs sets of DNA strands that do not hybridise with one another,
// with themselves or with given sequences. main prepares the process (its
// standard streams, signals and allocation failures) and hands the command
// line to RunCommandLine (modDriver), which the Python module calls too.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

#include "modDriver.h"
#include "module/modShared.h"

// A closed standard stream would be handed to the next file the program
// opens, so console text would land in a set file and answers would be read
// from the configuration: each closed one is opened on /dev/null instead.
static void OpenClosedStandardStreams()
{
    for (int iFd = 0; iFd <= 2; ++iFd) {
        if (fcntl(iFd, F_GETFD) != -1 || errno != EBADF) continue;
        const int iOpened = open("/dev/null", iFd == 0 ? O_RDONLY : O_WRONLY);
        if (iOpened != iFd && iOpened != -1) close(iOpened);
    }
}

int main(int argc, char** argv)
{
    OpenClosedStandardStreams();
    // Under a file-size limit (ulimit -f, as batch schedulers set it) the
    // kernel would kill the process in the middle of a record; ignored, a
    // write past the limit fails with EFBIG, is cut back, and the run ends
    // with its write-failure message and status 3.
    std::signal(SIGXFSZ, SIG_IGN);
    // Ctrl-C, a scheduler's SIGTERM and the SIGHUP of a closed terminal end
    // the run with its files marked.
    InstallInterruptHandlers();
    // A failed allocation ends the run with a message and status 4.
    std::set_new_handler(&OutOfMemory);
    try {
        return RunCommandLine(argc, argv);
    } catch (const std::bad_alloc&) {
        OutOfMemory();
    }
}
