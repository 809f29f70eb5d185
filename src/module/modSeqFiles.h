// Sequence list files: the included and neighbouring files, whose L_c
// windows (and those of their reverse complements) become forbidden, and
// forbidden.txt, whose entries are forbidden whole.
//
// The three files are read alike. A plain file holds one sequence per line.
// A line that begins with '>' starts a FASTA record, whose following lines
// are joined into one sequence; lines before the first header stay records
// of their own, as in a plain file. Blanks, tabs and carriage returns at
// either end of a line and empty lines add nothing. Bases and IUPAC codes
// are read in either case (N R Y S W K M B D H V), U as T; any other
// character is a configuration error naming the file, line and column.
// A text with codes stands for every text it matches and is expanded into
// them; one of N only would forbid every strand and is left out with a
// warning.
#pragma once

#include <cstdint>
#include <fstream>
#include <istream>
#include <string>
#include <vector>

#include "modChecks.h"

extern std::vector<std::string> vsForb0;          // master forbidden list; only grows, only here
extern std::vector<std::string> vsStartsequences; // neighbouring sequences, in file order (codes kept, upper case)
extern SubstringIndex idxForb0;                   // index of vsForb0 for containment queries

// Empties both lists, the index kept beside vsForb0 and the records kept
// for the checks of CheckSequenceFiles.
void ResetSeqFiles();

// The stream of the sequence source sName: standard input for "-",
// otherwise the file, opened into ifsFile. Null when the file cannot be
// opened.
std::istream* ReadSeqSource(const std::string& sName, std::ifstream& ifsFile);

// Loads the file named by FileName: cuts every record and its reverse
// complement, prints the list size. A missing file sets bPredefinedUsed
// false and warns on standard error; in batch mode it ends the process with
// status 3. "-" given by --included reads standard input.
void LoadIncludedFile();

// Loads the file of --avoid (sName, "-" for standard input) as the included
// file is loaded: its windows of L_c bases and those of their reverse
// complements go to vsForb0. A missing file ends the process with status 3.
void LoadAvoidFile(const std::string& sName);

// The file of forbidden subsequences: that of --forbidden, or forbidden.txt.
std::string ForbiddenFileName();

// Loads the file named by cFileNameNeighboursequences: each record becomes
// a neighbour of vsStartsequences and is cut. A missing or empty file warns
// and asks whether to go on; any answer but "y" ends the process with
// status 3.
void LoadNeighbouringFile();

// Reads forbidden.txt (once; ForbiddenFileName), warning about each entry
// longer than L_s, which can never occur in a strand, and checks the L_ni pieces of the neighbours
// against the limits of the codes. Their errors count with those of the
// configuration: called after the configuration is read and before
// CheckValidConfigFile.
void CheckSequenceFiles();

// The entries of forbidden.txt as Read uses them, codes expanded (loading
// the file when it has not been read yet); null when there is no
// forbidden.txt.
const std::vector<std::string>* ForbiddenEntries();

// True when forbidden.txt opened but could not be read to its end.
bool ForbiddenFileBroken();

// Appends the entries of forbidden.txt, each whole, to vsForb0; prints a
// note when there is no such file. Ends with status 3 when it could not be
// read to its end, with status 5 when it holds errors that validation did
// not see (CheckSequenceFiles not called).
void Read();

// Appends to vsPieces the L-letter windows of the reverse complement of the
// neighbour sNeighbour, in order; a window with codes as every text it
// stands for, one of N only or beyond uiCodeTextsMax (refused by
// CheckSequenceFiles) left out. For a neighbour of A, C, G, T the windows of
// Comp(sNeighbour).
void NeighbourPieces(const std::string& sNeighbour, size_t L, std::vector<std::string>& vsPieces);
