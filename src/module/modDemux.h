// Demultiplexing: sorts reads by the barcodes of a set (--demux, --reads,
// -o DIR), each read to the one barcode within the radius the set's
// measured minimum distance corrects, ties and reads beyond the radius
// apart; and the exports of a barcode set (--export). It reads no
// configuration. Every file is written under a temporary directory in DIR
// and renamed into DIR once all reads are sorted, so that a run that fails
// (bad input, a failed write, a signal) leaves no half-written result: what
// it wrote is removed again.
//
// Threads (--jobs): the reads of a chunk are decoded side by side, each
// thread reading the built decoders only; records are read and written on
// the calling thread, in input order, so the output is the same for any N.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modDemuxIndex.h"
#include "modDemuxReads.h"

// The exit status of a reads or barcode file that is not valid input (a
// malformed or truncated record, a damaged gzip member, a read shorter than
// the barcode's place, a barcode file that is not a set correcting an error).
constexpr int iDemuxInputStatus = 8;

// What a demultiplexing run counted, handed to the summary writers.
struct DemuxTally {
    uint64_t uiReads = 0;                // reads (pairs) read
    uint64_t uiAmbiguous = 0;            // reads with two nearest barcodes within the radius
    uint64_t uiUnassigned = 0;           // reads with no barcode within the radius
    std::vector<uint64_t> vuiPerBarcode; // reads of each barcode (of each combination for dual indexes)
};

// A barcode set ready for decoding: the set, its measured minimum distance
// and the radius used.
struct DemuxSet {
    BarcodeSet bs;          // names and sequences
    uint32_t uiMinDistance; // measured under the chosen distance
    uint32_t uiRadius;      // errors corrected
};

// Forgets the output directory of the last run (closing its temporary
// directory, removing nothing).
void ResetDemux();

// True when an option of demultiplexing or of the exports was given: the
// program then runs RunDemux instead of a run or a check.
bool DemuxRequested();

// Runs what the demultiplexing options ask for and returns the exit status
// (0); vpcRest holds the arguments left after the options (the program's
// name alone, or a file name, which is refused). Refuses options that do
// not fit together with status 2; a reads or
// barcode file that is not valid input ends with iDemuxInputStatus, a
// directory that cannot be made or is not empty with 1, a failed write
// with 3, each with one message on standard error naming the file.
int RunDemux(const std::vector<char*>& vpcRest);

// The name of a distance as options and messages write it.
const char* DemuxDistanceName(DemuxDistance eDistance);

// Reads the barcode file sFile and measures its minimum distance; with
// bRadiusGiven the radius uiRadius, else the largest the distance allows.
// Ends the process with iDemuxInputStatus and the message when the file is
// not a set or the radius is 0 without being asked for, with status 2 when
// the radius asked for is beyond the set's.
DemuxSet LoadDemuxSet(const std::string& sFile, DemuxDistance eDistance, bool bRadiusGiven, uint32_t uiRadius);
