// The readers of --check: the strands of a set file, a FASTA file, a table
// with a header row naming a sequence column (TSV or CSV, strands.tsv among
// them) or a file of one strand per line, with the set and the neighbour
// of each strand where the file names them. Every line that should hold a
// strand and does not is reported, since a skipped line would be a strand
// left unchecked. No state: what is read goes into the caller's value.
//
// Kept in step with: the writer of set files and exports (modRecords), whose
// lines these readers take back, the interruption mark line among them.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

// What a check reads from its file: the strands by set, and the lines
// that are not strands.
struct CheckRead {
    std::vector<std::string> vsStrands;     // strands in file order, upper case
    std::vector<std::string> vsNeighbours;  // neighbour written before each strand; empty when none
    std::vector<uint32_t> vuiSet;           // set of each strand, index into vsSetNames; 0 without
    std::vector<std::string> vsSetNames;    // values of a set column, first seen first; empty: one set
    std::vector<std::string> vsNotStrands;  // "FILE line N: not a strand: 'TEXT'" per line read that is none
    std::vector<std::string> vsInterrupted; // "FILE line N: ..." per interruption mark of a set file read
};

// True when sv is not empty and holds only A, C, G and T, in either case.
bool CheckAllBases(std::string_view sv);

// Reads the strands of isText into cr (see the .cpp for the formats),
// appending to what cr holds; a line that should hold a strand and does
// not adds a report naming sName to cr.vsNotStrands. Read errors are left
// in the stream's state for the caller.
void ReadCheckStrands(std::istream& isText, const std::string& sName, CheckRead& cr);
