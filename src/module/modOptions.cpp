#include "modOptions.h"

#include <iostream>
#include <sstream>

#include "modConfig.h"
#include "modShared.h"

// Defaults of the improvement options.
static const uint32_t uiDefaultImproveTime = 60;
static const uint32_t uiDefaultJobs = 1;
static const uint32_t uiDefaultPatience = 4000;

bool bOptBatch;
bool bOptSeedGiven;
uint32_t uiOptSeed;
std::string sOptOutputDir;
bool bOptFasta;
bool bOptTsv;
bool bOptNoProgress;
std::string sOptCheckFile;
bool bOptImprove;
uint32_t uiOptImproveTime = uiDefaultImproveTime;  // before any reset too: --help shows it
uint32_t uiOptJobs = uiDefaultJobs;
uint32_t uiOptPatience = uiDefaultPatience;
bool bOptWalk;

void ResetOptions()
{
    bOptBatch = false;
    bOptSeedGiven = false;
    uiOptSeed = 0;
    sOptOutputDir.clear();
    bOptFasta = false;
    bOptTsv = false;
    bOptNoProgress = false;
    sOptCheckFile.clear();
    bOptImprove = false;
    uiOptImproveTime = uiDefaultImproveTime;
    uiOptJobs = uiDefaultJobs;
    uiOptPatience = uiDefaultPatience;
    bOptWalk = false;
}

static void PrintUsage()
{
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
              << uiOptImproveTime << ")\n"
                 "  --improve-patience N\n"
                 "                   the improvement stops after N moves without a gain\n"
                 "                   (default " << uiOptPatience << "); a seeded run that stops so is reproducible\n"
                 "  --jobs N         threads of the improvement (default " << uiOptJobs << "); the sets of a\n"
                 "                   seeded run depend on N but never on timing\n"
                 "  -h, --help       print this text\n"
                 "  --version        print the version\n"
                 "\n"
                 "Configuration keys (one key=value line each; lines starting with # are\n"
                 "comments):\n";
    PrintConfigKeys(std::cout);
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

[[noreturn]] static void RefuseArgument(const std::string& sWhat)
{
    std::cerr << "varno: " << sWhat << "\nTry 'varno --help' for the options." << std::endl;
    ExitProgram(2);
}

// The value of an option: after "=" in the same argument, else the next one.
static std::string OptionValue(int argc, char** argv, int& k, const std::string& sName, bool bInline,
                               const std::string& sInline)
{
    if (bInline) return sInline;
    if (k + 1 >= argc) RefuseArgument("option '" + sName + "' needs a value");
    return argv[++k];
}

// A whole number from 1 to uiMost, or the command line is refused.
static uint32_t BoundedNumber(const std::string& sValue, const std::string& sName, uint32_t uiMost)
{
    const bool bDigits =
        !sValue.empty() && sValue.size() <= 10 && sValue.find_first_not_of("0123456789") == std::string::npos;
    const uint64_t uiValue = bDigits ? std::stoull(sValue) : 0;
    if (uiValue < 1 || uiValue > uiMost)
        RefuseArgument("option '" + sName + "' needs a whole number from 1 to " + std::to_string(uiMost) + ", not '" +
                       sValue + "'");
    return uint32_t(uiValue);
}

std::vector<char*> ParseOptions(int argc, char** argv)
{
    std::vector<char*> vpcRest{argv[0]};
    int k = 1;
    for (; k < argc; ++k) {
        const std::string sArg = argv[k];
        if (sArg == "--") {
            ++k;
            break;
        }
        if (sArg.empty() || sArg[0] != '-') break;
        const std::string::size_type uiEq = sArg.rfind("--", 0) == 0 ? sArg.find('=') : std::string::npos;
        const std::string sName = sArg.substr(0, uiEq);
        const bool bInline = uiEq != std::string::npos;
        const std::string sInline = bInline ? sArg.substr(uiEq + 1) : std::string();
        if (sName == "-h" || sName == "--help") {
            PrintUsage();
            ExitProgram(0);
        } else if (sName == "--version") {
            std::cout << "VARNO " << version << std::endl;
            ExitProgram(0);
        } else if (sName == "--batch" && !bInline) {
            bOptBatch = true;
        } else if (sName == "--fasta" && !bInline) {
            bOptFasta = true;
        } else if (sName == "--tsv" && !bInline) {
            bOptTsv = true;
        } else if (sName == "--walk" && !bInline) {
            bOptWalk = true;
        } else if (sName == "--no-progress" && !bInline) {
            bOptNoProgress = true;
        } else if (sName == "--improve" && !bInline) {
            bOptImprove = true;
        } else if (sName == "--improve-time") {
            uiOptImproveTime = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 86400);
        } else if (sName == "--improve-patience") {
            uiOptPatience = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 1000000000);
        } else if (sName == "--jobs") {
            uiOptJobs = BoundedNumber(OptionValue(argc, argv, k, sName, bInline, sInline), sName, 256);
        } else if (sName == "--seed") {
            std::istringstream issValue(OptionValue(argc, argv, k, sName, bInline, sInline));
            issValue >> uiOptSeed;
            bOptSeedGiven = true;
        } else if (sName == "--check") {
            sOptCheckFile = OptionValue(argc, argv, k, sName, bInline, sInline);
            if (sOptCheckFile.empty()) RefuseArgument("option '--check' needs a file name");
            // A check writes nothing and nobody answers its questions.
            bOptBatch = true;
        } else if (sName == "-o" || sName == "--output") {
            sOptOutputDir = OptionValue(argc, argv, k, sName, bInline, sInline);
            if (sOptOutputDir.empty()) RefuseArgument("option '" + sName + "' needs a directory name");
        } else {
            RefuseArgument("unknown option '" + sArg + "'");
        }
    }
    // The improvement works on the criton search's sets; the walk makes
    // none of those, and an option that would be ignored is refused.
    if (bOptWalk && bOptImprove) RefuseArgument("--improve cannot follow --walk (use one of them)");
    for (; k < argc; ++k) vpcRest.push_back(argv[k]);
    return vpcRest;
}

bool ReadConsoleChar(char& cAnswer)
{
    if (bOptBatch) return false;
    return static_cast<bool>(std::cin >> cAnswer);
}
