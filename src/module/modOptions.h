// Command-line options: what comes before the configuration file name.
// Every option is an extension; without any, the program behaves exactly as
// with its plain one-argument command line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

extern bool bOptHelp;                    // -h/--help: print the usage text and end (status 0)
extern bool bOptVersion;                 // --version: print the version and end (status 0)
extern bool bOptBatch;                   // --batch: never read standard input, never pause
extern bool bOptSeedGiven;               // --seed N was given
extern uint32_t uiOptSeed;               // the N of --seed, 0..4294967295
extern std::string sOptOutputDir;        // -o/--output DIR; empty for a new dated directory
extern bool bOptFasta;                   // --fasta: a SetN.fasta beside each set file
extern bool bOptTsv;                     // --tsv: strands.tsv with every strand of the run
extern bool bOptNoProgress;              // --no-progress: no status line on a terminal
extern std::string sOptCheckFile;        // --check FILE: check FILE instead of a run; empty for a run
extern bool bOptImprove;                 // --improve: grow each set further after its search
extern uint32_t uiOptImproveTime;        // --improve-time SECONDS: bound per set, 1..86400
extern uint32_t uiOptJobs;               // --jobs N: threads of the improvement, 1..256
extern uint32_t uiOptPatience;           // --improve-patience N: moves without gain that end it, 1..10^9; 0 adapts
extern const uint32_t uiPatienceFloor;   // without --improve-patience: at least this many moves
extern const uint32_t uiPatiencePerPair; // and this many times the square of the set's size
extern bool bOptStrict;                  // --strict: warnings about the configuration and its files are errors
extern bool bOptWalk;                    // --walk: large libraries from the window walk, no criton library
extern bool bOptBalancedEnds;            // --balanced-ends: the search reshuffles its end vectors with every strand
extern bool bOptEnergy;                  // --energy: Tm, hairpin and dimer energies in the check and the table
extern std::string sOptReport;           // --report FILE: the HTML page of the run or check; empty for none
// Conditions of every energy (--temperature, --monovalent, --divalent, --dntp, --strand-conc, --ntthal-values).
extern double dOptTempC;        // degrees C, 0..100 (37)
extern double dOptMonovalentMM; // mM, 0..10000 (50)
extern double dOptDivalentMM;   // mM, 0..1000 (0)
extern double dOptDntpMM;       // mM, 0..1000 (0)
extern double dOptStrandNM;     // nM of each strand, 0.001..10^6 (50)
extern bool bOptNtthalValues;   // --ntthal-values: the parameter values as primer3's files hold them
// Energy windows of new sets and of --check; each value counts only when its flag is set.
extern bool bOptTmMin;        // --tm-min C was given
extern double dOptTmMin;      // lowest Tm allowed, degrees C, 0..100
extern bool bOptTmMax;        // --tm-max C was given
extern double dOptTmMax;      // highest Tm allowed, degrees C, 0..100, not below dOptTmMin
extern bool bOptHairpinMin;   // --hairpin-min KCAL was given
extern double dOptHairpinMin; // lowest hairpin dG allowed, kcal/mol, -100..0
extern bool bOptDimerMin;     // --dimer-min KCAL was given
extern double dOptDimerMin;   // lowest homo- and heterodimer dG allowed, kcal/mol, -100..0

// Gives every option its initial value (no option given).
void ResetOptions();

// Reads the options from argv[1..]: they may come before and after the file
// name, and "--" ends them (what follows is kept as it stands). -h/--help and --version set their flag and end the
// reading (the caller prints the text); an unknown option, a missing value or a number value that is not a whole number
// in the option's range (a decimal for the energy options) is refused with a message and status 2, and so is an option
// that does nothing without another one (--improve-time without
// --improve) and --dimer-min or --balanced-ends
// with --walk. Returns the remaining arguments,
// the program name first.
std::vector<char*> ParseOptions(int argc, char** argv);

// The moves without a gain that end the improvement of a set of uiStrands:
// --improve-patience when given, else the larger of uiPatienceFloor and
// uiPatiencePerPair times uiStrands squared.
uint64_t ImprovePatience(size_t uiStrands);
