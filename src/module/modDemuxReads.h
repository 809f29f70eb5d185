// The inputs of demultiplexing: reads from FASTQ or FASTA files, plain or
// gzip-compressed (through zlib, which reads both and every gzip member of a
// file), and the barcode sets with their names (FASTA ids, a name column of
// a TSV or CSV table, or a set file or list, whose strands are numbered).
// Every fault names the file and the record; nothing here ends the process:
// the caller reports what these functions return.
//
// The barcode files are read by the readers of --check (modCheckRead): FASTA
// and named tables with their letters as written, set files and lists as
// the check reads them; the checks that make them a set are this module's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One read: its header line without the '@' or '>', its letters in upper
// case, and its qualities (empty for FASTA).
struct DemuxRecord {
    std::string sHeader; // whole header line after '@' or '>'
    std::string sSeq;    // bases, upper case
    std::string sQual;   // FASTQ qualities, as long as sSeq; empty for FASTA
};

// An open reads file: its name, its format once known, the buffer of the
// decompressed text and the records read so far.
struct ReadsFile {
    std::string sName;                // the file name, as messages show it
    void* pGz = nullptr;              // zlib's gzFile
    bool bFasta = false;              // the first record started with '>'
    bool bFormatKnown = false;        // the first record has been seen
    std::unique_ptr<char[]> pcBuffer; // decompressed text not yet read
    size_t uiBegin = 0;               // first unread byte of the buffer
    size_t uiEnd = 0;                 // end of the valid bytes of the buffer
    size_t uiCapacity = 0;            // bytes of the buffer (it doubles for a longer line)
    bool bEof = false;                // zlib has delivered the last byte
    uint64_t uiRecords = 0;           // records read so far
    uint64_t uiBytesRead = 0;         // compressed bytes consumed, for the status line
    std::string sPendingHeader;       // FASTA: the header line that ended the last record
};

// A barcode set as read from its file.
struct BarcodeSet {
    std::string sFile;               // the file it came from
    std::vector<std::string> vsSeq;  // barcodes, upper case, file order
    std::vector<std::string> vsName; // their names, parallel to vsSeq
};

// Opens sName for reading. Returns "" or the reason it cannot be opened.
std::string OpenReads(ReadsFile& rf, const std::string& sName);

// Reads the next record into rec. Returns 1 for a record, 0 at the clean end
// of the file, -1 on a fault, with the message ("FILE record N: ...") in
// sError.
int NextRead(ReadsFile& rf, DemuxRecord& rec, std::string& sError);

// Closes the file (also a file that failed or was never opened).
void CloseReads(ReadsFile& rf);

// The id of a read: its header up to the first blank, without a trailing
// "/1" or "/2", so that the two reads of a pair have the same id.
std::string ReadId(const std::string& sHeader);

// Reads the barcode file sName into bs: FASTA (the id is the name), a TSV or
// CSV table with a "sequence" column and a "name" (or "id") column, or a set
// file or list of strands (named "bc1", "bc2", ... in file order). Checks
// that it is a set: at least one barcode, only A, C, G, T, no sequence or
// name twice, names usable as file names, all of one length from 1 to 31.
// Returns "" or the message naming the file and the record.
std::string ReadBarcodeSet(const std::string& sName, BarcodeSet& bs);
