// Exports of a barcode set for other tools: an Illumina sample sheet
// (version 2, as BCL Convert reads it), a whitelist as single-cell tools
// read it (one barcode per line) and a FASTA as cutadapt's demultiplexing
// reads it; beside each, the check of the two-channel dyes of Illumina's
// newer sequencers (modTwoChannel).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "modTwoChannel.h"

struct DemuxSet;

// Writes the set (and for a sample sheet the second set, paired row by
// row) in sFormat (samplesheet, whitelist, fasta) to osOut and the
// two-channel report of each set to osReport. Ends the process with the
// input status when a second set does not fit the format.
void ExportBarcodes(const std::string& sFormat, const DemuxSet& ds1, const DemuxSet* pds2, std::ostream& osOut,
                    std::ostream& osReport);
