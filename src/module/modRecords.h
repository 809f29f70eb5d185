// Records of a set: the one owner of what a set leaves in the run
// directory. It builds and writes every line of a set file (header, strand,
// deltaG, attempt limit, count, timing), the FASTA and TSV exports, the
// blocks in which the walk writes its strands, and the atomic replacement
// of an improved set; every failed write of them ends the run through its
// one exit (status 3, the file and the reason on standard error), after
// cutting the set file and its exports back to the same strands. Every
// file is written through the run directory's descriptor (modOutput), never
// by its path. The search, the walk and the improvement hand it strands and
// numbers and neither format nor write records themselves.
//
// An interrupted run (SIGINT, SIGTERM) ends the set file being written with
// the mark line "Interrupted by SIGTERM: set not finished, N strands above."
// (N the strands of the file; SIGINT likewise), which no reader takes for a
// strand line (more than two words), and log.txt with a line naming the
// signal and the set. A signal during an improvement instead finishes the
// set with the best set found so far (RecordImprovementStopped), and the
// run ends after it.
//
// Kept in step with: the set-file and export readers of --check (modCheckRead),
// which read these lines back (the mark line included), and the report
// (modReport), which reads the set files back and takes GC and deltaG from
// the functions of the TSV record; a change to a line here is a change there.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "modEnergyPhysical.h"

// The energy figures of one set's rows of strands.tsv (--tsv --energy),
// computed when the set was complete; the report takes them over.
struct RecordSetFigures {
    std::vector<std::string> vsStrands; // the set's strands, in row order
    PhysicalFigures pf;                 // their figures, parallel to vsStrands
    std::vector<float> vfDeltaG;        // deltaG of each strand of the set file, in its order (deltaG on, --report)
};

// Empties the walk's blocks, restarts their clock and forgets the sets.
void ResetRecords();

// The deltaG value as every record writes it: a double in the default
// format of a text stream (six significant digits, no trailing zeros).
std::string DeltaGText(float fDeltaG);

// The strand line of a set file: the strand, or with neighbouring
// sequences in use, the neighbour, a blank and the strand.
std::string StrandLine(const std::string& sStrand, const std::string& sNeighbour);

// Starts the run's records: the header row of strands.tsv with --tsv; from
// here on an interruption is written as records (the mark line, the log
// line and one line on standard error naming the directory and what it
// holds).
void RecordRunStart();

// Starts set uiSet: its header line (tSetStart in ctime form) and, with
// --fasta, an empty SetN.fasta.
void RecordSetHeader(uint32_t uiSet, std::time_t tSetStart);

// Accepted strand number uiIndex of set uiSet: its strand line and, when
// deltaG is on, its deltaG line, its export records, then the console line
// "uiIndex. sequence: " with it. The records are written at once, as one
// group (a failed write cuts the others back), or with --improve held
// until the search ends.
void RecordStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour);

// The same records for the walk, held in blocks (no console line): a block
// is written when it holds enough strands or has waited long enough.
void RecordBlockStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sNeighbour);

// Writes what the blocks hold: the set file first, then the exports.
void RecordFlushBlocks(uint32_t uiSet);

// Empty blocks and their clock restarted, at the start of a walk's set.
void RecordBlocksBegin();

// The attempt-limit line: "No guarantee for completeness of the set!";
// sReason, the search's or walk's own words for why it stopped, is kept
// for RecordSetOutcomes.
void RecordNoGuarantee(uint32_t uiSet, const std::string& sReason);

// The count line of set uiSet, after an empty line: "N sequences generated.".
void RecordSetCount(uint32_t uiSet, uint32_t uiCount);

// Ends set uiSet: its timing line, then the set file and its FASTA file
// forced to disk, so the set is whole on disk before the next begins.
void RecordSetEnd(uint32_t uiSet, double dSeconds);

// Replaces the strand records of set uiSet by vsStrands (vsNeighbours in
// parallel, empty texts without neighbours): the set file keeps its header
// and its attempt-limit line; SetN.fasta is rewritten and the set's rows of
// strands.tsv replaced. The three change in one step: the new files are
// built in a hidden directory beside the run directory, which is swapped
// for it by renameat2(RENAME_EXCHANGE), so that even a kill leaves the old
// three or the new three. Where the swap is not possible (no exchange or no
// hard links on the file system, the run directory moved) each file is
// renamed over its old one in turn, which an interruption cannot split but
// a kill can.
void RecordReplaceSet(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                      const std::vector<std::string>& vsNeighbours);

// Ends the search of a set to improve: the strands it held (RecordStrand
// holds them while --improve is on) reach the set file and its exports in
// one step, as RecordReplaceSet replaces them.
void RecordHeldStrands(uint32_t uiSet);

// Appends the outcome of the improvement of set uiSet to log.txt, on a
// line of its own, and forces the log to disk; uiBefore is the set's size
// before the improvement, for the closing summary.
void RecordImprovementOutcome(uint32_t uiSet, const std::string& sOutcome, uint32_t uiBefore);

// A signal stopped the improvement of set uiSet after dSeconds, which kept
// uiStrands strands that pass every rule: the set file gets the comment line
// "# Improvement stopped by SIGINT after 33 s: 1802 strands, every rule
// holds.", the closing summary says so, and the interruption that ends the
// run after the set says so on standard error instead of marking a set.
void RecordImprovementStopped(uint32_t uiSet, int iSignal, double dSeconds, uint32_t uiStrands);

// The sets of the run as the closing summary lists them, one line each:
// "Set2.txt: 15 strands, ended by the attempt limit" (or "complete"; an
// improved set "17 -> 19 strands after improvement, complete", one whose
// improvement a signal stopped "17 -> 19 strands, improvement stopped by
// SIGINT after 33 s, every rule holds").
std::vector<std::string> RecordSetSummaries();

// How a finished set ended, as the records were told.
struct RecordSetOutcome {
    uint32_t uiStrands = 0;   // strands in the set file
    uint32_t uiBefore = 0;    // strands before the improvement (uiStrands without one)
    std::string sStop;        // why the search or walk stopped: its reason for the attempt-limit line,
                              // "SeqMax N reached" or "no strand left to add"
    std::string sImprovement; // the improvement's outcome line; empty without one
};

// The outcome of each finished set, by set - 1 (the report's outcome line).
std::vector<RecordSetOutcome> RecordSetOutcomes();

// Ends the run's records: strands.tsv and the directories forced to disk.
void RecordRunEnd();

// The energy figures of strands.tsv by set - 1, as the rows were completed;
// an entry with no strands for a set without them (no --tsv --energy).
std::vector<RecordSetFigures> RecordEnergyFigures();
