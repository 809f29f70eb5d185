// Usage and version texts (-h/--help, --version), and the option section of
// the manual page. They read the option table and defaults and the
// configuration keys, so they stand above both readers.
#pragma once

// Prints the usage text: the options of aOptions with their current
// defaults, the configuration keys of the default file, the files and the
// exit statuses.
void PrintUsage();

// Prints "VARNO" and the version.
void PrintVersion();
