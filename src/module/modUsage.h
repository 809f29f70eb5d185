// Usage and version texts (-h/--help, --version). They read the option
// defaults and the configuration keys, so they stand above both readers.
#pragma once

// Prints the usage text: options with their current defaults, the
// configuration keys of the default file, the files and the exit statuses.
void PrintUsage();

// Prints "VARNO" and the version.
void PrintVersion();
