// Exports of a barcode set for other tools: an Illumina sample sheet
// (version 2, as BCL Convert reads it), a whitelist as single-cell tools
// read it (one barcode per line) and a FASTA as cutadapt's demultiplexing
// reads it; beside each, the check of the two-channel dyes of Illumina's
// newer sequencers, where C shows in the red channel, T in the green, A in
// both and G in none: no index may start with GG (read as no signal), and
// every cycle needs a signal in at least one channel.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

struct DemuxSet;

// The bases of one cycle (one position of every index) and whether the
// two-channel rule holds for it.
struct CycleBalance {
    uint32_t auiBases[4] = {0, 0, 0, 0}; // A, C, G, T
    bool bSignal = false;                // some index has a base other than G
};

// The two-channel check of a set of indexes.
struct TwoChannelCheck {
    std::vector<CycleBalance> vcb;   // per cycle, first base first
    std::vector<size_t> vuiStartsGG; // the indexes that start with GG
    bool bPasses = false;            // no GG start and a signal in every cycle
};

// Checks vsIndexes (of one length) against the two-channel rule.
TwoChannelCheck CheckTwoChannel(const std::vector<std::string>& vsIndexes);

// Writes the set (and for a sample sheet the second set, paired row by
// row) in sFormat (samplesheet, whitelist, fasta) to osOut and the
// two-channel report of each set to osReport. Ends the process with the
// input status when a second set does not fit the format.
void ExportBarcodes(const std::string& sFormat, const DemuxSet& ds1, const DemuxSet* pds2, std::ostream& osOut,
                    std::ostream& osReport);
