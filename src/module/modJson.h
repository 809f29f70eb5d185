// The JSON file (--json FILE): the run's or the check's settings, its sets
// with the figures of each strand, and its outcome, as one object in a
// versioned layout (docs/varno-result.schema.json, described in
// docs/json.md), for scripts and pipelines that would otherwise parse the
// console. It holds the same figures as the other outputs: GC from
// GCcontent, deltaG from PostProcess, the energies of modEnergyPhysical as
// the check or the records computed them, written by PhysicalNumber.
//
// The file is written whole or not at all (ReportWriteWhole), its path
// refused before any work with the report's (ReportCheckPath).
//
// Kept in step with: the schema and docs/json.md (a new key is added to
// both, a changed meaning raises uiJsonSchemaVersion); the check's outcome
// (modCheck) and the records' figures (modRecords) it reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modCheck.h"
#include "modRecords.h"

// The version of the layout, "schema_version" of every file.
constexpr uint32_t uiJsonSchemaVersion = 1;

// A text as a JSON string, quotes and escapes included.
std::string JsonString(const std::string& s);

// With --json: the object of the finished run, its sets read back from the
// set files in Name, with the energy figures the records computed
// (vrsfSets); status 3 when it cannot be written. Nothing without --json.
void JsonRun(const std::vector<RecordSetFigures>& vrsfSets);

// With --json: the object of the check of sPath from its outcome alone;
// status 3 when it cannot be written. Nothing without --json.
void JsonCheck(const CheckOutcome& co, const std::string& sPath);

// With --json: the object of a demultiplexing run that wrote its files to
// sDirectory, sDemux its summary (the object "demux", made by modDemux);
// status 3 when it cannot be written. Nothing without --json.
void JsonDemux(const std::string& sDirectory, const std::string& sDemux);
