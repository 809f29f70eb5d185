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
extern uint32_t* puiLength;
extern uint32_t* puiCriton;
extern uint32_t* puiStem;
extern bool* pbHairpin;
extern bool* pbSelfCompl;
extern uint32_t* puiGCmin;
extern uint32_t* puiGCmax; // points at uiLength when GC_max was blank
extern uint32_t* puiSlidingLength;
extern bool* pbSliding;
extern bool* pbFraying;
extern uint32_t* puiSeqMax;
extern uint32_t* puiSetMax;
extern uint32_t* puiMaxAttempt;
extern uint32_t* puiTerminationFactor;
extern bool* pbPredefinedUsed;
extern bool* pbNeighboringsequences;
extern bool* pbPostProcess;

// ---- Derived values ----
extern uint32_t uiQuantCriton;    // critons per strand: ceil(L_s / L_c)
extern uint32_t uiShortEndNumber; // length of the last criton of a strand
extern bool bSameLength;          // L_s is a multiple of L_c
extern int32_t li_min;            // first number of the enumeration range (4^n)
extern int32_t li_max;            // last number of the enumeration range (2*4^n - 1)
extern bool bShortEnd;            // last-vector flag of the second enumeration pass, always true
extern const char* const version; // program version, "1158"

// Gives every setting, marker and derived value its initial value.
void ResetConfig();

// Where the configuration reader is, for messages about the line it reads
// and the files that line names: "<file> line <n>" for the line last handed
// to ReadConfigFile ("line <n>" when no file name is known).
std::string ConfigReadPlace();

// Processes one line of the configuration file (without its line end):
// sets the settings of its key, loads the included or neighbouring file,
// may ask for L_ni on the console. A number value with a sign, a fraction
// or percentage, no number or more than 32 bits is a read error (it stores
// 0); a line with "=" whose text begins with no key gets a warning that
// names the nearest key.
void ReadConfigFile(const std::string& sLine);

// Called after the last line: derives the criton counts and the enumeration
// range from the final L_s and L_c, whatever the order of their lines.
void FinishConfigFile();

// Writes the default configuration to config.txt in the working directory;
// prints "Could not write <<config.txt>> file" when that fails.
void BuildConfig();

// Lists every key of the default file with its default value and the
// explanation the default file gives it (for --help).
void PrintConfigKeys(std::ostream& os);

// Chooses the configuration file from the command line (none: config.txt,
// offering to create it; one: the named file) and reads it. Ends the process
// with status 2 for too many arguments or a declined default file.
void CheckParameters(int argc, char** argv);

// Reports every configuration error, applies the corrections, and ends the
// process with status 5 after a key press when any error was found.
void CheckValidConfigFile();
