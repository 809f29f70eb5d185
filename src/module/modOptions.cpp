/*
 * Turns the command line into the program's option variables and refuses a line that is malformed
 * or contradicts itself. The table aOptions drives it: ParseOptions walks the arguments,
 * FindOption picks the row, OptionValue fetches the value text, and StoreOption checks it by the
 * row's kind and writes it through the row's pointers. Options that stand for a configuration key
 * go to vOptSettings instead. The options are tested against each other only after the last
 * argument, since one may depend on another given after it. Refusals go through RefuseArgument and
 * end the program with status 2. ResetOptions restores the state a further parse has to start
 * from.
 */
#include "modOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <iterator>
#include <utility>

#include "modShared.h"

// Defaults of the improvement options.
static const uint32_t uiDefaultImproveTime = 60;
// Default bound on the moves of the code builder.
static const uint32_t uiDefaultCodeTime = 60;
// The manual texts in aOptions spell the defaults out (60 seconds, 1 thread, 37 degrees C, 50 mM),
// where the help texts hold a {default} mark. A changed default therefore needs its manual text
// changed by hand.
static const uint32_t uiDefaultJobs = 1;
// No --improve-patience: the patience grows with the set (ImprovePatience).
static const uint32_t uiDefaultPatience = 0;
// Moves without a gain that even a small set is granted. The floor decides up to 36 strands: 3 *
// 36 * 36 = 3888 lies below 4000, 3 * 37 * 37 = 4107 above it.
const uint32_t uiPatienceFloor = 4000;
// Factor on the square of the set's size in ImprovePatience: 100 strands give 3 * 100 * 100 =
// 30000 moves. The manual text of --improve-patience names the floor and this factor in words and
// has to follow a change.
const uint32_t uiPatiencePerPair = 3;

// Defaults of the energy conditions: those of primer3's ntthal.
static const double dDefaultTempC = 37;
// Being above 0, this value alone satisfies the free-cation test of RefuseEnergyConflicts, so the
// defaults pass it although Mg2+ is 0.
static const double dDefaultMonovalentMM = 50;
static const double dDefaultDivalentMM = 0;
static const double dDefaultDntpMM = 0;
// In nM, where the three concentrations above are in mM.
static const double dDefaultStrandNM = 50;

// The conditions of --pcr-buffer: those of primer3_core, a PCR buffer.
static const double dPcrMonovalentMM = 50;
// Only Mg2+ and dNTP differ from the defaults, 1.5 and 0.6 against 0. The help and manual texts of
// --pcr-buffer spell out all four concentrations, so a change here has to be made there too.
static const double dPcrDivalentMM = 1.5;
static const double dPcrDntpMM = 0.6;
static const double dPcrStrandNM = 50;

// Options that compute energies (the report's Tm plot among them): a
// condition does nothing without one of them.
static const char* const apcEnergyUsers[] = {"--energy",    "--tm-min",         "--tm-max",       "--hairpin-min",
                                             "--dimer-min", "--hairpin-tm-max", "--dimer-tm-max", "--report"};

// Configuration keys set on the command line, at most one entry per key, in the order of their
// last use. An entry with an empty value leaves the key blank, as 'none' asks; a key without an
// entry was not touched by the command line. Each entry also holds the option that set it.
std::vector<SettingGiven> vOptSettings;
// Empty means not given, here and for the other text options: StoreOption refuses an empty value,
// so no argument can produce that state.
std::string sOptAvoidFile;
std::string sOptForbiddenFile;
bool bOptQuiet;
// When this mark or bOptVersion is set, the arguments after it were not read and the options were
// not tested against each other, so the other variables may hold a combination that a full parse
// refuses.
bool bOptHelp;
bool bOptVersion;
// Set by --batch and also by --check, whose row points its mark here. A true value therefore does
// not prove that --batch was typed, and a check has to be recognised by sOptCheckFile.
bool bOptBatch;
// Tells a given seed from none, since 0 is a seed like any other and uiOptSeed alone cannot show
// the difference.
bool bOptSeedGiven;
uint32_t uiOptSeed;
std::string sOptOutputDir;
bool bOptFasta;
// Besides asking for strands.tsv, it gives --energy and --distances a place to put their figures,
// so either is accepted with it in a run.
bool bOptTsv;
bool bOptNoProgress;
// A non-empty name is what the tests below take as the sign of a check.
std::string sOptCheckFile;
bool bOptImprove;
// Holds a usable time whether or not the option was given. That it was given shows only in the
// list of names ParseOptions keeps.
uint32_t uiOptImproveTime = uiDefaultImproveTime; // before any reset too: --help shows it
uint32_t uiOptJobs = uiDefaultJobs;
bool bOptStrict;
// A finished parse with this mark set has no dimer bound, no distance bound and no reshuffled
// ends: ParseOptions and the Refuse functions turn those combinations down.
bool bOptWalk;
bool bOptCode;
uint32_t uiOptCodeTime = uiDefaultCodeTime; // before any reset too: --help shows it
// 0 means not given, which the option's range from 1 keeps apart from any typed value.
uint32_t uiOptCodePatience;
bool bOptCodeOrbits;
// 0 means not given, since the option starts at 1. Its greatest value, 4000000000, still fits the
// 32 bits, whose limit is 4294967295.
uint32_t uiOptCodeDraws;
// By the rule in the help of --code-patience this floor decides for codes of up to 1000 strands,
// where 20 moves per strand reach the same 20000.
const uint32_t uiCodePatienceFloor = 20000;
// Grows with the code's size and not with its square, unlike uiPatiencePerPair: a code of 3000
// strands gets 20 * 3000 = 60000 moves.
const uint32_t uiCodePatiencePerStrand = 20;
// Asks for energy figures in the output and limits nothing. The bounds further down are options of
// their own and need no --energy.
bool bOptEnergy;
// A report counts as a user of energies because of its Tm plot, so --temperature and the other
// conditions are accepted with --report alone.
std::string sOptReport;
std::string sOptJson;
bool bOptBalancedEnds;
double dOptTempC = dDefaultTempC; // before any reset too: --help shows them
double dOptMonovalentMM = dDefaultMonovalentMM;
double dOptDivalentMM = dDefaultDivalentMM;
double dOptDntpMM = dDefaultDntpMM;
// In nM, unlike the three before it. The option's range starts at 0.001 and not at 0, so a parse
// never leaves a concentration of zero here.
double dOptStrandNM = dDefaultStrandNM;
bool bOptNtthalValues;
// The values it stands for reach the four concentrations only at the end of the parse, in
// ApplyPcrBuffer. Until then they hold the defaults.
bool bOptPcrBuffer;
// The energy bounds from here on come as a mark and a value, because 0 is a bound that can be
// typed: '--tm-min 0' and no --tm-min differ only in the mark. The value has no meaning while its
// mark is off.
bool bOptTmMin;
double dOptTmMin;
bool bOptTmMax;
double dOptTmMax;
bool bOptHairpinTmMax;
double dOptHairpinTmMax;
bool bOptDimerTmMax;
double dOptDimerTmMax;
// Only widens what --energy reports and is refused without it. The next mark, bOptDimer3Min,
// belongs to a bound on the strands, which stands on its own.
bool bOptDimer3;
bool bOptDimer3Min;
double dOptDimer3Min;
bool bOptHairpinMin;
double dOptHairpinMin;
bool bOptDimerMin;
double dOptDimerMin;
// For the three distances and --max-run the range starts at 1, so after a parse the value is 0
// exactly when the mark is off.
bool bOptMinHamming;
uint32_t uiOptMinHamming;
bool bOptMinEdit;
uint32_t uiOptMinEdit;
bool bOptMinSeqLev;
uint32_t uiOptMinSeqLev;
bool bOptDistanceRc;
bool bOptMaxRun;
uint32_t uiOptMaxRun;
bool bOptTwoChannel;
bool bOptDistances;
bool bOptSeqLev;
// A non-empty name marks a demultiplexing run, in which --jobs is accepted without --improve or
// --energy.
std::string sOptDemux;
std::string sOptDemux2;
// Filled by the first --reads, and sOptReads2 by the second, so the order on the command line
// decides which file is the first of a pair.
std::string sOptReads;
std::string sOptReads2;
// Kept as typed: the parse tests only that the text is not empty, not that it is start, end or a
// number. Whoever uses it has to check the form, and the same goes for sOptDemuxDistance and
// sOptExport.
std::string sOptBarcodeAt;
std::string sOptBarcodeAfter;
std::string sOptDemuxDistance;
// Needed beside the value because a radius of 0 can be asked for, which is not the same as leaving
// the radius to the set's own distance.
bool bOptDemuxRadius;
uint32_t uiOptDemuxRadius;
bool bOptDemuxTsv;
std::string sOptExport;
// Marks of the demultiplexing options that take a text: --reads counts its
// uses through its own mark.
static bool bOptReadsGiven;

// --improve-patience N; 0 (not given) lets the patience grow with the set.
static uint32_t uiOptPatience = uiDefaultPatience;

// The table stands after the variables it points at. Its rows are in the
// order of --help; the manual has its own order (iManualGroup) and joins
// some rows that --help lists apart.
const OptionRow aOptions[] = {
    {.pcLong = "--seed",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .pbGiven = &bOptSeedGiven,
     .puiValue = &uiOptSeed,
     .dLeast = 0,
     .dMost = UINT32_MAX,
     .pcHelp = "seed the random generator with N, 0 to 4294967295 (wins\n"
               "over the Seed key); the same seed and inputs give the\n"
               "same sets\n",
     .pcManual = R"roff(Seed the random generator with
.IR N ,
a whole number from 0 to 4294967295 in digits only; it wins over the
.B Seed
key.
Anything else, a sign, a blank or a number beyond the range, is refused
with exit status 2.
The same configuration, sequence files and seed give the same sets.
)roff"},
    {.pcLong = "--output",
     .pcShort = "-o",
     .pcMeta = "DIR",
     .eKind = eOptionText,
     .psValue = &sOptOutputDir,
     .pcUnit = "a directory name",
     .pcHelp = "write the run's files into DIR (created with its parents;\n"
               "refused with status 1 when DIR holds anything)\n",
     .pcManual = R"roff(Write the run's files into
.I DIR
instead of a new dated directory.
.I DIR
is created with any missing parents (mode 755).
An existing
.I DIR
is used only when it is empty; one that holds anything is refused with
exit status 1 and left untouched.
A run claims its directory by creating
.I log.txt
in it first, so of several runs started into one
.I DIR
at once exactly one goes on.
Every file is written through the directory made or found at the start:
a path moved or replaced by a symbolic link during the run changes nothing.
)roff"},
    {.pcLong = "--batch",
     .pbGiven = &bOptBatch,
     .pcHelp = "never read standard input and never pause: every question\n"
               "is answered no, a missing Included file ends the run\n",
     .pcManual = R"roff(Never read standard input and never pause: there is no five\-second wait,
every question is answered as at the end of input (see
.BR "CONSOLE QUESTIONS" ),
and the key press after configuration errors is skipped.
In batch mode a missing included file ends the run with exit status 3, like
a missing neighbouring file, since nobody reads the console.
)roff"},
    {.pcLong = "--quiet",
     .pbGiven = &bOptQuiet,
     .pcHelp = "only errors and the closing summary on standard output: no\n"
               "banner, licence, per-strand or per-shuffle lines (files\n"
               "are written as always)\n",
     .pcManual = R"roff(Print only errors and the closing summary (the lines from
.B Program finished
on) on standard output: no banner, licence notice, file notes, or lines per
strand, attempt or shuffle.
Standard error is not changed, and every file is written as without it;
.B \-\-check
prints its result as without it.
)roff"},
    {.pcLong = "--strict",
     .pbGiven = &bOptStrict,
     .pcHelp = "every warning about the configuration or its sequence files\n"
               "becomes a configuration error (status 5): an unknown key,\n"
               "a sequence file not found, a file or line that adds nothing\n",
     .pcManual = R"roff(Every warning about the configuration or its sequence files becomes a
configuration error (exit status 5): an unknown key, a sequence file not
found, a file or line that adds nothing.
Without it such warnings go to standard error and the run goes on.
)roff"},
    {.pcLong = "--length",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_s[bases]",
     .pcHelp = "length of every strand in bases (sets L_s[bases])\n",
     .pcManual = R"roff(Length of every strand in bases; sets
.BR L_s[bases] .
This and the options below set one configuration key each (see
.BR "DESIGN SETTINGS" ).
)roff"},
    {.pcLong = "--criton",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_c[bases]",
     .pcHelp = "criton length, 1 to 14: no window of N bases occurs twice\n"
               "in a set (sets L_c[bases])\n",
     .pcManual = R"roff(Criton length, 1 to 14: no window of
.I N
bases, nor its reverse complement, occurs twice in a set; sets
.BR L_c[bases] .
)roff"},
    {.pcLong = "--gc",
     .pcMeta = "MIN-MAX",
     .eKind = eOptionSetting,
     .pcKey = "GC_min[bases]",
     .eSyntax = eSetGCRange,
     .pcHelp = "G and C bases per strand, MIN to MAX (sets GC_min[bases]\n"
               "and GC_max[bases]); with % (40-60%) in per cent of L_s,\n"
               "rounded inward (MIN up, MAX down); a side left out (11-)\n"
               "or 'none' sets no limit there\n",
     .pcManual = R"roff(Least and greatest number of G and C bases per strand; sets
.B GC_min[bases]
and
.BR GC_max[bases] .
Written with a per cent sign
.RB ( "\-\-gc 40\-60%" )
the bounds are per cent of the strand length, rounded inward: the least
number up, the greatest down (40\-60% of 16 bases is 7 to 9).
A side left out
.RB ( 11\- ,
.BR \-\-gc=\-13 )
or
.B none
for both leaves that bound blank: no least number, or at most L_s.
)roff"},
    {.pcLong = "--hairpin-stem",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_hp[base pairs]",
     .eSyntax = eSetNumberOrNone,
     .pcHelp = "forbidden stem length of hairpins, or 'none' for any size\n"
               "(sets L_hp[base pairs])\n",
     .pcManual = R"roff(Forbidden stem length of hairpin structures, or
.B none
for any size; sets
.BR "L_hp[base pairs]" .
)roff"},
    {.pcLong = "--self-compl",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_sc[bases]",
     .eSyntax = eSetNumberOrNone,
     .pcHelp = "length of forbidden self-complementary subsequences, or\n"
               "'none' for any size (sets L_sc[bases])\n",
     .pcManual = R"roff(Length of forbidden self\-complementary subsequences, or
.B none
for any size; sets
.BR L_sc[bases] .
)roff"},
    {.pcLong = "--sliding",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_sl[bases]",
     .eSyntax = eSetNumberOrNone,
     .pcHelp = "length of windows that may not repeat within a strand, or\n"
               "'none' for any size (sets L_sl[bases])\n",
     .pcManual = R"roff(Length of windows that may not occur twice within one strand, or
.B none
for any size; sets
.BR L_sl[bases] .
)roff"},
    {.pcLong = "--gc-ends",
     .eKind = eOptionSetting,
     .pcKey = "GC_ends",
     .eSyntax = eSetFixed,
     .pcSetValue = "y",
     .pcHelp = "G or C at both ends of every strand, or not (sets GC_ends\n"
               "to y or n)\n",
     .pcManual = R"roff(Demand G or C at both ends of every strand, or not; sets
.B GC_ends
to y or n.
)roff"},
    {.pcLong = "--no-gc-ends",
     .eKind = eOptionSetting,
     .pcKey = "GC_ends",
     .eSyntax = eSetFixed,
     .pcSetValue = "n",
     .bHelpJoined = true,
     .bManualJoined = true},
    {.pcLong = "--count",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "SeqMax",
     .pcHelp = "most strands per set (sets SeqMax)\n",
     .pcManual = R"roff(Most strands per set; sets
.BR SeqMax .
)roff"},
    {.pcLong = "--sets",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "SetMax",
     .pcHelp = "number of sets (sets SetMax)\n",
     .pcManual = R"roff(Number of sets; sets
.BR SetMax .
)roff"},
    {.pcLong = "--max-attempt",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "MaxAttempt",
     .pcHelp = "restarts of the search for one strand (sets MaxAttempt)\n",
     .pcManual = R"roff(Bound on the restarts of the search for one strand; sets
.BR MaxAttempt .
)roff"},
    {.pcLong = "--termination-factor",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "TerminationFactor",
     .pcHelp = "bounds the criton combinations tried per attempt (sets\n"
               "TerminationFactor)\n",
     .pcManual = R"roff(Factor that bounds the criton combinations tried within one attempt at a
strand; sets
.BR TerminationFactor .
)roff"},
    {.pcLong = "--included",
     .pcMeta = "FILE",
     .eKind = eOptionSetting,
     .pcKey = "Included",
     .eSyntax = eSetFileOrNone,
     .pcHelp = "sequences already in the design, or 'none'; '-' reads\n"
               "standard input (sets Included)\n",
     .pcManual = R"roff(Sequences that belong to the design already, whose windows of L_c bases
(and those of their reverse complements) no strand may hold, or
.B none
for no file;
.B \-
reads them from standard input.
Sets
.BR Included .
)roff"},
    {.pcLong = "--neighbors",
     .pcMeta = "FILE",
     .eKind = eOptionSetting,
     .pcKey = "Neighboring",
     .eSyntax = eSetFileOrNone,
     .pcHelp = "neighbouring sequences, each paired with a new strand, or\n"
               "'none' (sets Neighboring)\n",
     .pcManual = R"roff(Neighbouring sequences, each paired with a new strand in turn, or
.B none
for no file; sets
.BR Neighboring .
Standard input cannot be named here.
)roff"},
    {.pcLong = "--neighbor-stem",
     .pcMeta = "N",
     .eKind = eOptionSetting,
     .pcKey = "L_ni[base pairs]",
     .pcHelp = "forbidden stem length between a strand and its neighbour\n"
               "(sets L_ni[base pairs])\n",
     .pcManual = R"roff(Forbidden stem length of hairpin structures between a new strand and its
neighbouring sequence; sets
.BR "L_ni[base pairs]" .
)roff"},
    {.pcLong = "--delta-g",
     .eKind = eOptionSetting,
     .pcKey = "deltaG",
     .eSyntax = eSetFixed,
     .pcSetValue = "y",
     .pcHelp = "compute deltaG of every strand, or not (sets deltaG to y\n"
               "or n)\n",
     .pcManual = R"roff(Compute the free energy deltaG of every accepted strand, or not; sets
.B deltaG
to y or n.
)roff"},
    {.pcLong = "--no-delta-g",
     .eKind = eOptionSetting,
     .pcKey = "deltaG",
     .eSyntax = eSetFixed,
     .pcSetValue = "n",
     .bHelpJoined = true,
     .bManualJoined = true},
    {.pcLong = "--avoid",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .psValue = &sOptAvoidFile,
     .pcUnit = "a file name",
     .pcHelp = "no window of L_c bases of FILE's sequences, nor of their\n"
               "reverse complements, in any strand (an adapter, a genome\n"
               "piece); FASTA or one sequence per line, IUPAC codes; '-'\n"
               "reads standard input\n",
     .pcManual = R"roff(No window of L_c bases of the sequences of
.IR FILE ,
nor of their reverse complements, occurs in any strand: the way to keep
an adapter or a primer out of a design, whatever its length.
.I FILE
is read as the included file is (FASTA or one sequence per line, IUPAC
codes);
.B \-
reads it from standard input.
A file that cannot be opened ends the run with exit status 3.
)roff"},
    {.pcLong = "--forbidden",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .psValue = &sOptForbiddenFile,
     .pcUnit = "a file name",
     .pcHelp = "subsequences no strand may hold, each whole, read from\n"
               "FILE instead of forbidden.txt (an entry longer than L_s\n"
               "can never match and is warned about)\n",
     .pcManual = R"roff(Read the subsequences that no strand may hold, each taken whole, from
.I FILE
instead of
.I forbidden.txt
in the working directory.
A file that cannot be opened ends the run with exit status 3.
An entry longer than L_s can never occur in a strand; it is named in a
warning (an error under
.BR \-\-strict ):
to keep its windows out, use
.BR \-\-avoid .
)roff"},
    {.pcLong = "--fasta",
     .pbGiven = &bOptFasta,
     .pcHelp = "also write SetN.fasta beside each SetN.txt: records\n"
               ">SetN_I gc=.. [deltaG=..] [neighbour=..], sequence on one line\n",
     .pcManual = R"roff(Also write
.I SetN.fasta
beside each set file: one record per strand in set order, the header
.RI \(lq>Set N _ I\ gc= count \(rq
followed, when they apply, by
.RI \(lqdeltaG= value \(rq
and
.RI \(lqneighbour= sequence \(rq,
the sequence on one line.
)roff"},
    {.pcLong = "--tsv",
     .pbGiven = &bOptTsv,
     .pcHelp = "also write strands.tsv in the run directory: one row per\n"
               "strand, columns set, index, sequence, gc, deltaG, neighbour\n",
     .pcManual = R"roff(Also write
.I strands.tsv
in the run directory: a header row
.RB \(lq set ", " index ", " sequence ", " gc ", " deltaG ", " neighbour \(rq
(tab\-separated), then one row per strand of every set, with empty cells
where a column is off.
Both exports are written record by record, like the set files.
When a write of a strand\(aqs records fails, the files written before it
are cut back too, so that the set file and its exports list the same
strands, and the run ends with exit status 3.
)roff"},
    {.pcLong = "--walk",
     .pbGiven = &bOptWalk,
     .pcHelp = "make large libraries (10^5 to 10^6 strands) fast: each\n"
               "strand is walked base by base over the L_c windows still\n"
               "free, kept in a bitmap instead of criton vectors; same\n"
               "rules and set files, no per-strand console lines\n",
     .pcManual = R"roff(Make large libraries (10^5 to 10^6 strands) in seconds, under the same
rules, with the window walk instead of the criton search.
No criton library is built: one bit per window of
.I L_c
bases (4^L_c bits, 2 MiB at
.I L_c
12) records the windows in use, each with its reverse complement.
When no strand test applies (no GC limits, hairpin, self\-complementarity
or sliding length,
.BR GC_ends=n ,
no neighbouring file, no energy window, no forbidden entry longer than
.IR L_c ),
one Euler\-like trail through the free windows is cut into strands;
otherwise every strand grows base by base, each probe passing the same
checks as in the search, with backtracking within the strand.
Where such a walk is to take the whole library
.RI ( L_c
at most 12, no neighbouring file, few windows failing the checks on
their own), it is repaired once stuck: strands
through the windows left free, and two strands in place of one next to
them, each passing every check; the set file and its exports are then
replaced by the repaired set in one step.
The console prints no line per strand; the log adds
.BR "Generator: window walk (\-\-walk)" .
A set also ends, with the line
.BR "No guarantee for completeness of the set!" ,
after about 4 million tests without a strand.
Strands are written in blocks of 4096 or after a second, but for the
trail cover of a whole library, which writes them once its trails are
tuned; a SIGINT or SIGTERM before then writes the strands of the trails
walked so far and marks the set.
With
.B \-\-improve
the improvement starts from the walk\(aqs set; where that set may hold
more than 100000 strands (SeqMax, or the strands the trail cover\(aqs
window classes hold where that is fewer), the run is refused before any
work with exit status 2 and the message \(lqvarno: \-\-improve takes
sets of at most 100000 strands; with SeqMax
.I S
the walk may make up to
.I M
in a set (lower SeqMax to 100000 or less)\(rq.
)roff",
     .iManualGroup = 1},
    {.pcLong = "--report",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .psValue = &sOptReport,
     .pcUnit = "a file name",
     .pcHelp = "also write FILE, one self-contained HTML page of the run\n"
               "(or of --check): settings, seed, sets, and plots of GC,\n"
               "Tm, deltaG, base composition by position and the nearest\n"
               "approach between strands (with --energy also dimers)\n",
     .pcManual = R"roff(Also write
.IR FILE ,
one self\-contained HTML page of the run, or with
.B \-\-check
of the check: the command line, the seed, the settings and
.BR log.txt ,
per set its size, outcome and time, and plots of the GC count, Tm,
deltaG (with
.BR deltaG=y ),
the base composition by position and the nearest approach between strands
(the longest stretch a strand shares with another strand or its reverse
complement); with
.B \-\-energy
also the most stable hairpin of each strand, its most stable dimer with
another strand (sets of up to 5000 strands) and a heatmap of pairwise
dimer dG (up to 150 strands).
A check's page adds the tally per rule and the first 200 failing strands.
The plots are SVG drawn into the page; it loads nothing.
The figures are those of
.B strands.tsv
and are also held in a JSON block of the page.
When
.I FILE
cannot be written, the message names it with the reason and the exit
status is 3; the run's files are complete by then.
)roff",
     .iManualGroup = 1},
    {.pcLong = "--json",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .psValue = &sOptJson,
     .pcUnit = "a file name",
     .pcHelp = "also write FILE, the run's or the check's settings, sets,\n"
               "per-strand figures and outcome as JSON (schema in\n"
               "docs/varno-result.schema.json); refused as --report is\n",
     .pcManual = R"roff(Also write
.IR FILE ,
the settings, the sets with the figures of each strand and the outcome
of the run, or with
.B \-\-check
of the check, or with
.B \-\-demux
the summary of the sorted reads, as one JSON object with a
.B schema_version
(see docs/json.md).
The file is written whole or not at all, and refused before any work for
the paths
.B \-\-report
refuses; when it cannot be written the exit status is 3.
)roff",
     .iManualGroup = 1},
    {.pcLong = "--balanced-ends",
     .pbGiven = &bOptBalancedEnds,
     .pcHelp = "reshuffle the first and last criton vectors before every\n"
               "strand, as the basis vector is, so that strands do not\n"
               "mostly end in the same letters; leaves the specified\n"
               "sequence of draws (not with --walk)\n",
     .pcManual = R"roff(Reshuffle the first and last criton vectors before every strand, as the
basis vector is.
The search takes the first passing criton of each vector, and the last
vector otherwise keeps the enumeration order until a restart (always, when
.I L_s
is no multiple of
.IR L_c ),
so most strands would end in the same letters.
This leaves the specified sequence of draws: a seeded run gives other sets
than without the option.
The log adds
.BR "End vectors: reshuffled with every strand (\-\-balanced\-ends)" .
Refused with
.B \-\-walk
(exit status 2).
)roff",
     .iManualGroup = 1},
    {.pcLong = "--no-progress",
     .pbGiven = &bOptNoProgress,
     .pcHelp = "no status line on standard error (shown only on a\n"
               "terminal, during stretches without other output)\n",
     .pcManual = R"roff(Show no status line (see
.BR OUTPUT ).
)roff"},
    {.pcLong = "--check",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .pbGiven = &bOptBatch,
     .psValue = &sOptCheckFile,
     .pcUnit = "a file name",
     .pcHelp = "check the strands of FILE (a set file, FASTA, TSV or CSV\n"
               "with a 'sequence' column, or one strand per line; - for\n"
               "standard input) against the configuration instead of a\n"
               "run, or without a configuration file against the rules\n"
               "the options give: one line per violation and per line\n"
               "that is no strand, then a tally per rule and a summary;\n"
               "implies --batch and creates nothing; status 0 when all\n"
               "pass, 6 otherwise\n",
     .pcManual = R"roff(Check the strands of
.I FILE
(\fB\-\fP for standard input) against the configuration instead of making
sets, or without a configuration file against only the rules the options
give (see
.BR CHECKING ).
Implies
.BR \-\-batch ;
no banner is printed and nothing is created.
)roff",
     .bManualInlineForm = true},
    {.pcLong = "--demux",
     .pcMeta = "BARCODES",
     .eKind = eOptionText,
     .psValue = &sOptDemux,
     .pcUnit = "a file name",
     .pcHelp = "sort the reads of --reads by the barcodes of BARCODES (FASTA,\n"
               "TSV or CSV with name and sequence columns, or a set file)\n"
               "into -o DIR: each read goes to the one barcode within the\n"
               "radius the set's distance corrects, else to unassigned or\n"
               "ambiguous; no configuration is read (see docs/demux.md)\n",
     .pcManual = R"roff(Demultiplex instead of a run (see
.BR DEMULTIPLEXING ):
sort the reads of
.B \-\-reads
by the barcodes of
.I BARCODES
(FASTA, a TSV or CSV table with
.B name
and
.B sequence
columns, or a set file) into the directory of
.BR \-o .
No configuration file is read.
)roff",
     .bManualInlineForm = true},
    {.pcLong = "--demux2",
     .pcMeta = "BARCODES",
     .eKind = eOptionText,
     .psValue = &sOptDemux2,
     .pcUnit = "a file name",
     .pcHelp = "dual index: the barcodes of the second --reads file; a pair\n"
               "goes to the combination of its two barcodes\n",
     .pcManual = R"roff(Dual indexes: the barcode set of the second
.B \-\-reads
file; a pair is assigned to the combination of its two barcodes.
)roff"},
    {.pcLong = "--reads",
     .pcMeta = "FILE",
     .eKind = eOptionText,
     .pbGiven = &bOptReadsGiven,
     .psValue = &sOptReads,
     .psRepeat = &sOptReads2,
     .pcUnit = "a file name",
     .pcHelp = "the reads to demultiplex: FASTQ or FASTA, plain or gzip;\n"
               "given twice, the two files of paired reads\n",
     .pcManual = R"roff(The reads to demultiplex, FASTQ or FASTA, plain or gzip\-compressed.
Given twice, the two files of paired reads, record by record.
)roff"},
    {.pcLong = "--barcode-at",
     .pcMeta = "WHERE",
     .eKind = eOptionText,
     .psValue = &sOptBarcodeAt,
     .pcUnit = "start, end or an offset",
     .pcHelp = "where the barcode lies in each read: start (the default),\n"
               "end, or an OFFSET of bases skipped from the start\n",
     .pcManual = R"roff(Where the barcode lies in each read:
.B start
(the default),
.B end
(its last bases), or a whole number of bases skipped before it.
)roff"},
    {.pcLong = "--barcode-after",
     .pcMeta = "SEQ",
     .eKind = eOptionText,
     .psValue = &sOptBarcodeAfter,
     .pcUnit = "a sequence",
     .pcHelp = "the barcode follows the first SEQ in each read (a read\n"
               "without SEQ is unassigned)\n",
     .pcManual = R"roff(The barcode follows the first exact occurrence of
.I SEQ
in each read; a read without it is unassigned.
)roff"},
    {.pcLong = "--demux-distance",
     .pcMeta = "KIND",
     .eKind = eOptionText,
     .psValue = &sOptDemuxDistance,
     .pcUnit = "hamming, edit or seqlev",
     .pcHelp = "the distance of the barcodes: hamming (the default), edit\n"
               "(the read's part is the barcode alone) or seqlev\n"
               "(the barcode is followed by other bases)\n",
     .pcManual = R"roff(The distance under which reads are assigned:
.B hamming
(the default; substitutions),
.B edit
(substitutions, insertions and deletions; the read from the barcode on
is the barcode alone) or
.B seqlev
(Sequence\-Levenshtein: edits of a barcode followed by other bases).
)roff"},
    {.pcLong = "--demux-radius",
     .pcMeta = "T",
     .eKind = eOptionWhole,
     .pbGiven = &bOptDemuxRadius,
     .puiValue = &uiOptDemuxRadius,
     .dLeast = 0,
     .dMost = 15,
     .pcHelp = "correct at most T errors per barcode (default: the most the\n"
               "set's minimum distance D allows, (D - 1) / 2 rounded down)\n",
     .pcManual = R"roff(Correct at most
.I T
errors per barcode, 0 to 15, no more than the set's measured minimum
distance allows (the default, its half less one rounded down).
)roff"},
    {.pcLong = "--demux-tsv",
     .pbGiven = &bOptDemuxTsv,
     .pcHelp = "write one assignments.tsv (read, barcode, name, distance)\n"
               "instead of a FASTQ file per barcode\n",
     .pcManual = R"roff(Write one
.I assignments.tsv
(columns read, barcode, name, distance) instead of a read file per barcode.
)roff"},
    {.pcLong = "--export",
     .pcMeta = "FORMAT",
     .eKind = eOptionText,
     .psValue = &sOptExport,
     .pcUnit = "samplesheet, whitelist or fasta",
     .pcHelp = "write the set of --demux (and --demux2) to standard output\n"
               "as an Illumina sample sheet (samplesheet), a whitelist (one\n"
               "barcode per line) or a FASTA (fasta), with the two-channel\n"
               "dye check and colour balance per cycle on standard error\n",
     .pcManual = R"roff(Write the barcode set of
.B \-\-demux
(and
.BR \-\-demux2 )
to standard output as
.B samplesheet
(a BCL Convert sample sheet, version 2),
.B whitelist
(one barcode per line) or
.B fasta
(one record per barcode), with the two\-channel dye check and the colour
balance per cycle on standard error.
)roff"},
    {.pcLong = "--improve",
     .pbGiven = &bOptImprove,
     .pcHelp = "after each set's search or walk, keep growing the set by\n"
               "taking strands out and packing more into the freed\n"
               "windows; the set file is then replaced by the larger set\n",
     .pcManual = R"roff(Once the search (or, with
.BR \-\-walk ,
the walk) of a set has ended, keep growing the set (see
.BR "LARGER SETS" ).
Without it nothing changes.
)roff"},
    {.pcLong = "--improve-time",
     .pcMeta = "SECONDS",
     .eKind = eOptionWhole,
     .puiValue = &uiOptImproveTime,
     .dLeast = 1,
     .dMost = 86400,
     .pcHelp = "bound on the improvement of one set (default {default})\n",
     .pcManual = R"roff(Bound on the improvement of one set, 1 to 86400 (default 60).
)roff"},
    {.pcLong = "--improve-patience",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .puiValue = &uiOptPatience,
     .dLeast = 1,
     .dMost = 1000000000,
     .pcHelp = "the improvement stops after N moves without a gain\n"
               "(default {patience-floor} or {patience-per-pair} times the square of the set's size,\n"
               "whichever is more); a seeded run that stops so is\n"
               "reproducible\n",
     .pcManual = R"roff(The improvement of a set stops after
.I N
moves in a row without a gain (default 4000 or three times the square of
the set\(aqs size, whichever is more).
)roff"},
    {.pcLong = "--jobs",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .puiValue = &uiOptJobs,
     .dLeast = 1,
     .dMost = 256,
     .pcHelp = "threads of the improvement and of the pairwise energies\n"
               "(default {default}); the improvement runs 8 N moves side by side\n"
               "on at most one thread per usable core, each about 5 MB\n"
               "at the default settings; the sets of a seeded run\n"
               "depend on N but never on timing, the energies not\n"
               "even on N\n",
     .pcManual = R"roff(Threads of the improvement and of the pairwise energies, 1 to 256
(default 1).
Each round of the improvement makes
.RI 8\  N
moves (one when
.I N
is 1) side by side, on no more threads than the cores the process may
use; each thread holds about 5 MB at the default settings.
A seeded run gives the same sets for the same
.IR N ,
whatever the timing and the cores, when it stops by the patience rule; the energies are
the same for any
.IR N .
Refused without
.BR \-\-improve ,
.B \-\-energy
or
.B \-\-check
with
.BR \-\-dimer\-min .
)roff"},
    {.pcLong = "--energy",
     .pbGiven = &bOptEnergy,
     .pcHelp = "with --check: after its usual output, per strand its Tm,\n"
               "hairpin dG, homodimer dG and most stable heterodimer in\n"
               "the set (dG and partner), each structure's Tm, then the Tm\n"
               "range and the {report-pairs} most stable pairs and homodimers;\n"
               "with --tsv: these as columns of\n"
               "strands.tsv; with --report: their plots. At most {pairwise-max} strands\n"
               "per set (status 2 beyond)\n",
     .pcManual = R"roff(With
.BR \-\-check :
after the check\(aqs usual output, the Tm, hairpin dG, homodimer dG and
most stable heterodimer (dG and partner) of every strand with the Tm of
each of these structures, the Tm range and the ten most stable pairs and
homodimers of each set (see
.BR ENERGIES ).
With
.BR \-\-tsv :
these figures as five more columns of
.IR strands.tsv .
With
.BR \-\-report :
their plots in the page.
Refused without one of the three.
)roff"},
    {.pcLong = "--tm-min",
     .pcMeta = "C",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptTmMin,
     .pdValue = &dOptTmMin,
     .dLeast = 0,
     .dMost = 100,
     .pcUnit = "degrees C",
     .pcHelp = "new strands melt (Tm with their complement) within C\n",
     .pcManual = R"roff(Window of the melting temperature of every new strand with its
complement, degrees C, 0 to 100.
)roff"},
    {.pcLong = "--tm-max",
     .pcMeta = "C",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptTmMax,
     .pdValue = &dOptTmMax,
     .dLeast = 0,
     .dMost = 100,
     .pcUnit = "degrees C",
     .bHelpJoined = true,
     .bManualJoined = true},
    {.pcLong = "--hairpin-min",
     .pcMeta = "KCAL",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptHairpinMin,
     .pdValue = &dOptHairpinMin,
     .dLeast = -100,
     .dMost = 0,
     .pcUnit = "kcal/mol",
     .pcHelp = "no new strand has a hairpin with dG below KCAL (kcal/mol)\n",
     .pcManual = R"roff(No new strand has a hairpin with a dG below
.I KCAL
(kcal/mol, \-100 to 0).
)roff"},
    {.pcLong = "--dimer-min",
     .pcMeta = "KCAL",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptDimerMin,
     .pdValue = &dOptDimerMin,
     .dLeast = -100,
     .dMost = 0,
     .pcUnit = "kcal/mol",
     .pcHelp = "no new strand forms a dimer with itself or with another\n"
               "strand of its set with dG below KCAL (not with --walk)\n"
               "The windows bind the search, --improve and (but for\n"
               "--dimer-min) --walk; --check with the same options\n"
               "reports each strand that breaks one (status 6)\n",
     .pcManual = R"roff(No new strand forms a dimer with itself, and no two strands of a set form
one, with a dG below
.I KCAL
(kcal/mol, \-100 to 0). Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--hairpin-tm-max",
     .pcMeta = "C",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptHairpinTmMax,
     .pdValue = &dOptHairpinTmMax,
     .dLeast = 0,
     .dMost = 100,
     .pcUnit = "degrees C",
     .pcHelp = "no new strand has a hairpin (dG below 0) melting above C\n",
     .pcManual = R"roff(No new strand has a hairpin that forms (dG below 0) with a Tm above
.I C
(degrees C, 0 to 100).
)roff"},
    {.pcLong = "--dimer-tm-max",
     .pcMeta = "C",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptDimerTmMax,
     .pdValue = &dOptDimerTmMax,
     .dLeast = 0,
     .dMost = 100,
     .pcUnit = "degrees C",
     .pcHelp = "no new strand forms a dimer with itself or another strand\n"
               "of its set melting above C (not with --walk)\n",
     .pcManual = R"roff(No new strand forms a dimer (dG below 0) with itself, and no two strands
of a set form one, with a Tm above
.I C
(degrees C, 0 to 100). Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--dimer3-min",
     .pcMeta = "KCAL",
     .eKind = eOptionDecimal,
     .pbGiven = &bOptDimer3Min,
     .pdValue = &dOptDimer3Min,
     .dLeast = -100,
     .dMost = 0,
     .pcUnit = "kcal/mol",
     .pcHelp = "no new strand forms a dimer that pairs a 3' end, with itself\n"
               "or another strand of its set, with dG below KCAL (not with\n"
               "--walk)\n",
     .pcManual = R"roff(No new strand forms a dimer that pairs the last base of a 3\(aq end (one a
polymerase could extend) with itself, and no two strands of a set form
one, with a dG below
.I KCAL
(kcal/mol, \-100 to 0). Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--dimer3",
     .pbGiven = &bOptDimer3,
     .pcHelp = "with --energy: each strand's 3'-end dimers too (with itself\n"
               "and its most stable partner) in the check's report, the\n"
               "columns of strands.tsv and the report page\n",
     .pcManual = R"roff(With
.BR \-\-energy :
the dimers of each strand that pair a 3\(aq end, with itself and with its
most stable partner in the set, in the check\(aqs report (dG and Tm), the
columns of strands.tsv and the report page (see ENERGIES); also shown
with
.BR \-\-dimer3\-min .
)roff"},
    {.pcLong = "--min-hamming",
     .pcMeta = "D",
     .eKind = eOptionWhole,
     .pbGiven = &bOptMinHamming,
     .puiValue = &uiOptMinHamming,
     .dLeast = 1,
     .dMost = 1000,
     .pcHelp = "any two strands of a new set differ in at least D\n"
               "positions (Hamming distance, 1 to 1000; not with --walk)\n",
     .pcManual = R"roff(Any two strands of a new set differ in at least
.I D
positions (Hamming distance, 1 to 1000).
Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--min-edit",
     .pcMeta = "D",
     .eKind = eOptionWhole,
     .pbGiven = &bOptMinEdit,
     .puiValue = &uiOptMinEdit,
     .dLeast = 1,
     .dMost = 1000,
     .pcHelp = "any two strands of a new set are at least D substitutions,\n"
               "insertions and deletions apart (edit distance; not with\n"
               "--walk)\n",
     .pcManual = R"roff(Any two strands of a new set are at least
.I D
substitutions, insertions and deletions of single bases apart
(Levenshtein edit distance, 1 to 1000).
Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--min-seqlev",
     .pcMeta = "D",
     .eKind = eOptionWhole,
     .pbGiven = &bOptMinSeqLev,
     .puiValue = &uiOptMinSeqLev,
     .dLeast = 1,
     .dMost = 1000,
     .pcHelp = "any two strands of a new set are at least D edits apart\n"
               "when the read goes on after them (Sequence-Levenshtein\n"
               "distance; not with --walk)\n",
     .pcManual = R"roff(Any two strands of a new set are at least
.I D
edits apart when each is read as the start of a longer sequence, so that
an insertion or deletion shifts what follows (Sequence\-Levenshtein
distance, 1 to 1000; the least cell of the last row and column of the
edit table).
Refused with
.BR \-\-walk .
)roff"},
    {.pcLong = "--distance-rc",
     .pbGiven = &bOptDistanceRc,
     .pcHelp = "the distance options also hold between every strand and\n"
               "the reverse complement of every strand, its own included\n",
     .pcManual = R"roff(With
.BR \-\-min\-hamming ,
.B \-\-min\-edit
or
.BR \-\-min\-seqlev :
the bound also holds between every strand and the reverse complement of
every strand of its set, its own included.
Refused without one of them.
)roff"},
    {.pcLong = "--max-run",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .pbGiven = &bOptMaxRun,
     .puiValue = &uiOptMaxRun,
     .dLeast = 1,
     .dMost = 1000,
     .pcHelp = "no new strand holds one base more than N times in a row\n"
               "The distance rules bind the search and --improve (and\n"
               "--max-run --walk); --check with the same options reports\n"
               "each strand that breaks one (status 6)\n",
     .pcManual = R"roff(No new strand holds one base more than
.I N
times in a row (1 to 1000).
The distance rules bind the search and
.BR \-\-improve ,
and
.B \-\-max\-run
also
.BR \-\-walk :
a finished strand that breaks one is a failed candidate.
.B \-\-check
with the same options checks every strand against each of them, pair by
pair, and names the closest strand (status 6).
)roff"},
    {.pcLong = "--two-channel",
     .pbGiven = &bOptTwoChannel,
     .pcHelp = "no new strand starts with GG (dark on two-channel dyes);\n"
               "--check reports such strands and each dark cycle of a set,\n"
               "with the colour balance per cycle (status 6)\n",
     .pcManual = R"roff(The two-channel rule of Illumina's newer sequencers, whose dyes show C
red, T green, A in both and G in neither: no new strand starts with GG
(two dark cycles).
It binds the search,
.B \-\-improve
and
.B \-\-walk
as
.B \-\-max\-run
does.
.B \-\-check
with it reports every strand that starts with GG and every cycle of a
set in which every strand has G (a dark cycle), and prints the colour
balance per cycle (the bases, and the shares lighting red, green and
neither); the report page of a run or a check shows the same table
(status 6 for a violation).
The words of
.B \-\-code
keep it too.
)roff"},
    {.pcLong = "--code",
     .pbGiven = &bOptCode,
     .pcHelp = "build a distance code instead of searching: the most strands\n"
               "of L_s bases at the distance of --min-hamming, --min-edit or\n"
               "--min-seqlev that pass the per-strand rules (no window rule);\n"
               "a construction, then moves that take strands out and pack\n"
               "more in; --check with --code and the same options checks it\n",
     .pcManual = R"roff(Build each set as a distance code instead of searching it (see
.BR "DISTANCE CODES" ):
the most strands of
.I L_s
bases it finds whose every two strands keep the distance of
.BR \-\-min\-hamming ,
.B \-\-min\-edit
or
.B \-\-min\-seqlev
(one of them; with
.B \-\-distance\-rc
also to every reverse complement), each passing the per\-strand rules of the
configuration and options, without the window rule.
The set is built from a construction (a coset of a linear code over GF(4),
greedy codes in lexicographic order), then, up to 12 bases, grown by moves
that take strands out and pack more in; it is checked by the plain check of
.B \-\-check
before it is written.
.B \-\-check
with
.B \-\-code
and the same distance options checks such a set (no window rule).
Refused without a distance, with two, with
.BR \-\-walk ,
.BR \-\-improve ,
.BR \-\-dimer\-min ,
.B \-\-dimer\-tm\-max
or neighbouring sequences, for strands of more than 32 bases, and with the
edit distances for strands of more than 14 bases (exit status 2).
)roff"},
    {.pcLong = "--code-time",
     .pcMeta = "SECONDS",
     .eKind = eOptionWhole,
     .puiValue = &uiOptCodeTime,
     .dLeast = 1,
     .dMost = 86400,
     .pcHelp = "bound on the moves of --code for one set (default {default})\n",
     .pcManual = R"roff(Bound on the moves that grow a code of
.B \-\-code
for one set, 1 to 86400 seconds (default 60); the construction before them
is not bounded.
)roff"},
    {.pcLong = "--code-patience",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .puiValue = &uiOptCodePatience,
     .dLeast = 1,
     .dMost = 1000000000,
     .pcHelp = "the moves of --code stop after N moves without a gain\n"
               "(default {code-patience-floor} or {code-patience-per-strand} times the code's size, whichever\n"
               "is more); a seeded run that stops so is reproducible\n",
     .pcManual = R"roff(The moves that grow a code of
.B \-\-code
stop after
.I N
moves in a row without a gain (1 to 10^9; by default 20000, or 20 times
the code\(aqs size when that is more).
A seeded run that stops so gives the same set again; one stopped by
.B \-\-code\-time
depends on the machine\(aqs speed.
)roff"},
    {.pcLong = "--code-orbits",
     .pbGiven = &bOptCodeOrbits,
     .pcHelp = "with --code and --min-hamming (up to 10 bases): also search\n"
               "codes made of whole orbits of symmetries of the rule, and start\n"
               "the moves from the larger code\n",
     .pcManual = R"roff(With
.B \-\-code
and
.B \-\-min\-hamming
for strands of at most 10 bases: also search codes made of whole orbits of
a group of symmetries (permutations of the positions that commute with
reversal and maps of bases that commute with the complement), drawn from
the run\(aqs stream, and start the moves from the larger of that code and
the construction.
)roff"},
    {.pcLong = "--code-draws",
     .pcMeta = "N",
     .eKind = eOptionWhole,
     .puiValue = &uiOptCodeDraws,
     .dLeast = 1,
     .dMost = 4000000000,
     .pcHelp = "with --code and --min-edit or --min-seqlev for strands of more\n"
               "than 14 bases: draw N candidates and keep each that passes the\n"
               "rules and keeps the distance to those kept before it\n",
     .pcManual = R"roff(With
.B \-\-code
and
.B \-\-min\-edit
or
.B \-\-min\-seqlev
for strands of 15 to 32 bases, which are not listed: draw
.I N
candidates from the run\(aqs stream (1 to 4\(mu10^9) and keep each that
passes the per-strand rules and lies at least the distance from every
strand kept before it; the draws also stop at
.B \-\-code\-time
and at SeqMax. A seeded run that makes all its draws gives the same set again.
)roff"},
    {.pcLong = "--distances",
     .pbGiven = &bOptDistances,
     .pcHelp = "with --check: after the summary, each set's least Hamming\n"
               "and edit distance, to the reverse complements too, the\n"
               "pairs at the least, the nearest distance of each strand\n"
               "counted, and the distance the window rule guarantees;\n"
               "with --tsv: these per set in distances.tsv; with --report:\n"
               "a section of them; with --json: the figures of each set\n",
     .pcManual = R"roff(With
.BR \-\-check :
after the check\(aqs usual output, each set\(aqs least Hamming and edit
distance between two strands and between a strand and the reverse
complement of a strand (its own included), the pairs at the least, for
each distance the number of strands whose nearest other strand lies at it,
and the edit distance the window rule guarantees; exact, every pair
counted.
With
.B \-\-tsv
in a run: these figures per set in
.IR distances.tsv ;
with
.BR \-\-report :
a section of distances in the page; with
.BR \-\-json :
them as the
.B distances
of each set\(aqs figures.
Refused without one of the four.
)roff"},
    {.pcLong = "--seqlev",
     .pbGiven = &bOptSeqLev,
     .pcHelp = "the distance reports (--distances, --tsv, --report) also\n"
               "give the Sequence-Levenshtein distance\n",
     .pcManual = R"roff(The distance reports of
.BR \-\-distances ,
.B \-\-tsv
and
.B \-\-report
also give the Sequence\-Levenshtein distance (as does
.BR \-\-min\-seqlev ).
)roff"},
    {.pcLong = "--temperature",
     .pcMeta = "C",
     .eKind = eOptionDecimal,
     .pdValue = &dOptTempC,
     .dLeast = 0,
     .dMost = 100,
     .pcUnit = "degrees C",
     .pcHelp = "temperature of every energy, degrees C (default {default})\n",
     .pcManual = R"roff(Temperature of every energy, 0 to 100 degrees C (default 37).
)roff"},
    {.pcLong = "--monovalent",
     .pcMeta = "MM",
     .eKind = eOptionDecimal,
     .pdValue = &dOptMonovalentMM,
     .dLeast = 0,
     .dMost = 10000,
     .pcUnit = "mM",
     .pcHelp = "Na+ and K+, mM (default {default})\n",
     .pcManual = R"roff(Na+ and K+ (0 to 10000, default 50), Mg2+ (0 to 1000, default 0) and dNTP
(0 to 1000, default 0), in mM.
)roff"},
    {.pcLong = "--divalent",
     .pcMeta = "MM",
     .eKind = eOptionDecimal,
     .pdValue = &dOptDivalentMM,
     .dLeast = 0,
     .dMost = 1000,
     .pcUnit = "mM",
     .pcHelp = "Mg2+, mM (default {default})\n",
     .bManualJoined = true},
    {.pcLong = "--dntp",
     .pcMeta = "MM",
     .eKind = eOptionDecimal,
     .pdValue = &dOptDntpMM,
     .dLeast = 0,
     .dMost = 1000,
     .pcUnit = "mM",
     .pcHelp = "dNTP, mM (default {default})\n",
     .bManualJoined = true},
    {.pcLong = "--strand-conc",
     .pcMeta = "NM",
     .eKind = eOptionDecimal,
     .pdValue = &dOptStrandNM,
     .dLeast = 0.001,
     .dMost = 1000000,
     .pcUnit = "nM",
     .pcHelp = "each strand, nM (default {default}); the conditions take decimals\n"
               "such as 37.5 and need --energy or a window\n",
     .pcManual = R"roff(Concentration of each strand, 0.001 to 1000000 nM (default 50).
The conditions need
.B \-\-energy
or a window.
)roff"},
    {.pcLong = "--pcr-buffer",
     .pbGiven = &bOptPcrBuffer,
     .pcHelp = "the conditions of a PCR buffer: 50 mM Na+ and K+, 1.5 mM\n"
               "Mg2+, 0.6 mM dNTP, 50 nM strands (not with those options)\n",
     .pcManual = R"roff(The conditions of a PCR buffer, those of primer3_core: 50 mM Na+ and K+,
1.5 mM Mg2+, 0.6 mM dNTP and 50 nM of each strand, named so on the
conditions line; refused with
.BR \-\-monovalent ,
.BR \-\-divalent ,
.B \-\-dntp
or
.BR \-\-strand\-conc ;
needs what the conditions need.
)roff"},
    {.pcLong = "--ntthal-values",
     .pbGiven = &bOptNtthalValues,
     .pcHelp = "the energy parameters as primer3's ntthal has them (one\n"
               "mismatch stack and the entropy tetraloop bonuses left out)\n",
     .pcManual = R"roff(The energy parameters as Debian's primer3 files hold them, for figures
equal to
.BR ntthal \(aqs
(see ENERGIES); needs what the conditions need.
)roff"},
    {.pcLong = "--",
     .eKind = eOptionEnd,
     .pcManual = R"roff(Ends the options; the next argument is the configuration file even when it
begins with
.BR \- .
)roff",
     .iManualGroup = 1},
    {.pcLong = "--help",
     .pcShort = "-h",
     .eKind = eOptionStop,
     .pbGiven = &bOptHelp,
     .pcHelp = "print this text\n",
     .pcManual = R"roff(Print the usage, every option and configuration key with its default, and
the exit statuses, and exit.
)roff",
     .iManualGroup = 1},
    {.pcLong = "--version",
     .eKind = eOptionStop,
     .pbGiven = &bOptVersion,
     .pcHelp = "print the version\n",
     .pcManual = R"roff(Print the version,
.BR "VARNO 1158" ,
and exit.
)roff",
     .iManualGroup = 1},
};
// StoreOption follows a row's pointers by its kind without testing them: puiValue for a whole
// number, pdValue and pcUnit for a decimal, psValue and pcUnit for a text, pcKey for a setting. A
// new row has to fill in those its kind uses. pbGiven, pcShort and psRepeat are tested first and
// may be left out.
const size_t uiOptionCount = std::size(aOptions);

// Puts the option variables back to their state at the start of the program, so that one process
// can read several command lines. ParseOptions does not call it, and marks left from an earlier
// parse would count as given in the next. A variable added for a new option needs its line here as
// well.
void ResetOptions()
{
    vOptSettings.clear();
    sOptAvoidFile.clear();
    sOptForbiddenFile.clear();
    bOptQuiet = false;
    bOptHelp = false;
    bOptVersion = false;
    bOptBatch = false;
    bOptSeedGiven = false;
    uiOptSeed = 0;
    sOptOutputDir.clear();
    bOptFasta = false;
    bOptTsv = false;
    bOptNoProgress = false;
    sOptCheckFile.clear();
    bOptImprove = false;
    // Goes back to 60 and not to 0: the time has no mark to say it was not given, so the variable
    // itself has to carry the default.
    uiOptImproveTime = uiDefaultImproveTime;
    uiOptJobs = uiDefaultJobs;
    // 0 hands the choice back to ImprovePatience, which then works the patience out from the set's
    // size.
    uiOptPatience = uiDefaultPatience;
    bOptStrict = false;
    bOptWalk = false;
    bOptEnergy = false;
    sOptReport.clear();
    sOptJson.clear();
    bOptBalancedEnds = false;
    // The conditions return to their defaults and not to 0. With no cations at all the next parse
    // would end in the refusal of RefuseEnergyConflicts.
    dOptTempC = dDefaultTempC;
    dOptMonovalentMM = dDefaultMonovalentMM;
    dOptDivalentMM = dDefaultDivalentMM;
    dOptDntpMM = dDefaultDntpMM;
    dOptStrandNM = dDefaultStrandNM;
    bOptNtthalValues = false;
    bOptPcrBuffer = false;
    bOptTmMin = false;
    // With its mark off the value is not looked at by the tests here; clearing it keeps an old
    // bound from showing up should the mark and the value ever be read apart.
    dOptTmMin = 0;
    bOptTmMax = false;
    dOptTmMax = 0;
    bOptHairpinMin = false;
    dOptHairpinMin = 0;
    bOptDimerMin = false;
    dOptDimerMin = 0;
    bOptHairpinTmMax = false;
    dOptHairpinTmMax = 0;
    bOptDimerTmMax = false;
    dOptDimerTmMax = 0;
    bOptDimer3 = false;
    bOptDimer3Min = false;
    dOptDimer3Min = 0;
    bOptMinHamming = false;
    uiOptMinHamming = 0;
    bOptMinEdit = false;
    uiOptMinEdit = 0;
    bOptMinSeqLev = false;
    uiOptMinSeqLev = 0;
    bOptDistanceRc = false;
    bOptMaxRun = false;
    uiOptMaxRun = 0;
    bOptTwoChannel = false;
    bOptCode = false;
    // As with the improvement, the default itself is stored, while the patience and the draws of
    // the code below go back to 0 for 'not given'.
    uiOptCodeTime = uiDefaultCodeTime;
    uiOptCodePatience = 0;
    bOptCodeOrbits = false;
    uiOptCodeDraws = 0;
    bOptDistances = false;
    bOptSeqLev = false;
    sOptDemux.clear();
    sOptDemux2.clear();
    sOptReads.clear();
    sOptReads2.clear();
    // Has to go together with the two file names. Left set, the first --reads of the next command
    // line would count as a second one and land in sOptReads2, with sOptReads empty.
    bOptReadsGiven = false;
    sOptBarcodeAt.clear();
    sOptBarcodeAfter.clear();
    sOptDemuxDistance.clear();
    bOptDemuxRadius = false;
    uiOptDemuxRadius = 0;
    bOptDemuxTsv = false;
    sOptExport.clear();
}

// Prints the reason and a pointer to --help on standard error, then ends the program with status
// 2. The callers rely on its not returning: ParseOptions goes on to use the row it looked up, and
// OptionValue to read the next argument, without an else branch.
[[noreturn]] static void RefuseArgument(const std::string& sWhat)
{
    std::cerr << "varno: " << sWhat << "\nTry 'varno --help' for the options." << std::endl;
    ExitProgram(2);
}

// A whole number from uiLeast to uiMost in decimal digits only (no sign,
// no blank), or the command line is refused.
static uint32_t BoundedNumber(const std::string& sValue, const std::string& sName, uint32_t uiLeast, uint32_t uiMost)
{
    // An empty text is tested on its own, because find_first_not_of finds nothing wrong in it.
    // '+5', '-1', ' 5' and '5.0' each hold a character that is no digit and fail.
    const bool bDigits = !sValue.empty() && sValue.find_first_not_of("0123456789") == std::string::npos;
    uint64_t uiValue = 0;
    // Capped at 2^33, beyond every range, so that a long number cannot
    // overflow; leading zeros are read as such.
    if (bDigits)
        for (const char c : sValue) uiValue = std::min<uint64_t>(uiValue * 10 + uint64_t(c - '0'), uint64_t(1) << 33);
    // A text that is not all digits has left uiValue at 0, which a range from 0 such as that of
    // --seed would accept, so bDigits is tested as well. '99999999999' for --jobs was capped at
    // 8589934592, still above 256, and is refused for its range.
    if (!bDigits || uiValue < uiLeast || uiValue > uiMost)
        RefuseArgument("option '" + sName + "' needs a whole number from " + std::to_string(uiLeast) + " to " +
                       std::to_string(uiMost) + ", not '" + sValue + "'");
    // The cast loses nothing, as the value is now known to be at most uiMost, itself a 32-bit
    // number.
    return uint32_t(uiValue);
}

// A decimal as the messages show it: no exponent, no trailing zeros.
static std::string DecimalText(double d)
{
    // Ten significant digits keep the bounds of the table free of an exponent: 1000000 and 0.001
    // appear as written, and 37.0 as 37. The longest text this format can give, with sign, point
    // and a three-digit exponent, stays well below 32 characters.
    char acText[32];
    std::snprintf(acText, sizeof acText, "%.10g", d);
    return acText;
}

// A decimal number from dLeast to dMost (sUnit names its unit in the
// message): an optional minus sign, digits, and optionally a point and more
// digits; no blank, exponent or other text. The command line is refused
// otherwise.
static double BoundedDecimal(const std::string& sValue, const std::string& sName, double dLeast, double dMost,
                             const char* pcUnit)
{
    // Index of the first digit, 1 after a minus sign and 0 otherwise, so that '-3.5' is split into
    // '3' and '5'. A second minus sign stays in the whole part and fails the digit test.
    const size_t uiDigits = !sValue.empty() && sValue[0] == '-' ? 1 : 0;
    const size_t uiPoint = sValue.find('.');
    const std::string sWhole =
        sValue.substr(uiDigits, uiPoint == std::string::npos ? std::string::npos : uiPoint - uiDigits);
    // Without a point the part after it counts as '0', so one test serves both forms. '37.' leaves
    // an empty part and '.5' an empty whole, and both are refused. '1.2.3' leaves '2.3', which
    // fails on its point.
    const std::string sPart = uiPoint == std::string::npos ? "0" : sValue.substr(uiPoint + 1);
    // The empty text is excluded by hand here too; otherwise a lone '-' or '.' would pass as
    // digits.
    const auto AllDigits = [](const std::string& s) {
        return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
    };
    // NaN stands for 'not read'. It stays when the digits are wrong, and also when the number is
    // beyond the range of a double, since from_chars then leaves the variable unchanged.
    double dValue = NAN;
    // from_chars takes a point as the decimal sign whatever the locale, where strtod may expect a
    // comma. It would also accept '1e5' or 'inf', and would stop quietly before trailing text,
    // which is why the characters are tested first.
    if (AllDigits(sWhole) && AllDigits(sPart)) std::from_chars(sValue.data(), sValue.data() + sValue.size(), dValue);
    // Written as the negation of 'in range' because every comparison with NaN is false. The test
    // 'dValue < dLeast || dValue > dMost' would let a text that was never read pass as a number.
    if (!(dValue >= dLeast && dValue <= dMost))
        RefuseArgument("option '" + sName + "' needs a number from " + DecimalText(dLeast) + " to " +
                       DecimalText(dMost) + " (" + pcUnit + "), not '" + sValue + "'");
    // -0 is read as 0, so that no text shows a minus zero.
    return dValue + 0.0;
}

// Compares the names as they were typed, without their values, so a long name does not find the
// short form of the same option. The names its callers ask for have no short form.
static bool Given(const std::vector<std::string>& vsGiven, const char* pcName)
{
    return std::find(vsGiven.begin(), vsGiven.end(), pcName) != vsGiven.end();
}

// Tells whether the conditions have any effect: with '--temperature 60 --report page.html' they
// do, with '--temperature 60 --tsv' they do not, and RefuseIdleOptions then refuses the line.
static bool EnergyUserGiven(const std::vector<std::string>& vsGiven)
{
    for (const char* pcName : apcEnergyUsers)
        if (Given(vsGiven, pcName)) return true;
    // The window on 3'-end dimers computes energies too.
    return Given(vsGiven, "--dimer3-min");
}

// The options of apcEnergyUsers as a message lists them: "'--a', '--b' or '--c'".
static std::string EnergyUserNames()
{
    // Built from the array and not written out, so a name added to apcEnergyUsers appears in the
    // messages by itself. The first name gets nothing before it, the last ' or ', those between
    // them a comma.
    std::string sNames;
    const size_t n = std::size(apcEnergyUsers);
    for (size_t k = 0; k < n; ++k)
        sNames += (k == 0 ? "" : k + 1 == n ? " or " : ", ") + std::string("'") + apcEnergyUsers[k] + "'";
    return sNames;
}

// An option whose value only matters with another one is refused without
// it, so that a misspelt or forgotten option does not pass unnoticed.
static void RefuseIdleOptions(const std::vector<std::string>& vsGiven)
{
    // Neither variable has a mark, which is why the test below goes by the name on the command
    // line and bOptImprove.
    static const char* const apcNeedImprove[] = {"--improve-time", "--improve-patience"};
    // The preset and --ntthal-values are held to the same rule as the single conditions, since
    // they too change nothing but computed energies.
    static const char* const apcConditions[] = {"--temperature", "--monovalent",    "--divalent",  "--dntp",
                                                "--strand-conc", "--ntthal-values", "--pcr-buffer"};
    const bool bCheck = !sOptCheckFile.empty();
    // Goes through the names given and not through the variables, because a typed value equal to
    // its default leaves no trace there. '--improve-time 60' without --improve is refused like any
    // other time.
    for (const std::string& sName : vsGiven) {
        for (const char* pcName : apcNeedImprove)
            if (sName == pcName && !bOptImprove)
                RefuseArgument("option '" + sName + "' does nothing without '--improve'");
        // These options steer the building of a code. A check builds none, so they are refused
        // with --check even when --code is there to choose its rules.
        if ((sName == "--code-time" || sName == "--code-patience" || sName == "--code-orbits" ||
             sName == "--code-draws") &&
            (!bOptCode || bCheck))
            RefuseArgument("option '" + sName + "' does nothing without '--code' (and not with '--check')");
        // Threads share the improvement's moves and the pairwise energies.
        if (sName == "--jobs" && !bOptImprove && !bOptEnergy && sOptDemux.empty() &&
            !(bCheck && (bOptDimerMin || bOptDimerTmMax || bOptDimer3Min)))
            RefuseArgument("option '--jobs' does nothing without '--improve', '--energy' or '--check' with "
                           "'--dimer-min'");
        for (const char* pcName : apcConditions)
            if (sName == pcName && !EnergyUserGiven(vsGiven))
                RefuseArgument("option '" + sName + "' does nothing without " + EnergyUserNames());
        // The 3'-end figures are columns and lines added to those of --energy, so without it there
        // is nothing to add them to. The bound --dimer3-min does not stand in for it here.
        if (sName == "--dimer3" && !bOptEnergy) RefuseArgument("option '--dimer3' does nothing without '--energy'");
        // The figures need somewhere to go. Any one of a check, the table or the report will do,
        // and each is recognised by its variable, so its place on the command line does not
        // matter.
        if (sName == "--energy" && !bCheck && !bOptTsv && sOptReport.empty())
            RefuseArgument("option '--energy' does nothing without '--check', '--tsv' or '--report'");
    }
}

// "-" is standard input for a sequence file, which can be read only once,
// and no output directory: a run writes several files.
static void RefuseStreamUses()
{
    if (sOptOutputDir == "-")
        RefuseArgument("option '-o' needs a directory: a run writes several files and cannot write them to "
                       "standard output (name a directory called - as ./-)");
    // Looks at the stored settings and not at the arguments. A later --included has replaced an
    // earlier one, so '--included - --included seq.txt' next to '--avoid -' is no conflict.
    const auto IncludedFromStdin = [] {
        for (const SettingGiven& given : vOptSettings)
            if (given.sKey == "Included" && given.sValue == "-") return true;
        return false;
    };
    // A stream gives its text only once, so the second reader would find it at its end. Only
    // options of the command line are compared here; an Included key in the configuration file has
    // no part in this test.
    if (sOptAvoidFile == "-" && IncludedFromStdin())
        RefuseArgument("options '--avoid' and '--included' cannot both read standard input ('-')");
    // '-' passes StoreSetting as a file name without blanks, because --included shares that syntax
    // and allows it, so the neighbours' file is tested here.
    for (const SettingGiven& given : vOptSettings)
        if (given.sKey == "Neighboring" && given.sValue == "-")
            RefuseArgument("option '--neighbors' cannot read standard input: name a file");
}

// --pcr-buffer sets the cations, the dNTP and the strands at once; an
// option that sets one of them too is refused, so that the conditions line
// that names the preset holds its values.
static void ApplyPcrBuffer(const std::vector<std::string>& vsGiven)
{
    if (!bOptPcrBuffer) return;
    // Goes by the names given, so '--pcr-buffer --divalent 1.5' is refused although 1.5 is the
    // preset's own value. As the whole line has been read by now, it makes no difference which of
    // the two came first.
    for (const char* pcName : {"--monovalent", "--divalent", "--dntp", "--strand-conc"})
        if (Given(vsGiven, pcName))
            RefuseArgument(std::string("option '--pcr-buffer' sets the conditions of '") + pcName +
                           "' itself; give one or the other");
    // The temperature is not part of the preset: dOptTempC keeps its value, and --temperature may
    // be given together with --pcr-buffer.
    dOptMonovalentMM = dPcrMonovalentMM;
    dOptDivalentMM = dPcrDivalentMM;
    dOptDntpMM = dPcrDntpMM;
    dOptStrandNM = dPcrStrandNM;
}

// The energy options that contradict each other or the walk.
static void RefuseEnergyConflicts()
{
    // Both marks are needed. With '--tm-min 60' alone the upper value still holds 0, and 60 above
    // 0 would refuse a good command line. Equal bounds pass and leave a window of a single
    // temperature.
    if (bOptTmMin && bOptTmMax && dOptTmMin > dOptTmMax)
        RefuseArgument("option '--tm-min' (" + DecimalText(dOptTmMin) + ") is above '--tm-max' (" +
                       DecimalText(dOptTmMax) + ")");
    // The salt correction needs cations: monovalent ones, or divalent ones
    // beyond those the dNTP bind.
    if (dOptMonovalentMM <= 0 && dOptDivalentMM <= dOptDntpMM)
        RefuseArgument("options '--monovalent', '--divalent' and '--dntp' leave no free cations (the salt "
                       "correction needs some)");
    // Every pair of a set would be compared, and the walk's sets are too
    // large for that.
    if (bOptWalk && bOptDimerMin)
        RefuseArgument("--dimer-min cannot be used with --walk (its sets are too large to compare every pair)");
    // Tested apart from --dimer-min so that the message names the option that was typed. When
    // several of the three are given, the first in this order is reported.
    if (bOptWalk && bOptDimerTmMax)
        RefuseArgument("--dimer-tm-max cannot be used with --walk (its sets are too large to compare every pair)");
    if (bOptWalk && bOptDimer3Min)
        RefuseArgument("--dimer3-min cannot be used with --walk (its sets are too large to compare every pair)");
}

// The distance options that need another one or do not go with the walk.
static void RefuseDistanceConflicts()
{
    // The options that set a least distance between strands. --distance-rc extends such a bound to
    // the reverse complements and so needs one of them; --distances only reports and does not
    // satisfy it.
    const bool bPairRule = bOptMinHamming || bOptMinEdit || bOptMinSeqLev;
    // What brings a distance report about: --distances, or any distance bound. '--seqlev
    // --min-edit 3' therefore passes, while '--seqlev --tsv' alone is refused.
    const bool bReport = bOptDistances || bPairRule;
    // Here a check, the table, the report and the JSON file each count as a place for the figures;
    // one of them is enough.
    if (bOptDistances && sOptCheckFile.empty() && !bOptTsv && sOptReport.empty() && sOptJson.empty())
        RefuseArgument("option '--distances' does nothing without '--check', '--tsv', '--report' or '--json'");
    if (bOptDistanceRc && !bPairRule)
        RefuseArgument("option '--distance-rc' does nothing without '--min-hamming', '--min-edit' or '--min-seqlev'");
    if (bOptSeqLev && !bReport)
        RefuseArgument("option '--seqlev' does nothing without '--distances' or a distance option");
    // Every new strand would be compared with every strand of the set, and
    // the walk's sets are too large for that.
    for (const auto& [bGiven, pcName] :
         {std::pair{bOptMinHamming, "--min-hamming"}, std::pair{bOptMinEdit, "--min-edit"},
          std::pair{bOptMinSeqLev, "--min-seqlev"}})
        if (bOptWalk && bGiven)
            RefuseArgument(std::string(pcName) +
                           " cannot be used with --walk (its sets are too large to compare every pair)");
}

// The row of the option named sName ("--name" or "-n"); nullptr for an
// unknown one. An option without a value given one after "=" is unknown too,
// but for help and version, which end the reading anyway.
static const OptionRow* FindOption(const std::string& sName, bool bInline)
{
    for (const OptionRow& row : aOptions) {
        // The whole name has to match, so '--improve' does not find '--improve-time' and
        // abbreviations are unknown. The short name is compared only where the row has one, as a
        // string must not be compared with a null pointer.
        if (sName != row.pcLong && (row.pcShort == nullptr || sName != row.pcShort)) continue;
        // The name was cut at '=' before the search, so without this test '--quiet=no' would match
        // its row and switch the quiet output on.
        if (bInline && (row.eKind == eOptionFlag || row.eKind == eOptionEnd)) return nullptr;
        return &row;
    }
    return nullptr;
}

// Decides whether a value belongs to the option, which is what keeps the arguments in step.
// '--length 20' takes the 20, whereas '--gc-ends design.txt' must leave the file name alone, as
// the row itself holds the value y. A wrong answer for a new kind would swallow a file name or
// take a value for one.
static bool TakesValue(const OptionRow& row)
{
    if (row.eKind == eOptionSetting) return row.eSyntax != eSetFixed;
    return row.eKind == eOptionWhole || row.eKind == eOptionDecimal || row.eKind == eOptionText;
}

// Keeps the value text sValue of configuration key pcKey, given as sGiven;
// a key given again takes the later value.
static void KeepSetting(const char* pcKey, const std::string& sValue, const std::string& sGiven)
{
    // Dropping the earlier entry before adding the new one keeps each key unique, so '--gc-ends
    // --no-gc-ends' ends with the single value n and a reader of the list need not look for the
    // last one.
    vOptSettings.erase(std::remove_if(vOptSettings.begin(), vOptSettings.end(),
                                      [&](const SettingGiven& given) { return given.sKey == pcKey; }),
                       vOptSettings.end());
    // An empty value is stored like any other, because it is an instruction: the key is to be
    // blank, whatever else would have set it.
    vOptSettings.push_back({pcKey, sValue, sGiven});
}

// One side of --gc: empty (no bound), or digits up to uiMost; false otherwise.
static bool ReadGCBound(const std::string& sSide, uint32_t uiMost, uint32_t& uiBound)
{
    // Set before any return, so an empty side yields 0. The caller cannot tell that from a typed 0
    // by the number and has to look at the text.
    uiBound = 0;
    if (sSide.empty()) return true;
    // Ten digits is the length of 4294967295, so anything longer is refused, leading zeros
    // included. Together with the digit test this keeps std::stoull from throwing, which it does
    // for a text without a number or one beyond its range.
    if (sSide.size() > 10 || sSide.find_first_not_of("0123456789") != std::string::npos) return false;
    const uint64_t uiValue = std::stoull(sSide);
    uiBound = uint32_t(std::min<uint64_t>(uiValue, uint64_t(UINT32_MAX) + 1));
    // uiBound may be used only when this is true. KeepGCRange keeps to that: a false result leads
    // straight to the refusal, before either bound is compared.
    return uiValue <= uiMost;
}

// --gc MIN-MAX: bases, or per cent of L_s with a trailing "%" (resolved
// when L_s is known); a side left out or "none" leaves its key blank.
static void KeepGCRange(const std::string& sName, const std::string& sValue)
{
    // Both keys get the same text, for example '--gc 11-13', since one option set them both.
    const std::string sGiven = sName + " " + sValue;
    if (sValue == "none") {
        KeepSetting("GC_min[bases]", "", sGiven);
        KeepSetting("GC_max[bases]", "", sGiven);
        return;
    }
    // One sign at the end speaks for both sides: '40-60%' becomes '40-60' with bPerCent set. In
    // '40%-60%' the first sign stays inside the range and fails as no digit.
    const bool bPerCent = !sValue.empty() && sValue.back() == '%';
    const std::string sRange = bPerCent ? sValue.substr(0, sValue.size() - 1) : sValue;
    // The first dash divides the range. '-13' therefore has an empty first side, and '11-13-15' a
    // second side '13-15' that fails on its own dash.
    const std::string::size_type uiDash = sRange.find('-');
    uint32_t uiMin = 0, uiMax = 0;
    // The conditions are tried from left to right, so without a dash neither side is read. The
    // size test refuses a lone '-', which would bound nothing; 'none' is the way to say that. A
    // side in per cent may reach 100, one in bases any 32-bit number, as L_s is not known here.
    const bool bRead = uiDash != std::string::npos && sRange.size() > 1 &&
                       ReadGCBound(sRange.substr(0, uiDash), bPerCent ? 100 : UINT32_MAX, uiMin) &&
                       ReadGCBound(sRange.substr(uiDash + 1), bPerCent ? 100 : UINT32_MAX, uiMax);
    // A side left out was read as 0, so '11-' would look like 11 above 0 and be refused. The two
    // are compared only where both were typed.
    const bool bBothSides = uiDash != std::string::npos && uiDash > 0 && uiDash + 1 < sRange.size();
    if (!bRead || (bBothSides && uiMin > uiMax))
        RefuseArgument("option '" + sName + "' needs MIN-MAX in bases (11-13) or in per cent of L_s (40-60%), " +
                       "MIN not above MAX, or 'none', not '" + sValue + "'");
    // The sign is stored with each number, so that '40-60%' gives the values '40%' and '60%' and
    // the keys still show that they are not counts of bases. The numbers are written anew, which
    // drops leading zeros.
    const std::string sUnit = bPerCent ? "%" : "";
    const std::string sMin = sRange.substr(0, uiDash), sMax = sRange.substr(uiDash + 1);
    KeepSetting("GC_min[bases]", sMin.empty() ? "" : std::to_string(uiMin) + sUnit, sGiven);
    // A side left out has to stay an empty text and not become the 0 it was read as: a greatest
    // number of 0 would forbid every G and C, where '11-' asks for no limit.
    KeepSetting("GC_max[bases]", sMax.empty() ? "" : std::to_string(uiMax) + sUnit, sGiven);
}

// Reads the value of a setting option by its syntax into vOptSettings, or
// refuses the command line.
static void StoreSetting(const OptionRow& row, const std::string& sName, const std::string& sValue)
{
    // The option with its value behind a blank, however it was typed: '--length=20' is kept as
    // '--length 20'. A switch with a fixed value has only its name to show.
    const std::string sGiven = row.eSyntax == eSetFixed ? sName : sName + " " + sValue;
    // There is no default case. A new syntax needs a case of its own, or its option would be
    // accepted and set nothing.
    switch (row.eSyntax) {
    case eSetFixed: KeepSetting(row.pcKey, row.pcSetValue, sGiven); return;
    case eSetGCRange: KeepGCRange(sName, sValue); return;
    case eSetFileOrNone:
        // The configuration reader takes a file name up to its first blank.
        if (sValue.empty() || sValue.find_first_of(" \t\n\v\f\r") != std::string::npos)
            RefuseArgument("option '" + sName + "' needs a file name without blanks, or 'none', not '" + sValue + "'");
        // 'none' is a word of the option and clears the key, so a file of that name has to be
        // given as './none'.
        KeepSetting(row.pcKey, sValue == "none" ? "" : sValue, sGiven);
        return;
    case eSetNumberOrNone:
        if (sValue == "none") {
            KeepSetting(row.pcKey, "", sGiven);
            return;
        }
        // Tested before BoundedNumber sees the text, so that the message can offer 'none' as well.
        // A number that is merely too large passes here and is refused there.
        if (sValue.empty() || sValue.find_first_not_of("0123456789") != std::string::npos)
            RefuseArgument("option '" + sName + "' needs a whole number from 0 to 4294967295 or 'none', not '" +
                           sValue + "'");
        [[fallthrough]];
    case eSetNumber:
        // Reading the digits and writing them again stores '007' as '7'. Only the 32-bit range is
        // tested at this point; the narrower limits of a single key, such as 1 to 14 for the
        // criton length, are not.
        KeepSetting(row.pcKey, std::to_string(BoundedNumber(sValue, sName, 0, UINT32_MAX)), sGiven);
        return;
    }
}

// The value of an option: after "=" in the same argument, else the next one.
static std::string OptionValue(int argc, char** argv, int& k, const std::string& sName, std::string::size_type uiEq)
{
    // The name ends at the first '=', so '--report=a=b.html' names the file 'a=b.html'.
    // '--output=' gives an empty text, which is left to StoreOption to refuse.
    if (uiEq != std::string::npos) return std::string(argv[k]).substr(uiEq + 1);
    if (k + 1 >= argc) RefuseArgument("option '" + sName + "' needs a value");
    // Moves the caller's index on, so that its loop does not read the value again as an argument.
    // The next argument is taken whatever it begins with, as '--avoid -' and '--hairpin-min -3'
    // need; by the same rule '--output --quiet' names a directory.
    return argv[++k];
}

// Stores what option row, given as sName, sets: its value sValue read by
// its kind (refused when it does not fit), and its mark.
static void StoreOption(const OptionRow& row, const std::string& sName, const std::string& sValue)
{
    // The table holds its bounds as doubles, which represent each 32-bit whole number exactly, so
    // the casts give back the numbers of the row, up to the 4294967295 of --seed.
    if (row.eKind == eOptionWhole)
        *row.puiValue = BoundedNumber(sValue, sName, uint32_t(row.dLeast), uint32_t(row.dMost));
    if (row.eKind == eOptionDecimal) *row.pdValue = BoundedDecimal(sValue, sName, row.dLeast, row.dMost, row.pcUnit);
    if (row.eKind == eOptionText) {
        // Keeps up the rule that an empty variable means 'not given', on which tests such as
        // sOptCheckFile.empty() rest. pcUnit completes the message, as in 'needs a file name'.
        if (sValue.empty()) RefuseArgument("option '" + sName + "' needs " + row.pcUnit);
        // The mark alone would not do: --check shares its mark with --batch, and '--batch --check
        // set.txt' has to store the name as a first value. Only a row with psRepeat counts its
        // uses. For the other texts a later value replaces the earlier one, as it does for
        // numbers.
        if (row.psRepeat != nullptr && row.pbGiven != nullptr && *row.pbGiven) {
            if (!row.psRepeat->empty()) RefuseArgument("option '" + sName + "' is given more than twice");
            *row.psRepeat = sValue;
        } else {
            *row.psValue = sValue;
        }
    }
    if (row.eKind == eOptionSetting) StoreSetting(row, sName, sValue);
    // Comes last because the test for a repeated option above has to see the mark as it was before
    // this use. Set any earlier, the first --reads would be taken for the second.
    if (row.pbGiven != nullptr) *row.pbGiven = true;
}

// Reads the command line into the option variables and returns the arguments that are no options,
// behind argv[0], so that the result can be used like a shorter argv. The pointers are those of
// argv and not copies, so argv has to outlive the result, and argv[0] has to exist. A refused line
// does not come back from here.
std::vector<char*> ParseOptions(int argc, char** argv)
{
    std::vector<char*> vpcRest{argv[0]};
    std::vector<std::string> vsGiven; // option names in the order given
    int k = 1;
    for (; k < argc; ++k) {
        const std::string sArg = argv[k];
        // Options may come before and after the file name, as with GNU
        // tools; every other argument is kept in its order.
        if (sArg.empty() || sArg[0] != '-') {
            // An empty argument is handed on as well. A lone '-' is not: it begins with a dash, is
            // looked up as an option and refused as unknown, unless it is the value of an option
            // or stands after '--'.
            vpcRest.push_back(argv[k]);
            continue;
        }
        // Only names with two dashes are split at '='. '-o=dir' is looked up whole and is unknown,
        // as the short form takes its value from the next argument. Without a '=' the position is
        // npos, and the name below is the whole argument.
        const std::string::size_type uiEq = sArg.rfind("--", 0) == 0 ? sArg.find('=') : std::string::npos;
        const std::string sName = sArg.substr(0, uiEq);
        const OptionRow* pRow = FindOption(sName, uiEq != std::string::npos);
        // Shows the whole argument and not just the name, so that '--quiet=no' is reported with
        // the value that made it unknown.
        if (pRow == nullptr) RefuseArgument("unknown option '" + sArg + "'");
        if (pRow->eKind == eOptionEnd) {
            // Steps over the '--' itself. What follows is appended unread at the end of the
            // function. Leaving the loop, and not the function, keeps the tests of the options in
            // force.
            ++k;
            break;
        }
        vsGiven.push_back(sName);
        StoreOption(*pRow, sName, TakesValue(*pRow) ? OptionValue(argc, argv, k, sName, uiEq) : std::string());
        // Help and version end the reading: what follows them is not read.
        if (pRow->eKind == eOptionStop) return vpcRest;
    }
    // The walk keeps no criton vectors, so there are no ends to shuffle.
    if (bOptWalk && bOptBalancedEnds) RefuseArgument("option '--balanced-ends' does nothing with '--walk'");
    // From here on all options are known, so '--improve-time 30 --improve' passes in either order.
    // When a command line breaks several rules, the first test in this sequence gives the message
    // and the others are not reached.
    RefuseDistanceConflicts();
    RefuseIdleOptions(vsGiven);
    RefuseStreamUses();
    ApplyPcrBuffer(vsGiven);
    // Reads the concentrations and therefore comes after ApplyPcrBuffer has settled them. With
    // '--monovalent 0', '--divalent 1.5 --dntp 0.6' passes, as 0.9 mM stay free, while '--divalent
    // 0.6 --dntp 0.6' is refused.
    RefuseEnergyConflicts();
    // Has work only after '--'; otherwise the reading has brought k to argc already.
    for (; k < argc; ++k) vpcRest.push_back(argv[k]);
    return vpcRest;
}

// Gives the number of moves in a row without a gain after which the improvement of a set of
// uiStrands strands stops. A typed patience wins whatever the size. Otherwise it grows with the
// square of the set, computed in 64 bits: 100000 strands give 30000000000, more than 32 bits hold.
// An empty set gets the floor of 4000.
uint64_t ImprovePatience(size_t uiStrands)
{
    // The option's range starts at 1, so 0 can only mean that no patience was given.
    if (uiOptPatience != 0) return uiOptPatience;
    // A gain mostly needs the right two or three strands taken out together,
    // which one move in about the square of the set's size does.
    return std::max<uint64_t>(uiPatienceFloor, uint64_t(uiPatiencePerPair) * uiStrands * uiStrands);
}
