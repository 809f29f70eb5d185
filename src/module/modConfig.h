// Configuration: the settings record every module reads, the configuration
// file reader and its default text, the command line, and the validation
// that ends a run whose settings are incomplete or inconsistent.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

// ---- Keyed settings (written by the reader, checked by validation) ----
extern uint32_t uiLength;                       // L_s, strand length in bases
extern uint32_t uiCriton;                       // L_c, criton length, 1..uiCritonMax (modCoding.h)
extern uint32_t uiStem;                         // L_hp, forbidden hairpin stem length
extern bool bHairpin;                           // hairpin test on (L_hp line not blank)
extern uint32_t uiSelfCompl;                    // L_sc, forbidden self-complementary length (even once validated)
extern bool bSelfCompl;                         // self-complementarity test on
extern uint32_t uiGCmin;                        // GC_min, least number of G/C bases
extern uint32_t uiGCmax;                        // GC_max; after validation the GC maximum in effect
extern bool bGCCount;                           // GC window test on; off when there are no limits
extern uint32_t uiSlidingLength;                // L_sl, length of windows that may not repeat
extern bool bSliding;                           // sliding test on
extern bool bFraying;                           // GC ends demanded ("GC_ends=y")
extern uint32_t uiSeqMax;                       // most strands per set
extern uint32_t uiSetMax;                       // number of sets
extern uint32_t uiMaxAttempt;                   // bound on attempts per strand
extern uint32_t uiTerminationFactor;            // dead-end budget factor
extern bool bPredefinedUsed;                    // included file was read
extern std::string FileName;                    // name of the included file
extern bool bNeighboringsequences;              // neighbouring file was read
extern std::string cFileNameNeighboursequences; // name of the neighbouring file
extern uint32_t uiHairpinStartsequences;        // L_ni, forbidden stem length with the neighbour
extern bool bPostProcess;                       // deltaG wanted ("deltaG=y")
extern bool bSeedGiven;                         // a Seed line gave a number
extern uint32_t uiSeed;                         // the seed given on the Seed line

// ---- Presence markers: null until the configuration file gives the line ----
extern uint32_t* puiGCmin;
extern uint32_t* puiGCmax; // points at uiLength when GC_max was blank

// ---- Derived values ----
extern uint32_t uiQuantCriton;    // critons per strand: ceil(L_s / L_c)
extern uint32_t uiShortEndNumber; // length of the last criton of a strand
extern bool bSameLength;          // L_s is a multiple of L_c
extern int32_t li_min;            // first number of the enumeration range (4^n)
extern int32_t li_max;            // last number of the enumeration range (2*4^n - 1)
extern bool bShortEnd;            // last-vector flag of the second enumeration pass, always true
extern const char* const version; // program version, "1158"

// Where the value of a configuration key came from.
enum SettingSource {
    eSourceNone,    // no line gave it: the key holds its initial value
    eSourceDefault, // the built-in default configuration (setting options without a file)
    eSourceFile,    // the configuration file
    eSourceOption,  // a command-line option (--length, --gc, --seed, ...)
};

// Gives every setting, marker and derived value its initial value.
void ResetConfig();

// Where the value of the key pcKey ("L_c[bases]", "SeqMax", "Seed") came
// from, once CheckParameters has read the settings; eSourceNone for a key
// no line gave and for an unknown key.
SettingSource SettingSourceOf(const char* pcKey);

// True when an option sets a design setting (a key, --avoid, --forbidden):
// the settings are then the file's, or without a file the default ones,
// with the options over them, and nothing is asked.
bool SettingOptionsGiven();

// The lines log.txt gives the effective settings when setting options were
// given: every key with its value and where it came from, the files of
// --avoid and --forbidden; empty otherwise, so that such a log is unchanged.
std::string SettingSourcesLogText();

// Lists every key of the default file with its default value and the
// explanation the default file gives it (for --help).
void PrintConfigKeys(std::ostream& os);

// Chooses the configuration file from the command line (none: config.txt,
// offering to create it; one: the named file) and reads it. With setting
// options the named file, or without one the default configuration, is
// read with the options' values in place of its own. Ends the process with
// status 2 for too many arguments or a declined default file.
void CheckParameters(int argc, char** argv);

// Reports every configuration error, applies the corrections, and ends the
// process with status 5 after a key press when any error was found.
void CheckValidConfigFile();
