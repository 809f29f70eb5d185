// Command-line options: what comes before the configuration file name.
// Every option is an extension; without any, the program behaves exactly as
// with its plain one-argument command line.
//
// Every option is one row of aOptions: ParseOptions reads it, PrintUsage
// (modUsage) lists it in --help, and the OPTIONS section of docs/varno.1 is
// made from it (tests/manual_page.cpp prints the page anew; a test holds the
// committed page to it). A new option is a new row; an option that needs or
// excludes another one is also refused in the checks after the reading.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// How an option takes its value.
enum OptionKind {
    eOptionFlag,    // no value: sets *pbGiven
    eOptionStop,    // no value (an "=..." is ignored): sets *pbGiven and ends the reading (help, version)
    eOptionEnd,     // "--": ends the options; what follows is kept as it stands
    eOptionWhole,   // a whole number from dLeast to dMost, digits only, into *puiValue
    eOptionDecimal, // a decimal from dLeast to dMost (in pcUnit) into *pdValue
    eOptionText,    // a text that is not empty into *psValue; pcUnit names it in the refusal
    eOptionSetting, // a configuration setting (pcKey): a value of eSyntax, or pcSetValue; kept in vOptSettings
};

// What value a setting option takes.
enum SettingSyntax {
    eSetNumber,       // a whole number, 0 to 4294967295
    eSetNumberOrNone, // a whole number, or "none" for the blank value (the test off)
    eSetFileOrNone,   // a file name without blanks ("-": standard input), or "none" for no file
    eSetGCRange,      // MIN-MAX, in bases or with "%" in per cent of L_s; a side left out, or "none", is blank
    eSetFixed,        // no value: the key gets pcSetValue
};

// One option: how the parser reads it and how --help and the manual list it.
// A value follows the option as the next argument or, for a long name,
// after "=" in the same argument.
struct OptionRow {
    const char* pcLong = nullptr;  // "--output"
    const char* pcShort = nullptr; // "-o", or nullptr
    const char* pcMeta = nullptr;  // name of the value in --help and the manual ("DIR"); nullptr without a value
    OptionKind eKind = eOptionFlag;
    const char* pcKey = nullptr;        // eOptionSetting: the configuration key it sets ("L_s[bases]")
    SettingSyntax eSyntax = eSetNumber; // eOptionSetting: the value it takes
    const char* pcSetValue = nullptr;   // eSetFixed: the value text the key gets ("y")
    bool* pbGiven = nullptr;            // set when the option is given: the flag itself, or a mark beside the value
    uint32_t* puiValue = nullptr;       // eOptionWhole
    double* pdValue = nullptr;          // eOptionDecimal
    std::string* psValue = nullptr;     // eOptionText
    std::string* psRepeat =
        nullptr;                  // eOptionText: the value of a second use (a third is refused); nullptr: the last wins
    double dLeast = 0;            // range of a number value
    double dMost = 0;             //
    const char* pcUnit = nullptr; // eOptionDecimal: unit ("mM"); eOptionText: what the value is ("a file name")
    const char* pcHelp = nullptr; // --help text, lines ended by '\n'; "{name}" stands for a value (modUsage)
    bool bHelpJoined = false;     // --help lists it in the heading of the row before, under that row's text
    const char* pcManual = nullptr; // roff of the manual entry below its heading line
    bool bManualJoined = false;     // the manual lists it in the heading of the row before
    bool bManualInlineForm = false; // the manual's heading also shows the --name=VALUE form
    int iManualGroup = 0;           // the manual lists group 0, then group 1, each in table order
};

extern const OptionRow aOptions[]; // every option, in the order of --help
extern const size_t uiOptionCount; // rows of aOptions

// A configuration setting given by an option.
struct SettingGiven {
    std::string sKey;   // the configuration key ("GC_min[bases]")
    std::string sValue; // its value text as a configuration line holds it; "40%" for a per-cent GC bound
    std::string sGiven; // the option as given, for the log ("--gc 40-60%")
};

extern std::vector<SettingGiven> vOptSettings; // setting options, one per key (the last given wins), in the order given
extern std::string sOptAvoidFile;              // --avoid FILE: its windows kept out of every strand; empty for none
extern std::string sOptForbiddenFile;          // --forbidden FILE: instead of forbidden.txt; empty for forbidden.txt
extern bool bOptQuiet;                         // --quiet: only errors and the closing summary on standard output
extern bool bOptHelp;                          // -h/--help: print the usage text and end (status 0)
extern bool bOptVersion;                       // --version: print the version and end (status 0)
extern bool bOptBatch;                         // --batch: never read standard input, never pause
extern bool bOptSeedGiven;                     // --seed N was given
extern uint32_t uiOptSeed;                     // the N of --seed, 0..4294967295
extern std::string sOptOutputDir;              // -o/--output DIR; empty for a new dated directory
extern bool bOptFasta;                         // --fasta: a SetN.fasta beside each set file
extern bool bOptTsv;                           // --tsv: strands.tsv with every strand of the run
extern bool bOptNoProgress;                    // --no-progress: no status line on a terminal
extern std::string sOptCheckFile;              // --check FILE: check FILE instead of a run; empty for a run
extern bool bOptImprove;                       // --improve: grow each set further after its search
extern uint32_t uiOptImproveTime;              // --improve-time SECONDS: bound per set, 1..86400
extern uint32_t uiOptJobs;                     // --jobs N: threads of the improvement, 1..256
extern const uint32_t uiPatienceFloor;         // without --improve-patience: at least this many moves
extern const uint32_t uiPatiencePerPair;       // and this many times the square of the set's size
extern bool bOptStrict;                        // --strict: warnings about the configuration and its files are errors
extern bool bOptWalk;                          // --walk: large libraries from the window walk, no criton library
extern bool bOptBalancedEnds;  // --balanced-ends: the search reshuffles its end vectors with every strand
extern bool bOptEnergy;        // --energy: Tm, hairpin and dimer energies in the check and the table
extern std::string sOptReport; // --report FILE: the HTML page of the run or check; empty for none
extern std::string sOptJson;   // --json FILE: the run's or check's results as JSON; empty for none
// Demultiplexing and barcode exports (modDemux checks the values and what goes together).
extern std::string sOptDemux;         // --demux BARCODES: the barcode set of the (first) read; empty for none
extern std::string sOptDemux2;        // --demux2 BARCODES: the barcode set of the second read; empty for none
extern std::string sOptReads;         // --reads FILE: the reads (the first of a pair)
extern std::string sOptReads2;        // --reads FILE given again: the second reads of a pair; empty for single reads
extern std::string sOptBarcodeAt;     // --barcode-at start|end|OFFSET; empty for the start
extern std::string sOptBarcodeAfter;  // --barcode-after SEQ: the barcode follows the first SEQ of each read
extern std::string sOptDemuxDistance; // --demux-distance hamming|edit|seqlev; empty for hamming
extern bool bOptDemuxRadius;          // --demux-radius T was given
extern uint32_t uiOptDemuxRadius;     // T, 0..15: errors corrected, at most what the set's distance allows
extern bool bOptDemuxTsv;             // --demux-tsv: one assignments.tsv instead of a FASTQ per barcode
extern std::string sOptExport;        // --export samplesheet|whitelist|fasta: the set of --demux on standard output
// Conditions of every energy (--temperature, --monovalent, --divalent, --dntp, --strand-conc, --ntthal-values).
extern double dOptTempC;        // degrees C, 0..100 (37)
extern double dOptMonovalentMM; // mM, 0..10000 (50)
extern double dOptDivalentMM;   // mM, 0..1000 (0)
extern double dOptDntpMM;       // mM, 0..1000 (0)
extern double dOptStrandNM;     // nM of each strand, 0.001..10^6 (50)
extern bool bOptNtthalValues;   // --ntthal-values: the parameter values as primer3's files hold them
extern bool bOptPcrBuffer;      // --pcr-buffer: the cations, dNTP and strands of a PCR buffer (50, 1.5, 0.6, 50)
// Energy windows of new sets and of --check; each value counts only when its flag is set.
extern bool bOptTmMin;          // --tm-min C was given
extern double dOptTmMin;        // lowest Tm allowed, degrees C, 0..100
extern bool bOptTmMax;          // --tm-max C was given
extern double dOptTmMax;        // highest Tm allowed, degrees C, 0..100, not below dOptTmMin
extern bool bOptHairpinMin;     // --hairpin-min KCAL was given
extern double dOptHairpinMin;   // lowest hairpin dG allowed, kcal/mol, -100..0
extern bool bOptDimerMin;       // --dimer-min KCAL was given
extern double dOptDimerMin;     // lowest homo- and heterodimer dG allowed, kcal/mol, -100..0
extern bool bOptHairpinTmMax;   // --hairpin-tm-max C was given
extern double dOptHairpinTmMax; // highest Tm of a hairpin that forms (dG below 0), degrees C, 0..100
extern bool bOptDimerTmMax;     // --dimer-tm-max C was given
extern double dOptDimerTmMax;   // highest Tm of a homo- or heterodimer that forms, degrees C, 0..100
extern bool bOptDimer3;         // --dimer3: with --energy, the dimers that pair a 3' end shown too
extern bool bOptDimer3Min;      // --dimer3-min KCAL was given
extern double dOptDimer3Min;    // lowest dG of a homo- or heterodimer that pairs a 3' end, kcal/mol, -100..0
// Distance rules of new sets and of --check; each value counts only when its flag is set.
extern bool bOptMinHamming;        // --min-hamming D was given
extern uint32_t uiOptMinHamming;   // least Hamming distance between two strands of a set, 1..1000
extern bool bOptMinEdit;           // --min-edit D was given
extern uint32_t uiOptMinEdit;      // least edit distance between two strands of a set, 1..1000
extern bool bOptMinSeqLev;         // --min-seqlev D was given
extern uint32_t uiOptMinSeqLev;    // least Sequence-Levenshtein distance between two strands of a set, 1..1000
extern bool bOptDistanceRc;        // --distance-rc: the distances also to every reverse complement, its own included
extern bool bOptMaxRun;            // --max-run N was given
extern uint32_t uiOptMaxRun;       // longest run of one base in a strand, 1..1000
extern bool bOptTwoChannel;        // --two-channel: no strand starts with GG; --check judges the cycles too
extern bool bOptCode;              // --code: each set built as a distance code (modCode)
extern uint32_t uiOptCodeTime;     // --code-time SECONDS: bound on the code's moves per set, 1..86400 (60)
extern uint32_t uiOptCodePatience; // --code-patience N; 0 (not given): the default rule below
extern bool bOptCodeOrbits; // --code-orbits: --code also searches codes of whole orbits of symmetries (modCodeOrbit)
extern uint32_t
    uiOptCodeDraws; // --code-draws N: edit codes over 14 bases by N drawn candidates (modCodeDraw); 0 not given
extern const uint32_t uiCodePatienceFloor;     // without it: at least this many moves without a gain
extern const uint32_t uiCodePatiencePerStrand; // and this many times the code's size
// Distance report of --check, the table and the report page.
extern bool bOptDistances; // --distances: the check reports each set's distances
extern bool bOptSeqLev;    // --seqlev: the distance reports add the Sequence-Levenshtein distance

// Gives every option its initial value (no option given).
void ResetOptions();

// Reads the options of aOptions from argv[1..]: they may come before and
// after the file name, and "--" ends them (what follows is kept as it
// stands). -h/--help and --version set their flag and end the reading (the
// caller prints the text); an unknown option, a missing value or a number
// value that is not a whole number in the option's range (a decimal for the
// energy options) is refused with a message and status 2, and so is an
// option that does nothing without another one (--improve-time without
// --improve) and --dimer-min or --balanced-ends with --walk. Returns the
// remaining arguments, the program name first.
std::vector<char*> ParseOptions(int argc, char** argv);

// The moves without a gain that end the improvement of a set of uiStrands:
// --improve-patience when given, else the larger of uiPatienceFloor and
// uiPatiencePerPair times uiStrands squared.
uint64_t ImprovePatience(size_t uiStrands);
