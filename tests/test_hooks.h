// Names of the program's modules that only the tests, the benchmarks and
// the fuzz targets read: state that a test lowers or inspects, and helpers
// that a test compares with a plain version. They are defined (not static)
// in their modules but declared here, not in the modules' headers, so that
// no other module of the program can come to depend on them.
//
// One section per module, in the order of the module names; each line with
// the one-line comment its header would carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "modCheck.h"
#include "modCode.h"
#include "modCriton.h"
#include "modEnergy.h"
#include "modRecords.h"

// ------------------------------------------------------------ modBaseComb

extern uint64_t uiDeadEndLimit; // bound on the dead ends' memory; no bound until BoundDeadEnds

// ------------------------------------------------------------ modDistance

extern size_t uiEditLookUpFirst; // sets from this size on look up a far strand's edit candidates first (30000)

// ------------------------------------------------------------ modCheck

// Reverse complement: reversed, A<->T and G<->C; other characters unchanged.
std::string VerifyComp(std::string_view svStrand);

// Number of G and C letters.
uint32_t VerifyGCCount(std::string_view svStrand);

// Start of the first window of L_sc letters that equals its own reverse
// complement; npos when there is none or the test is off.
size_t FindSelfComplementary(std::string_view svStrand);

// The first hairpin stem: two non-overlapping windows of L_hp letters, the
// later (at uiLate) the reverse complement of the earlier (at uiEarly), with
// any loop between them, none included. False when none or the test is off.
bool FindHairpin(std::string_view svStrand, size_t& uiEarly, size_t& uiLate);

// The first window of L_sl letters that occurs again (overlaps count): its
// start and the start of its next occurrence. False when none or off.
bool FindRepeat(std::string_view svStrand, size_t& uiFirst, size_t& uiAgain);

// ------------------------------------------------------------ modChecks

// GC window test: passes (true) when the strand, or a partial strand that
// can still be completed, fits GC_min..GC_max; always passes when off.
bool GCWindowTest(std::string_view sSequence);

// True (fails) when some window of L_sl letters occurs twice in the strand.
bool Sliding(std::string_view sSequence);

// True (fails) when the strand contains an entry of vsForbTemp, equals a
// dead end of setForbTemp, or contains an entry of vsForb.
bool ForbiddenInProbe(std::string_view sSequence);

// Incremental forms of SelfCompAndStem and Sliding, as InSeqTestFrom uses
// them: only windows that reach past uiFrom are examined.
bool SelfCompAndStemFrom(std::string_view sSequence, size_t uiFrom);
bool SlidingFrom(std::string_view sSequence, size_t uiFrom);

// ------------------------------------------------------------ modCode

// The first pair of vsStrands (strands of rule.uiLength bases) below the
// rule's edit or Sequence-Levenshtein distance, found by meeting points
// (D at most 3), as a violation line; empty when none.
std::string CodeMeetingPointFault(const CodeRule& rule, const std::vector<std::string>& vsStrands);

// ------------------------------------------------------------ modConfig

// Presence markers: null until the configuration file gives the line.
extern uint32_t* puiLength;          // the line of uiLength (L_s)
extern uint32_t* puiCriton;          // the line of uiCriton (L_c)
extern uint32_t* puiStem;            // the line of uiStem (L_hp)
extern bool* pbHairpin;              // the line of bHairpin (L_hp)
extern bool* pbSelfCompl;            // the line of bSelfCompl (L_sc)
extern uint32_t* puiSlidingLength;   // the line of uiSlidingLength (L_sl)
extern bool* pbSliding;              // the line of bSliding (L_sl)
extern bool* pbFraying;              // the line of bFraying (GC ends)
extern uint32_t* puiSeqMax;          // the line of uiSeqMax
extern bool* pbPredefinedUsed;       // the line of the included file
extern bool* pbNeighboringsequences; // the line of the neighbouring file
extern bool* pbPostProcess;          // the line of bPostProcess (deltaG)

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

// ------------------------------------------------------------ modCriton

extern uint32_t uiCritonThreads; // threads of the enumeration; 0: every core of the CPU affinity
extern std::string sCgroupRoot;  // where the cgroup hierarchies are mounted; tests point it elsewhere
extern std::string sProcCgroup;  // file listing this process's cgroups (/proc/self/cgroup)

// Adds the criton uiCode; an empty set takes the criton's length and gets
// its storage. A criton of another length than the set's is not added.
void CritonSetAdd(CritonSet& cs, uint32_t uiCode);

// The critons of the set in master order (ascending codes).
std::vector<uint32_t> CritonSetCodes(const CritonSet& cs);

// Letter of a base-4 digit in the criton order (acCritonLetter), anything
// else a space.
char int2base(int iDigit);

// Text of a criton code.
std::string CritonText(uint32_t uiCode);

// Enumerates first..last (a range of one length, as SwitchFour sets it) as
// critons, classifies each as crit_check does, then prints the sizes of the
// vectors that pass fills. The range is split into blocks of whole words
// that uiCritonThreads threads test side by side; each block's bits depend
// on its critons alone, so the masters are the same for any thread count.
// The threads read the settings, vsForb0 through idxForb0 (synced before
// they start) and nothing else; a signal stops them between blocks and is
// acted on once all have ended.
void four(long liFirst, long liLast, bool bLastPass);

// True when the criton fails the forbidden or the structure test: the
// answer of IndexFindIn on idxForb0 (entries up to L_c letters) and of
// SelfCompAndStem, computed without their caches, so that threads may call
// it side by side once idxForb0 is synced.
bool CritonRejectedAlone(std::string_view sCriton);

// Appends the criton to the master vectors it qualifies for, or to none.
void crit_check(const std::string& sCriton, bool bLastPass);

// Memory the cgroups of this process still allow: over v2 (memory.max
// less memory.current) and v1 (memory.limit_in_bytes less
// memory.usage_in_bytes), the least room at the cgroup or an ancestor,
// reclaimable page cache counted as free. UINT64_MAX when nothing limits.
uint64_t CgroupMemoryLeft();

// ------------------------------------------------------------ modDemux

// The least Hamming distance of distinct packed barcodes of uiLen bases (by
// blocks of positions; uiLen when every pair differs everywhere).
uint32_t MinimumHamming(const std::vector<uint64_t>& vuiCode, uint32_t uiLen);

// ------------------------------------------------------------ modDemuxIndex

extern uint64_t uiDemuxTableEntries; // entries of the Hamming table at most; beyond, a smaller radius is indexed

// ------------------------------------------------------------ modEnergy

extern EnergyConditions ecEnergy; // conditions in force; set by EnergySetConditions

// EnergyDimer without its pruning of loops that cannot stay stable: the
// literal alignment, which the tests compare with the fast one.
EnergyStructure EnergyDimerExhaustive(std::string_view svA, std::string_view svB);

// EnergyDimer3End by the literal alignment, which the tests compare with
// the pruned one.
EnergyStructure EnergyDimer3EndExhaustive(std::string_view svA, std::string_view svB);

// ------------------------------------------------------------ modEnergyPhysical

// The dimer of svA over svB with the pairs vbp (of EnergyDimerStructure) as
// three lines: svA 5' to 3' with gaps, '|' under each pair and '.' under
// facing unpaired bases inside it, svB 3' to 5'; none without pairs.
std::vector<std::string> PhysicalDimerDrawing(std::string_view svA, std::string_view svB,
                                              const std::vector<EnergyBasePair>& vbp);

// The hairpin of sv with the pairs vbp (of EnergyHairpinStructure) folded:
// per stem (headed "stem 2 of 3, bases 15 to 40:" where there are several)
// its bases up to the middle of its loop 5' to 3' on top, the rest 3' to
// 5' below, pairs marked as in PhysicalDimerDrawing; none without pairs.
std::vector<std::string> PhysicalHairpinDrawing(std::string_view sv, const std::vector<EnergyBasePair>& vbp);

// ------------------------------------------------------------ modGener

extern CritonSet csLastCr; // the working last vector while it keeps the master order (bLastInOrder)

// Prunes every L_c window of sSequence from the working criton vectors and
// appends it to vsForb; with bWrite also counts, prints and writes the
// strand line (and its deltaG line). Does nothing when bDelete is false.
void SuccessDel(std::string sSequence, bool bDelete, bool bWrite, std::string sNeighbor, uint32_t uiSet);

// ------------------------------------------------------------ modImproveMoves

// Makes the owner table, the marks of the windows that may stand in a
// strand and the reach table of vsSet, as RunMoves does first.
void MovesTestBegin(const std::vector<std::string>& vsSet);

// After MovesTestBegin: true when every window of sStrand is marked as one
// that may stand in a strand.
bool MovesWindowsUsable(const std::string& sStrand);

// After MovesTestBegin(vsSet): uiSteps times, from the stream uiStream, the
// reach table of a move taking out up to three drawn strands, then the
// set's own after strands left it or came back, each compared with the
// table worked out whole (and a move's first windows with a scan of every
// window). Returns how many differed; 0 when there is no table.
uint32_t MovesReachMismatches(const std::vector<std::string>& vsSet, uint64_t uiStream, uint32_t uiSteps);

// After MovesTestBegin(vsSet): how taking out the strands viRemoved and
// putting in vsChosen changes the set's free runs (walks of four free
// windows), as the moves work it out from the windows they change.
long MovesFreeRunsChange(const std::vector<std::string>& vsSet, const std::vector<int>& viRemoved,
                         const std::vector<std::string>& vsChosen);

// ------------------------------------------------------------ modOutput

// Directory name for the current local time, YYYYMMDD_hhmmss. Ends the
// process with status 7 when the clock gives no local time (ClockNow).
std::string NameFolder();

// ------------------------------------------------------------ modProbe

extern size_t uiProbeScanFirst; // candidates tried one by one before a position's are listed at once (48)

// ------------------------------------------------------------ modRecords

// Appends sRecord and a newline to Name + "Set<uiSet>.txt". Ends the process
// with status 3 when the file cannot be opened, written, flushed or closed.
void WriteToFile(std::string sRecord, uint32_t uiSet);

// Forces the set file of uiSet to disk; called when its set is complete.
// Ends the process with status 3 (as WriteToFile) when the sync fails.
void SyncSetFile(uint32_t uiSet);

// Forces the output directory (its entries) and the directories above it,
// up to the working directory, to disk, so that the files of the run
// survive a crash right after the program has ended. Status 3 on failure.
void SyncOutputDirectory();

// The deltaG line of a set file: "# deltaG=" value " kcal/mol".
std::string DeltaGLine(float fDeltaG);

// ------------------------------------------------------------ modReport

// For each strand the length of the longest stretch it shares with another
// strand or with another strand's reverse complement (0 with no other
// strand); windows with letters other than A C G T match nothing. Lengths
// are searched from uiStart up and down; a result is capped where window
// code and strand number no longer fit 64 bits (22 bases for up to 2^20
// strands), and the cap is returned in uiCap.
std::vector<uint32_t> ReportNearestApproach(const std::vector<std::string>& vsStrands, uint32_t uiStart,
                                            uint32_t& uiCap);

// ------------------------------------------------------------ modSeqFiles

extern const uint64_t uiCodeTextsMax;     // texts one entry, window or L_ni piece may stand for
extern const uint64_t uiCodeFileTextsMax; // texts from codes one file may add to vsForb0

// Appends a copy of sSequence to the end of vsForb0.
void WriteToForb(const std::string& sSequence);

// Appends to vsForb0 every L_c window of sSequence that no entry of at most
// L_c letters already occurs in. A sequence shorter than L_c adds nothing.
void cut(const std::string& sSequence);

// ------------------------------------------------------------ modShared

// Countdown for fault injection in tests: when positive, it is decreased at
// every checked file operation and the operation at which it reaches 0 fails.
// 0 (the default) disables injection.
extern int iFileFaultCountdown;

// Countdown for the thread starts of RunThreadParts, like the file one: the
// start at which it reaches 0 fails as under a process limit (EAGAIN), and
// every later start of that call is not tried. 0 disables it.
extern int iThreadFaultCountdown;

// ------------------------------------------------------------ modThermo

extern std::vector<std::string> vsBase; // table keys: ten pairs, then four special terms
extern std::vector<float> vfValue;      // table values in kcal/mol, parallel to vsBase

// ------------------------------------------------------------ modUsage

// The OPTIONS section of docs/varno.1, from ".SH OPTIONS" to the next section, made from aOptions.
std::string ManualOptionSection();
