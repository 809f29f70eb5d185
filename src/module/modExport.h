// Exports for other tools: a FASTA file beside each set file (--fasta) and
// one table of every strand of the run (--tsv). Both are written record by
// record through the checked file helpers, like the set files, so a failed
// write ends the run with status 3 and leaves whole records only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Empties nothing: the exports keep no state beyond the options they read.
void ResetExport();

// Starts the run's exports: the header row of strands.tsv with --tsv.
void ExportRunStart();

// Starts the exports of set uiSet: an empty SetN.fasta with --fasta.
void ExportSetStart(uint32_t uiSet);

// Ends the exports of set uiSet: its FASTA file is forced to disk.
void ExportSetEnd(uint32_t uiSet);

// Ends the run's exports: strands.tsv is forced to disk.
void ExportRunEnd();

// The FASTA and TSV records of one strand, as ExportStrand writes them.
std::string FastaRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                        const std::string& sNeighbour);
std::string TsvRecord(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                      const std::string& sNeighbour);

// Exports strand number uiIndex of set uiSet. sDeltaG is the deltaG value
// as the set file writes it (empty when deltaG is off), sNeighbour the
// strand's neighbouring sequence (empty without neighbours).
void ExportStrand(uint32_t uiSet, uint32_t uiIndex, const std::string& sStrand, const std::string& sDeltaG,
                  const std::string& sNeighbour);

// Replaces the exports of set uiSet by the given strands (the improved
// set): SetN.fasta is rewritten, and the rows of set uiSet in strands.tsv
// are replaced; each file through a temporary file renamed over it, so an
// interruption leaves the old or the new records, never a mix.
void ExportReplaceSet(uint32_t uiSet, const std::vector<std::string>& vsStrands,
                      const std::vector<std::string>& vsDeltaG, const std::vector<std::string>& vsNeighbours);

// Appends records made by FastaRecord (to SetN.fasta, with --fasta) and
// TsvRecord (to strands.tsv, with --tsv) in one write each; empty texts
// write nothing.
void ExportRecords(uint32_t uiSet, const std::string& sFasta, const std::string& sTsv);
