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
// that are not strands. A strand is numbered by its entry in its set (the
// row of a table, the record of a FASTA file, the strand line of a list),
// entries that are not strands counted too, so that one panel gets the same
// numbers in every format.
struct CheckRead {
    std::vector<std::string> vsStrands;     // strands in file order, upper case
    std::vector<std::string> vsNames;       // name of each strand (name or id column, FASTA id), "" for none;
                                            // ends before the strands up to the first name (empty without)
    std::vector<uint32_t> vuiNumbers;       // number of each strand's entry in its set, from 1
    std::vector<std::string> vsNeighbours;  // neighbour written before each strand; empty when none
    std::vector<uint32_t> vuiSet;           // set of each strand, index into vsSetNames; 0 without
    std::vector<std::string> vsSetNames;    // values of a set column, first seen first; empty: one set
    std::vector<std::string> vsNotStrands;  // "FILE line N: not a strand: 'TEXT'" per line read that is none
    std::vector<std::string> vsInterrupted; // "FILE line N: ..." per interruption mark of a set file read
};

// Most texts the IUPAC codes of one strand may stand for: a strand with
// more is refused by the check (named with the count), as a sequence
// file's entry with more is refused by the configuration.
constexpr uint64_t uiCheckExpansionsMax = 4096;

// The bases a capital letter stands for, in the order A, C, G, T: a base
// itself, an IUPAC code (N R Y S W K M B D H V) its bases; "" for any other
// byte. The check's own copy: it judges the sequence files' reading too.
const char* CheckBasesOf(char c);

// Number of texts of bases sv stands for (the product over its letters;
// another byte counts once), UINT64_MAX when it does not fit.
uint64_t CheckExpansions(std::string_view sv);

// The first text sv stands for: each code as its first base.
std::string CheckFirstExpansion(std::string_view sv);

// Steps sText, a text sv stands for, to the next one (the last position
// varying fastest); false, with sText back at the first, after the last.
bool CheckNextExpansion(std::string_view sv, std::string& sText);

// How the check names strand k of cr: by its name from the file, else by
// its number, else (a value built without numbers) by uiPlace.
std::string CheckLabel(const CheckRead& cr, size_t k, size_t uiPlace);

// Reads the strands of isText into cr (see the .cpp for the formats),
// appending to what cr holds; a line that should hold a strand and does
// not adds a report naming sName to cr.vsNotStrands. With bAsWritten the
// records of a FASTA file and the rows of a table keep their letters as
// written (upper case only) and none is refused, and the first "name" or
// "id" column names a table's rows, for a caller that judges them by rules
// of its own (the barcode sets of demultiplexing). Read
// errors are left in the stream's state for the caller.
void ReadCheckStrands(std::istream& isText, const std::string& sName, CheckRead& cr, bool bAsWritten = false);

// The fields of a table row, blanks around each removed. A field may be
// quoted as spreadsheets write CSV: separators inside quotes are text, and
// a doubled quote is one quote.
std::vector<std::string> CheckTableFields(std::string_view sv, char cSeparator);
