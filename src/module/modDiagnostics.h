// Diagnostics of the configuration: the one path for the errors found while
// the configuration file and its sequence files are read, and the one path
// for warnings about them, which --strict turns into errors. It stands
// below both readers, so that neither calls the other to report.
#pragma once

#include <cstdint>
#include <string>

// No read error counted yet.
void ResetDiagnostics();

// A configuration error found while the configuration or a sequence file
// is read: sText on standard error, counted with the errors of validation,
// so that CheckValidConfigFile ends the run (status 5).
void ConfigReadError(const std::string& sText);

// A warning about the configuration or a sequence file: "Warning: " and
// sText on standard error; with --strict a configuration error instead.
void ConfigWarning(const std::string& sText);

// Read errors counted since the last reset.
uint32_t ConfigReadErrorCount();
