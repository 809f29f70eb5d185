// Sequence list files: the included and neighbouring files, whose L_c
// windows (and those of their reverse complements) become forbidden, and
// forbidden.txt, whose lines are forbidden whole.
#pragma once

#include <string>
#include <vector>

#include "modChecks.h"

extern std::vector<std::string> vsForb0;          // master forbidden list; only grows, only here
extern std::vector<std::string> vsStartsequences; // lines of the neighbouring file, in file order
extern SubstringIndex idxForb0;                   // index of vsForb0 for containment queries

// Empties both lists and the index kept beside vsForb0.
void ResetSeqFiles();

// Appends a copy of sSequence to the end of vsForb0.
void WriteToForb(const std::string& sSequence);

// Appends to vsForb0 every L_c window of sSequence that no entry of at most
// L_c letters already occurs in. A sequence shorter than L_c adds nothing.
void cut(const std::string& sSequence);

// Lines of the sequence files lose one trailing carriage return, and a, c,
// g, t read as A, C, G, T; empty lines add nothing.

// Loads the file named by FileName: cuts every line and its reverse
// complement, prints the list size. A missing file sets bPredefinedUsed
// false; in batch mode it ends the process with status 3.
void LoadIncludedFile();

// Loads the file named by cFileNameNeighboursequences into vsStartsequences
// and cuts its lines. A missing or empty file asks whether to go on; any
// answer but "y" ends the process with status 3.
void LoadNeighbouringFile();

// The entries of forbidden.txt as Read uses them (loading the file when it
// has not been read yet); null when there is no forbidden.txt.
const std::vector<std::string>* ForbiddenEntries();

// True when forbidden.txt opened but could not be read to its end.
bool ForbiddenFileBroken();

// Appends the entries of forbidden.txt, each whole, to vsForb0; prints a
// note when there is no such file, ends with status 3 when it could not be
// read to its end.
void Read();
