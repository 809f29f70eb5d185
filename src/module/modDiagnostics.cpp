/*
 * Prints each message to standard error at once and tallies errors, including warnings under
 * strict mode, in one counter that callers poll later.
 */
#include "modDiagnostics.h"

#include <iostream>

#include "modOptions.h"

static uint32_t uiReadErrorCount; // errors found while the configuration and its files were read

void ResetDiagnostics()
{
    uiReadErrorCount = 0;
}

void ConfigReadError(const std::string& sText)
{
    std::cerr << sText << std::endl;
    ++uiReadErrorCount;
}

void ConfigWarning(const std::string& sText)
{
    if (bOptStrict) {
        ConfigReadError(sText);
        // Without this return, the text would be printed a second time as a warning.
        return;
    }
    std::cerr << "Warning: " << sText << std::endl;
}

uint32_t ConfigReadErrorCount()
{
    return uiReadErrorCount;
}
