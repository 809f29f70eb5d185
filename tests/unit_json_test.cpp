// The JSON writer's strings: every text reaches a reader as it was, names
// from a user's file (quotes, backslashes, tabs, non-ASCII) among them.
#include "modJson.h"
#include "test_support.h"

namespace {

using UnitJson = varno_unit::VarnoTest;

TEST_F(UnitJson, StringsAreEscapedAsJsonReadsThem)
{
    const std::pair<std::string, std::string> aCases[] = {
        {"27F", "\"27F\""},
        {"", "\"\""},
        {"a \"b\" c", "\"a \\\"b\\\" c\""},
        {"C:\\primers", "\"C:\\\\primers\""},
        {"tab\there\nline\r", "\"tab\\u0009here\\u000aline\\u000d\""},
        {std::string("nul\0x", 5), "\"nul\\u0000x\""},
        {"5'-Cy5 \xC2\xB0"
         "C <b>",
         "\"5'-Cy5 \xC2\xB0"
         "C <b>\""},
    };
    for (const auto& [sText, sJson] : aCases) EXPECT_EQ(JsonString(sText), sJson) << sText;
}

} // namespace
