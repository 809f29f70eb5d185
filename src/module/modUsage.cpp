#include "modUsage.h"

#include <algorithm>
#include <iostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "modConfig.h"
#include "modEnergyPhysical.h"
#include "modOptions.h"

// Column of the option texts in --help; a heading that reaches it stands on
// a line of its own.
static const size_t uiHelpColumn = 19;

// --help down to its option list.
static const char* const pcUsageHead = "Usage: varno [options] [configuration-file]\n"
                                       "       varno -h | --help | --version\n"
                                       "\n"
                                       "VARNO designs sets of DNA strands that do not hybridise with one another,\n"
                                       "with themselves or with given sequences (included, neighbouring and\n"
                                       "forbidden sequence files named in the configuration).\n"
                                       "\n"
                                       "The settings are read from the configuration file named on the command\n"
                                       "line, or without one from config.txt in the working directory (a default\n"
                                       "config.txt is offered when it is missing). Results go to a new directory\n"
                                       "named after the start time (YYYYMMDD_hhmmss): log.txt with the settings\n"
                                       "used and the seed, and one file per set, Set1.txt, Set2.txt, ...\n"
                                       "\n"
                                       "Every key can also be given as an option (--length, --gc, --count, ...,\n"
                                       "below): the options then change the named file's values, or without a\n"
                                       "file the defaults listed below; nothing is asked and no config.txt is\n"
                                       "read or made. log.txt then lists each value and where it came from.\n"
                                       "\n"
                                       "Options (before or after the file name; -- ends them):\n";

// The heading of the configuration keys (PrintConfigKeys lists them).
static const char* const pcUsageKeys = "\n"
                                       "Configuration keys (one key=value line each; lines starting with # are\n"
                                       "comments; a line with an unknown key is ignored with a warning that names\n"
                                       "the nearest key; numbers are whole numbers, and a sign, a fraction or a\n"
                                       "percentage is a configuration error):\n";

// The Seed key (not in the default file), the files and the exit statuses.
static const char* const pcUsageTail = "  Seed (not in the default file; blank or missing: seeded from the clock)\n"
                                       "      Seed of the random generator, recorded in log.txt for every run.\n"
                                       "\n"
                                       "Files: Included and Neighboring name sequence files; forbidden.txt in the\n"
                                       "working directory lists subsequences no strand may hold. Each holds one\n"
                                       "sequence per line or FASTA records (a line starting with > begins a record,\n"
                                       "whose lines are joined; in the neighbouring file each record is one\n"
                                       "neighbour). Windows line ends are accepted, lower case reads as upper case,\n"
                                       "U as T, and the IUPAC codes N R Y S W K M B D H V stand for every base they\n"
                                       "allow; any other character is a configuration error. The console names\n"
                                       "each sequence file applied and what it added.\n"
                                       "\n"
                                       "Exit status:\n"
                                       "  0  the run completed (or --help, --version)\n"
                                       "  1  the output directory could not be created\n"
                                       "  2  bad command line, declined default config.txt, unreadable configuration\n"
                                       "     or unreadable --check FILE\n"
                                       "  3  an output file could not be written, a sequence file could not be read,\n"
                                       "     or a missing neighbouring (in batch mode also included) file\n"
                                       "  4  not enough memory\n"
                                       "  5  the configuration or a sequence file has errors (with --strict also\n"
                                       "     warnings)\n"
                                       "  6  --check: a strand broke a rule (an energy window among them), or FILE\n"
                                       "     holds no strand\n"
                                       "  7  the system clock cannot be read as a local date and time\n"
                                       "  8  --demux: a reads or barcode file is not valid input (a malformed or\n"
                                       "     truncated record, a read shorter than the barcode's place, no set)\n"
                                       "  129, 130, 143  ended by SIGHUP, SIGINT or SIGTERM (128 + the signal): the\n"
                                       "     set file being written ends with an \"Interrupted by ...\" line\n";

// The OPTIONS section of the manual page around its entries of aOptions: the
// configuration file named on the command line, and what holds for every
// option.
static const char* const pcManualHead = R"roff(.SH OPTIONS
.TP
.I config-file
Read the settings from this file instead of
.IR config.txt .
A file that cannot be opened is reported as not found; the run then stops
with the configuration errors of an empty file (exit status 5).
)roff";
static const char* const pcManualTail = R"roff(.PP
Options may come before or after the file name; -- ends them. The options of the improvement are refused without --improve (--jobs as said above).
An argument that begins with
.B \-
and is no option is refused with
.RI \(lqvarno:\ unknown\ option\  arg \(rq
on standard error and exit status 2, before anything is created.
So is the value of
.BR \-\-seed ,
.BR \-\-jobs ,
.B \-\-improve\-time
or
.B \-\-improve\-patience
when it is not a whole number in the option\(aqs range:
.RS
.EX
varno: option \(aq\-\-seed\(aq needs a whole number from 0 to 4294967295, not \(aq\-5\(aq
Try \(aqvarno \-\-help\(aq for the options.
.EE
.RE
The energy options take a decimal (an optional minus sign, digits,
optionally a point and digits) in their range, and are refused likewise:
.RS
.EX
varno: option \(aq\-\-tm\-min\(aq needs a number from 0 to 100 (degrees C), not \(aq52,5\(aq
.EE
.RE
A second file name is refused with exit status 2.
)roff";

// The text that "{sName}" in the --help text of row stands for: "default"
// the value of the row's variable as it is now (so an option given before -h
// shows its value), the others numbers of the program; empty for another name.
static std::string HelpValue(const OptionRow& row, const std::string& sName)
{
    std::ostringstream oss;
    if (sName == "default" && row.puiValue != nullptr) oss << *row.puiValue;
    else if (sName == "default" && row.pdValue != nullptr) oss << *row.pdValue;
    else if (sName == "patience-floor") oss << uiPatienceFloor;
    else if (sName == "code-patience-floor") oss << uiCodePatienceFloor;
    else if (sName == "code-patience-per-strand") oss << uiCodePatiencePerStrand;
    else if (sName == "patience-per-pair") oss << uiPatiencePerPair;
    else if (sName == "report-pairs") oss << uiPhysicalReportPairs;
    else if (sName == "pairwise-max") oss << uiPhysicalPairwiseMax;
    return oss.str();
}

// The --help text of row with its values in place; a "{...}" that names no
// value stays as written.
static std::string HelpText(const OptionRow& row)
{
    std::string sText = row.pcHelp;
    for (size_t uiOpen = sText.find('{'); uiOpen != std::string::npos; uiOpen = sText.find('{', uiOpen + 1)) {
        const size_t uiClose = sText.find('}', uiOpen);
        if (uiClose == std::string::npos) break;
        const std::string sValue = HelpValue(row, sText.substr(uiOpen + 1, uiClose - uiOpen - 1));
        if (!sValue.empty()) sText.replace(uiOpen, uiClose - uiOpen + 1, sValue);
    }
    return sText;
}

// The names of row as --help shows them: "-o, --output DIR".
static std::string HelpNames(const OptionRow& row)
{
    std::string sNames = row.pcShort != nullptr ? std::string(row.pcShort) + ", " : std::string();
    sNames += row.pcLong;
    if (row.pcMeta != nullptr) sNames += std::string(" ") + row.pcMeta;
    return sNames;
}

// Prints the option list of --help: per entry the names of its row and of the
// rows joined to it, then the row's text from uiHelpColumn on, every further
// line indented as far. Rows without a text (--) are not listed.
static void PrintOptionHelp()
{
    for (size_t k = 0; k < uiOptionCount; ++k) {
        if (aOptions[k].pcHelp == nullptr) continue;
        std::string sHeading = "  " + HelpNames(aOptions[k]);
        for (size_t j = k + 1; j < uiOptionCount && aOptions[j].bHelpJoined; ++j)
            sHeading += ", " + HelpNames(aOptions[j]);
        if (sHeading.size() < uiHelpColumn) sHeading.append(uiHelpColumn - sHeading.size(), ' ');
        else sHeading += "\n" + std::string(uiHelpColumn, ' ');
        const std::string sText = HelpText(aOptions[k]);
        std::cout << sHeading;
        for (size_t c = 0; c < sText.size(); ++c) {
            std::cout << sText[c];
            if (sText[c] == '\n' && c + 1 < sText.size()) std::cout << std::string(uiHelpColumn, ' ');
        }
    }
}

// An option name in roff, every '-' escaped.
static std::string RoffName(const std::string& sName)
{
    std::string sRoff;
    for (const char c : sName) sRoff += c == '-' ? std::string("\\-") : std::string(1, c);
    return sRoff;
}

// The heading line of a manual entry for vpRows: the names in bold, each
// value after its name in italics, separated by roman commas.
static std::string ManualHeading(const std::vector<const OptionRow*>& vpRows)
{
    // Each form of a name with the value shown after it: " DIR" after a
    // blank, or "FILE" right after the "--name=" form.
    std::vector<std::pair<std::string, std::string>> vForms;
    for (const OptionRow* pRow : vpRows) {
        const std::string sMeta = pRow->pcMeta != nullptr ? std::string(" ") + pRow->pcMeta : std::string();
        if (pRow->pcShort != nullptr) vForms.emplace_back(RoffName(pRow->pcShort), sMeta);
        vForms.emplace_back(RoffName(pRow->pcLong), sMeta);
        if (pRow->bManualInlineForm) vForms.emplace_back(RoffName(pRow->pcLong) + "=", pRow->pcMeta);
    }
    std::string sHeading;
    if (vpRows[0]->pcMeta == nullptr) {
        sHeading = vForms.size() == 1 ? ".B" : ".BR";
        for (size_t k = 0; k < vForms.size(); ++k) sHeading += (k == 0 ? " " : " \", \" ") + vForms[k].first;
        return sHeading;
    }
    sHeading = ".BI";
    for (size_t k = 0; k < vForms.size(); ++k) {
        const std::string sValue = vForms[k].second + (k + 1 < vForms.size() ? "\\fR, \\fP" : "");
        sHeading += " " + vForms[k].first + " " + (sValue.find(' ') != std::string::npos ? '"' + sValue + '"' : sValue);
    }
    return sHeading;
}

void PrintUsage()
{
    std::cout << pcUsageHead;
    PrintOptionHelp();
    std::cout << pcUsageKeys;
    PrintConfigKeys(std::cout);
    std::cout << pcUsageTail << std::flush;
}

void PrintVersion()
{
    // std::endl also flushes, so the line is out before the function returns.
    std::cout << "VARNO " << version << std::endl;
}

std::string ManualOptionSection()
{
    int iGroups = 0;
    for (size_t k = 0; k < uiOptionCount; ++k) iGroups = std::max(iGroups, aOptions[k].iManualGroup + 1);
    std::string sSection = pcManualHead;
    for (int iGroup = 0; iGroup < iGroups; ++iGroup)
        for (size_t k = 0; k < uiOptionCount; ++k) {
            if (aOptions[k].iManualGroup != iGroup || aOptions[k].bManualJoined) continue;
            std::vector<const OptionRow*> vpRows{&aOptions[k]};
            for (size_t j = k + 1; j < uiOptionCount && aOptions[j].bManualJoined; ++j) vpRows.push_back(&aOptions[j]);
            sSection += ".TP\n" + ManualHeading(vpRows) + "\n" + aOptions[k].pcManual;
        }
    return sSection + pcManualTail;
}
