/*
 * Prints the help and version texts on standard output. PrintUsage writes in three steps: the
 * options with their defaults filled in, the configuration keys through PrintConfigKeys, then the
 * Seed key, the files and the exit statuses. Neither function ends the process, so the exit status
 * is left to the caller. The descriptions are plain literals that nothing ties to the code they
 * describe, so a change of behaviour there needs a matching change here.
 */
#include "modUsage.h"

#include <iostream>

#include "modConfig.h"
#include "modOptions.h"

// The improvement time, patience and thread count are read when the function runs. A call made
// after one of these variables has been assigned shows the assigned value behind the word
// "default".
void PrintUsage()
{
    // Adjacent literals join into one string, so each line must carry its own line break.
    // Descriptions start after 19 characters: "-o, --output DIR" with its indent takes 18 and just
    // fits, while "--improve-time SECONDS" is longer and has its description on the next line.
    // Each default is printed inside a line, its closing bracket in the literal that follows.
    std::cout << "Usage: varno [options] [configuration-file]\n"
                 "       varno -h | --help | --version\n"
                 "\n"
                 "VARNO designs sets of DNA strands that do not hybridise with one another,\n"
                 "with themselves or with given sequences (included, neighbouring and\n"
                 "forbidden sequence files named in the configuration).\n"
                 "\n"
                 "The settings are read from the configuration file named on the command\n"
                 "line, or without one from config.txt in the working directory (a default\n"
                 "config.txt is offered when it is missing). Results go to a new directory\n"
                 "named after the start time (YYYYMMDD_hhmmss): log.txt with the settings\n"
                 "used and the seed, and one file per set, Set1.txt, Set2.txt, ...\n"
                 "\n"
                 "Options (before the file name; -- ends them):\n"
                 "  --seed N         seed the random generator with N (wins over the Seed key);\n"
                 "                   the same seed and inputs give the same sets\n"
                 "  -o, --output DIR write the run's files into DIR (created with its parents;\n"
                 "                   refused with status 1 when DIR holds anything)\n"
                 "  --batch          never read standard input and never pause: every question\n"
                 "                   is answered no, a missing Included file ends the run\n"
                 "  --fasta          also write SetN.fasta beside each SetN.txt: records\n"
                 "                   >SetN_I gc=.. [deltaG=..] [neighbour=..], sequence on one line\n"
                 "  --tsv            also write strands.tsv in the run directory: one row per\n"
                 "                   strand, columns set, index, sequence, gc, deltaG, neighbour\n"
                 "  --walk           make large libraries (10^5 to 10^6 strands) fast: each\n"
                 "                   strand is walked base by base over the L_c windows still\n"
                 "                   free, kept in a bitmap instead of criton vectors; same\n"
                 "                   rules and set files, no per-strand console lines\n"
                 "  --no-progress    no status line on standard error (shown only on a\n"
                 "                   terminal, during stretches without other output)\n"
                 "  --check FILE     check the strands of FILE (a set file, FASTA, or one strand\n"
                 "                   per line) against the configuration instead of a run: one\n"
                 "                   line per violation, then a summary; implies --batch and\n"
                 "                   creates nothing; status 0 when all pass, 6 otherwise\n"
                 "  --improve        after each set's search, keep growing the set by taking\n"
                 "                   strands out and packing more into the freed windows;\n"
                 "                   the set file is then replaced by the larger set\n"
                 "  --improve-time SECONDS\n"
                 "                   bound on the improvement of one set (default "
              << uiOptImproveTime
              << ")\n"
                 "  --improve-patience N\n"
                 "                   the improvement stops after N moves without a gain\n"
                 "                   (default "
              << uiOptPatience
              << "); a seeded run that stops so is reproducible\n"
                 "  --jobs N         threads of the improvement (default "
              << uiOptJobs
              << "); the sets of a\n"
                 "                   seeded run depend on N but never on timing\n"
                 "  -h, --help       print this text\n"
                 "  --version        print the version\n"
                 "\n"
                 "Configuration keys (one key=value line each; lines starting with # are\n"
                 "comments):\n";
    // The text before this call ends with the heading of the keys and the text after it continues
    // their list, so the call must stay between the two and write to the same stream.
    PrintConfigKeys(std::cout);
    // Seed is not a key of the default file, so it gets its entry here. The status numbers repeat
    // values set elsewhere and must change with them: OutOfMemory exits with 4, ClockFailure with
    // 7, RunCheck with 2 for a file it cannot open, and a failed check returns 6. The one flush at
    // the end covers all three steps.
    std::cout << "  Seed (not in the default file; blank or missing: seeded from the clock)\n"
                 "      Seed of the random generator, recorded in log.txt for every run.\n"
                 "\n"
                 "Files: Included and Neighboring name sequence files (one sequence per line);\n"
                 "forbidden.txt in the working directory lists subsequences no strand may hold.\n"
                 "Windows line ends are accepted and a, c, g, t read as A, C, G, T.\n"
                 "\n"
                 "Exit status:\n"
                 "  0  the run completed (or --help, --version)\n"
                 "  1  the output directory could not be created\n"
                 "  2  bad command line, declined default config.txt, unreadable configuration\n"
                 "     or unreadable --check FILE\n"
                 "  3  an output file could not be written, a sequence file could not be read,\n"
                 "     or a missing neighbouring (in batch mode also included) file\n"
                 "  4  not enough memory\n"
                 "  5  the configuration has errors\n"
                 "  6  --check: a strand broke a rule, or FILE holds no strand\n"
                 "  7  the system clock cannot be read as a local date and time\n"
              << std::flush;
}

void PrintVersion()
{
    // std::endl also flushes, so the line is out before the function returns.
    std::cout << "VARNO " << version << std::endl;
}
