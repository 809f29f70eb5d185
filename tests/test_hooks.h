// Names of the program's modules that only the tests, the benchmarks and
// the fuzz targets read: state that a test lowers or inspects, and helpers
// that a test compares with a plain version. They are defined (not static)
// in their modules but declared here, not in the modules' headers, so that
// no other module of the program can come to depend on them.
//
// One section per module, in the order of the module names; each line with
// the one-line comment its header would carry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// ---- modUsage ----
// The OPTIONS section of docs/varno.1, from ".SH OPTIONS" to the next section, made from aOptions.
std::string ManualOptionSection();
