// The option table: the parser reads every row, --help lists it, and the
// committed manual page holds the option section the table makes.
#include <algorithm>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "modUsage.h"
#include "test_hooks.h"
#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitOptions = VarnoTest;

// The option names in the headings of a text: in --help the lines that
// begin with two blanks and a dash, up to the text column when the text
// starts on the same line; in the manual the line after each ".TP", its
// roff escapes removed.
std::set<std::string> HeadingNames(const std::string& sText, bool bManual)
{
    std::set<std::string> setNames;
    const std::vector<std::string> vsLines = SplitLines(sText);
    for (size_t k = 0; k < vsLines.size(); ++k) {
        std::string sHeading;
        const std::string& sLine = vsLines[k];
        if (!bManual && sLine.rfind("  -", 0) == 0)
            sHeading = sLine.size() > 19 && sLine[18] == ' ' ? sLine.substr(0, 19) : sLine;
        if (bManual && k > 0 && vsLines[k - 1] == ".TP") sHeading = vsLines[k];
        if (bManual)
            for (const char* pcEscape : {"\\-", "\\fR", "\\fP", "\""})
                for (size_t uiAt; (uiAt = sHeading.find(pcEscape)) != std::string::npos;)
                    sHeading.replace(uiAt, std::string(pcEscape).size(), pcEscape[1] == '-' ? "-" : " ");
        std::istringstream iss(sHeading);
        for (std::string sWord; iss >> sWord;)
            if (sWord[0] == '-') setNames.insert(sWord.substr(0, sWord.find_first_of(",=")));
    }
    return setNames;
}

// A value in the range of row that the parser must take: its upper end.
std::string AcceptedValue(const OptionRow& row)
{
    if (row.eKind == eOptionWhole) return std::to_string(uint64_t(row.dMost));
    if (row.eKind == eOptionDecimal) return std::to_string(row.dMost);
    if (row.eKind == eOptionSetting && row.eSyntax == eSetGCRange) return "40-60%";
    if (row.eKind == eOptionSetting && row.eSyntax != eSetFileOrNone) return "4294967295";
    return "t";
}

// The OPTIONS section of the committed manual page, up to the next section;
// empty when the page has none.
std::string CommittedOptionSection()
{
    const std::string sPage = ReadTextFile(std::string(VARNO_TEST_DATA) + "/../../docs/varno.1");
    const size_t uiStart = sPage.find(".SH OPTIONS\n");
    const size_t uiEnd = uiStart == std::string::npos ? uiStart : sPage.find("\n.SH ", uiStart);
    return uiEnd == std::string::npos ? std::string() : sPage.substr(uiStart, uiEnd + 1 - uiStart);
}

// The first line where two texts differ, as a message; empty when they are equal.
std::string FirstDifference(const std::string& sCommitted, const std::string& sMade)
{
    const std::vector<std::string> vsCommitted = SplitLines(sCommitted), vsMade = SplitLines(sMade);
    for (size_t k = 0; k < std::max(vsCommitted.size(), vsMade.size()); ++k) {
        const std::string sOld = k < vsCommitted.size() ? vsCommitted[k] : "(end)";
        const std::string sNew = k < vsMade.size() ? vsMade[k] : "(end)";
        if (sOld != sNew) return "line " + std::to_string(k + 1) + ": page '" + sOld + "', table '" + sNew + "'";
    }
    return sCommitted == sMade ? "" : "the last line end";
}

TEST_F(UnitOptions, ManualPageOptionSectionIsMadeFromTheTable)
{
    const std::string sCommitted = CommittedOptionSection();
    ASSERT_FALSE(sCommitted.empty()) << "docs/varno.1 has no OPTIONS section followed by another";
    EXPECT_EQ(FirstDifference(sCommitted, ManualOptionSection()), "")
        << "after a change to the option table: build/tests/varno_manual_page docs/varno.1 > varno.1.new && "
           "mv varno.1.new docs/varno.1";
}

// Parses vsGiven, one form of row with its value, beside the options that
// the others need (less row itself) and a file name, and expects the row's
// variable and mark set; help and version end the reading before the file
// name, and after "--" even an argument with a dash is the file name.
void ExpectRead(const OptionRow& row, const std::vector<std::string>& vsGiven)
{
    SCOPED_TRACE(vsGiven[0]);
    ResetOptions();
    std::vector<std::string> vsArgs{"varno"};
    for (const char* pcNeeded : {"--improve", "--energy", "--tsv", "--distances", "--code"})
        if (std::string(pcNeeded) != row.pcLong) vsArgs.push_back(pcNeeded);
    if (std::string(row.pcLong) == "--distance-rc") vsArgs.push_back("--min-edit=1");
    vsArgs.insert(vsArgs.end(), vsGiven.begin(), vsGiven.end());
    vsArgs.push_back(row.eKind == eOptionEnd ? "-file" : "file");
    std::vector<char*> vpcArgs;
    for (std::string& sArg : vsArgs) vpcArgs.push_back(sArg.data());
    if (row.pbGiven != nullptr) {
        ASSERT_FALSE(*row.pbGiven);
    }
    std::vector<char*> vpcRest;
    const Outcome parsed = RunCaptured([&] { vpcRest = ParseOptions(int(vpcArgs.size()), vpcArgs.data()); });
    ASSERT_FALSE(parsed.bExited) << parsed.sErr;
    if (row.pbGiven != nullptr) {
        EXPECT_TRUE(*row.pbGiven);
    }
    if (row.puiValue != nullptr) {
        EXPECT_EQ(*row.puiValue, row.dMost);
    }
    if (row.pdValue != nullptr) {
        EXPECT_EQ(*row.pdValue, row.dMost);
    }
    if (row.psValue != nullptr) {
        EXPECT_EQ(*row.psValue, "t");
    }
    if (row.eKind == eOptionSetting) {
        const auto itGiven = std::find_if(vOptSettings.begin(), vOptSettings.end(),
                                          [&](const SettingGiven& given) { return given.sKey == row.pcKey; });
        ASSERT_NE(itGiven, vOptSettings.end()) << row.pcKey << " not kept";
        const std::string sExpected = row.eSyntax == eSetFixed ? row.pcSetValue : AcceptedValue(row);
        EXPECT_EQ(itGiven->sValue, row.eSyntax == eSetGCRange ? "40%" : sExpected);
    }
    ASSERT_EQ(vpcRest.size(), row.eKind == eOptionStop ? 1u : 2u);
    if (vpcRest.size() == 2) {
        EXPECT_EQ(std::string(vpcRest[1]), vsArgs.back());
    }
}

// Every row is listed in --help (but "--", which its heading names) and in
// the committed manual, and each of its forms (short name, long name,
// "--name=value") is read.
TEST_F(UnitOptions, EveryOptionIsReadListedInTheHelpAndInTheManual)
{
    const Outcome usage = RunCaptured([] { PrintUsage(); });
    const std::set<std::string> setHelp = HeadingNames(usage.sOut, false);
    const std::set<std::string> setManual = HeadingNames(CommittedOptionSection(), true);
    EXPECT_EQ(usage.sOut.find('{'), std::string::npos) << "a value in a help text names nothing";
    std::set<std::string> setNames;
    std::set<const void*> setValues; // a row copied from another and left pointing at its variable
    for (size_t k = 0; k < uiOptionCount; ++k) {
        const OptionRow& row = aOptions[k];
        SCOPED_TRACE(row.pcLong);
        for (const void* pValue : {(const void*)row.puiValue, (const void*)row.pdValue, (const void*)row.psValue})
            if (pValue != nullptr) {
                EXPECT_TRUE(setValues.insert(pValue).second) << "two rows set one variable";
            }
        std::vector<std::string> vsForms{row.pcLong};
        if (row.pcShort != nullptr) vsForms.push_back(row.pcShort);
        for (const std::string& sForm : vsForms) {
            EXPECT_TRUE(setNames.insert(sForm).second) << "two rows named " << sForm;
            if (row.eKind != eOptionEnd) {
                EXPECT_EQ(setHelp.count(sForm), 1u) << sForm << " not in --help";
            }
            EXPECT_EQ(setManual.count(sForm), 1u) << sForm << " not in the manual";
        }
        const bool bValue = row.eKind == eOptionWhole || row.eKind == eOptionDecimal || row.eKind == eOptionText ||
                            (row.eKind == eOptionSetting && row.eSyntax != eSetFixed);
        for (const std::string& sForm : vsForms) {
            if (bValue) ExpectRead(row, {sForm, AcceptedValue(row)});
            else ExpectRead(row, {sForm});
        }
        if (bValue) ExpectRead(row, {std::string(row.pcLong) + "=" + AcceptedValue(row)});
    }
}

} // namespace
