// Configuration: the line reader, the derived criton values, the default
// file, the command line cases that return or end at once, and every rule
// and correction of the validation.
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitConfig = VarnoDirTest;

// Standard output of CheckValidConfigFile when exactly one error was counted. Its wording differs
// from the plural text of ErrorsFound, so the two cannot share one format.
const char* const pcOneError = "Found one error in your config-file. Press any key to exit program.\n";

// Feeds the lines to ReadConfigFile in the given order, as one captured run. It neither resets the
// modules before nor calls FinishConfigFile after, so a second call builds on what the first one
// stored, and a caller that needs the derived values has to finish the configuration itself.
// sInput serves as standard input for the line that may ask for a number.
Outcome ReadLines(const std::vector<std::string>& vsLines, const std::string& sInput = "")
{
    return RunCaptured(
        [&] {
            for (const std::string& sLine : vsLines) ReadConfigFile(sLine);
        },
        sInput);
}

// Puts a newline between the lines and none after the last, the same shape as the file BuildConfig
// writes. An empty list gives an empty text.
std::string Joined(const std::vector<std::string>& vsLines)
{
    std::string sText;
    for (size_t i = 0; i < vsLines.size(); ++i) sText += (i ? "\n" : "") + vsLines[i];
    return sText;
}

// ---------------------------------------------------------------- reader

struct ReaderCase {
    const char* pcWhat;
    std::vector<std::string> vsLines;
    // Runs after the capture has ended, so it sees the globals as the last line left them,
    // together with the captured output.
    std::function<void(const Outcome&)> fnCheck;
    // Standard input for the case. What the reader leaves unread comes back in sRestIn, which
    // shows whether it asked for a number at all.
    std::string sInput = "";
};

// Runs each case from freshly reset globals, so no value or pointer of one row can satisfy the
// checks of the next. No reader case may end the process, whatever its lines contain; errors are
// left to the validation.
void RunReaderCases(const std::vector<ReaderCase>& vCases)
{
    for (const ReaderCase& c : vCases) {
        SCOPED_TRACE(c.pcWhat);
        ResetAllModules();
        const Outcome outcome = ReadLines(c.vsLines, c.sInput);
        EXPECT_FALSE(outcome.bExited);
        c.fnCheck(outcome);
    }
}

// Shows the two traces a line leaves: the number in uiLength and the pointer puiLength, which
// stays null until a line with that key has been read. The rows with two lines first store 24, so
// that "stores 0" and "leaves the value" can be told apart.
TEST_F(UnitConfig, ReaderTakesNumbersAsFormattedInputDoes)
{
    RunReaderCases({
        {"plain",
         {"L_s[bases]=24"},
         [](const Outcome&) {
             // The pointer is the mark that the line was present; the validation reports a missing
             // line when no such line was read, even though the variable itself always holds some
             // number.
             EXPECT_EQ(puiLength, &uiLength);
             EXPECT_EQ(uiLength, 24u);
         }},
        {"leading blank",
         {" L_s[bases]=24"},
         [](const Outcome&) {
             // The key has to start in the first column. With a blank before it the line counts as
             // unknown, so neither the pointer nor the number changes.
             EXPECT_EQ(puiLength, nullptr);
             EXPECT_EQ(uiLength, 0u);
         }},
        {"lower case", {"l_s[bases]=24"}, [](const Outcome&) { EXPECT_EQ(puiLength, nullptr); }},
        {"comment", {"#L_s[bases]=24"}, [](const Outcome&) { EXPECT_EQ(puiLength, nullptr); }},
        {"blank before number", {"L_s[bases]= 24"}, [](const Outcome&) { EXPECT_EQ(uiLength, 24u); }},
        {"trailing word", {"L_s[bases]=24 bases"}, [](const Outcome&) { EXPECT_EQ(uiLength, 24u); }},
        {"carriage return", {"L_s[bases]=24\r"}, [](const Outcome&) { EXPECT_EQ(uiLength, 24u); }},
        {"word stores 0", {"L_s[bases]=24", "L_s[bases]=word"}, [](const Outcome&) { EXPECT_EQ(uiLength, 0u); }},
        {"no = takes the whole line", {"L_s[bases]=24", "L_s[bases]"}, [](const Outcome&) { EXPECT_EQ(uiLength, 0u); }},
        {"empty leaves the value",
         {"L_s[bases]=24", "L_s[bases]="},
         [](const Outcome&) {
             // Nothing after "=" gives the number reader nothing to store, so 24 from the first
             // line survives. Contrast this with "word", which stores 0.
             EXPECT_EQ(uiLength, 24u);
             EXPECT_EQ(puiLength, &uiLength);
         }},
        {"blanks leave the value",
         {"L_s[bases]=24", "L_s[bases]=   "},
         [](const Outcome&) { EXPECT_EQ(uiLength, 24u); }},
        {"empty counts as present",
         {"L_s[bases]="},
         [](const Outcome&) {
             // Presence and value are separate: the pointer is set although no number was read,
             // and uiLength still holds the 0 of the reset.
             EXPECT_EQ(puiLength, &uiLength);
             EXPECT_EQ(uiLength, 0u);
         }},
        {"later line wins", {"SeqMax=10", "SeqMax=20"}, [](const Outcome&) { EXPECT_EQ(uiSeqMax, 20u); }},
        {"letters after the key",
         {"SeqMaximum=7", "TerminationFactorX=3", "MaxAttempt =9", "SetMax[sets]=4"},
         [](const Outcome&) {
             // Keys are compared as a prefix of the line, and the number is taken after "=".
             // "SeqMaximum=7" therefore sets uiSeqMax to 7, and a blank or a bracketed unit
             // between key and "=" does no harm.
             EXPECT_EQ(puiSeqMax, &uiSeqMax);
             EXPECT_EQ(uiSeqMax, 7u);
             EXPECT_EQ(uiTerminationFactor, 3u);
             EXPECT_EQ(uiMaxAttempt, 9u);
             EXPECT_EQ(uiSetMax, 4u);
         }},
        {"lines without a key",
         {"", " ", "=24", "Hello=1", "L_s=24"},
         [](const Outcome& o) {
             // "L_s=24" is no key because the bracketed unit belongs to it: the full key is
             // "L_s[bases]". What the reader says about such lines goes to standard error, so
             // standard output stays empty.
             EXPECT_EQ(puiLength, nullptr);
             EXPECT_EQ(o.sOut, "");
         }},
    });
}

// What formatted input would take in part (a sign, the digits before a
// decimal point or percent sign, 0 for a word, the largest number beyond
// 32 bits) is refused on its line, naming the key and what it takes; the
// value is stored as 0. Blank-and-word after the number reads as before.
TEST_F(UnitConfig, ReaderRefusesNumbersThatAreNoWholeNumber)
{
    // One line, the global its key writes to, the value expected there afterwards, and the whole
    // text expected on standard error.
    struct Case {
        std::string sLine;
        uint32_t* puiTarget;
        uint32_t uiValue;
        std::string sErr;
    };
    // The case line is the second one read, after a comment line. That the message says 2 shows
    // that comment lines are counted too, so the number matches the line in the file.
    const std::string sBases = "line 2: GC_min[bases] takes a whole number of bases";
    // The rows cover both sides of each limit: 4294967295 is the largest 32-bit number and is
    // stored, 4294967296 is refused. The quoted value loses blanks and carriage returns at its
    // ends ("40% " is shown as '40%'), and beyond 64 characters it is cut and closed with "...",
    // as the row with 100 nines shows.
    const Case aCases[] = {
        {"GC_min[bases]=11", &uiGCmin, 11, ""},
        {"GC_min[bases]= 11 bases", &uiGCmin, 11, ""},
        {"GC_min[bases]=007\r", &uiGCmin, 7, ""},
        {"GC_min[bases]=11pairs", &uiGCmin, 11, ""},
        {"GC_min[bases]=4294967295", &uiGCmin, 4294967295u, ""},
        {"GC_min[bases]=  ", &uiGCmin, 5, ""}, // white space only: unchanged
        {"GC_min[bases]=0.4", &uiGCmin, 0, sBases + ": '0.4'\n"},
        {"GC_min[bases]=4,5", &uiGCmin, 0, sBases + ": '4,5'\n"},
        {"GC_min[bases]=40% ", &uiGCmin, 0, sBases + ": '40%'\n"},
        {"GC_min[bases]= -1\r", &uiGCmin, 0, sBases + ": '-1'\n"},
        {"GC_min[bases]=+5", &uiGCmin, 0, sBases + ": '+5'\n"},
        {"GC_min[bases]=many", &uiGCmin, 0, sBases + ": 'many'\n"},
        {"GC_min[bases]=4294967296", &uiGCmin, 0, sBases + " up to 4294967295: '4294967296'\n"},
        {"GC_min[bases]=" + std::string(100, '9'), &uiGCmin, 0,
         sBases + " up to 4294967295: '" + std::string(64, '9') + "...'\n"},
        {"L_hp[base pairs]=1.5", &uiStem, 0, "line 2: L_hp[base pairs] takes a whole number of base pairs: '1.5'\n"},
        {"SeqMax=-3", &uiSeqMax, 0, "line 2: SeqMax takes a whole number of sequences: '-3'\n"},
        {"SetMax=2.", &uiSetMax, 0, "line 2: SetMax takes a whole number of sets: '2.'\n"},
        {"MaxAttempt=5%", &uiMaxAttempt, 0, "line 2: MaxAttempt takes a whole number of attempts: '5%'\n"},
        {"TerminationFactor=0.5", &uiTerminationFactor, 0,
         "line 2: TerminationFactor takes a whole-number factor: '0.5'\n"},
        {"Seed=-5", &uiSeed, 0, "line 2: Seed takes a whole number from 0 to 4294967295: '-5'\n"},
        {"Seed=99999999999", &uiSeed, 0, "line 2: Seed takes a whole number from 0 to 4294967295: '99999999999'\n"},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sLine);
        // The reset comes before the 5 is stored, as it would otherwise wipe it. The 5 tells an
        // untouched value from a refused one: white space alone leaves 5, while a refused number
        // leaves 0.
        ResetAllModules();
        *c.puiTarget = 5;
        const Outcome outcome = ReadLines({"#first line", c.sLine});
        EXPECT_EQ(*c.puiTarget, c.uiValue);
        EXPECT_EQ(outcome.sErr, c.sErr);
        EXPECT_EQ(outcome.sOut, "");
    }
}

// A line with "=" whose text begins with no key is ignored with a warning
// naming the nearest key; lines the reader takes, comments and lines
// without "=" get none.
TEST_F(UnitConfig, ReaderWarnsAboutLinesWithoutAKey)
{
    struct Case {
        std::string sLine;
        std::string sErr;
    };
    const std::string sUnknown = "Warning: line 1: unknown key ";
    // The suggestion ignores case ("gc_min" leads to 'GC_min[bases]'), a missing unit and small
    // misspellings. When no key is close enough, as for "Tm_min", the warning ends without one. An
    // overlong key is cut after 64 characters like an overlong value.
    const Case aCases[] = {
        {"GC_Min[bases]=11", sUnknown + "'GC_Min[bases]', line ignored; did you mean 'GC_min[bases]'?\n"},
        {"gc_min=11", sUnknown + "'gc_min', line ignored; did you mean 'GC_min[bases]'?\n"},
        {"L_s=24", sUnknown + "'L_s', line ignored; did you mean 'L_s[bases]'?\n"},
        {" L_s[bases]=24", sUnknown + "' L_s[bases]', line ignored; did you mean 'L_s[bases]'?\n"},
        {"L_sc [bases]=4", sUnknown + "'L_sc [bases]', line ignored; did you mean 'L_sc[bases]'?\n"},
        {"Neighbouring=nb.txt", sUnknown + "'Neighbouring', line ignored; did you mean 'Neighboring'?\n"},
        {"TerminatonFactr=1", sUnknown + "'TerminatonFactr', line ignored; did you mean 'TerminationFactor'?\n"},
        {"seed=3", sUnknown + "'seed', line ignored; did you mean 'Seed'?\n"},
        {"Tm_min=55", sUnknown + "'Tm_min', line ignored\n"},
        {std::string(80, 'K') + "=1", sUnknown + "'" + std::string(64, 'K') + "...', line ignored\n"},
        {"=24", "Warning: line 1: no key before '=', line ignored\n"},
        {"SeqMaximum=7", ""},
        {"L_ni[base pairs]=7", ""}, // a key, though without a neighbouring file it does nothing
        {"#Tm_min=55", ""},
        {"Tm_min 55", ""},
    };
    for (const Case& c : aCases) {
        SCOPED_TRACE(c.sLine);
        ResetAllModules();
        const Outcome outcome = ReadLines({c.sLine});
        // The whole text is compared, so the rows with an empty string prove that no warning at
        // all was given.
        EXPECT_EQ(outcome.sErr, c.sErr);
        EXPECT_EQ(outcome.sOut, "");
    }
    // The misspelt keys set nothing.
    ResetAllModules();
    // The suggestion is only a hint: the reader does not go on to apply the line to the key it
    // proposes, so all three pointers stay null.
    ReadLines({"GC_Min[bases]=11", "L_s=24", "Neighbouring=nb.txt"});
    EXPECT_EQ(puiGCmin, nullptr);
    EXPECT_EQ(puiLength, nullptr);
    EXPECT_EQ(pbNeighboringsequences, nullptr);
}

// With --strict a warning is a configuration error: the same text without
// "Warning: ", counted by validation.
TEST_F(UnitConfig, StrictTurnsWarningsIntoErrors)
{
    // Runs the same lines twice, so that the option is the only difference between the two
    // results.
    for (const bool bStrict : {false, true}) {
        SCOPED_TRACE(bStrict ? "strict" : "plain");
        ResetAllModules();
        // Set after the reset and before the reading, because the message is worded while the line
        // is read, not later in the validation.
        bOptStrict = bStrict;
        const Outcome outRead = ReadLines(ConfigWith({"Tm_min=55"}));
        const std::string sText = "line 34: unknown key 'Tm_min', line ignored\n";
        EXPECT_EQ(outRead.sErr, bStrict ? sText : "Warning: " + sText);
        // The rest of the configuration is valid, so in the strict run the one error can only come
        // from the reading. It is the validation that ends the run; the reader merely counts.
        const Outcome outCheck = RunCaptured([] { CheckValidConfigFile(); });
        EXPECT_EQ(outCheck.bExited, bStrict);
        EXPECT_EQ(outCheck.sOut, bStrict ? pcOneError : "");
    }
}

// For the keys that can switch a test off, blank means an empty value or exactly one space. Two
// spaces or a carriage return are not blank: the test is switched on, and since the number reader
// finds only white space, the stored number stays as it was.
TEST_F(UnitConfig, ReaderTellsBlankValuesFromOthers)
{
    RunReaderCases({
        {"L_hp number",
         {"L_hp[base pairs]=3"},
         [](const Outcome&) {
             // An L_hp line sets two pointers, one for the number and one for the switch. Both
             // have to be set for the line to count as complete.
             EXPECT_EQ(puiStem, &uiStem);
             EXPECT_EQ(pbHairpin, &bHairpin);
             EXPECT_TRUE(bHairpin);
             EXPECT_EQ(uiStem, 3u);
         }},
        {"L_hp empty",
         {"L_hp[base pairs]=3", "L_hp[base pairs]="},
         [](const Outcome&) {
             // Switching off does not clear the number: uiStem still holds 3. Code that uses
             // uiStem has to look at bHairpin first.
             EXPECT_FALSE(bHairpin);
             EXPECT_EQ(uiStem, 3u);
         }},
        {"L_hp one space",
         {"L_hp[base pairs]=3", "L_hp[base pairs]= "},
         [](const Outcome&) { EXPECT_FALSE(bHairpin); }},
        {"L_hp two spaces",
         {"L_hp[base pairs]=3", "L_hp[base pairs]=  "},
         [](const Outcome&) {
             // Two spaces after an earlier 3 switch the test on again with the old 3.
             EXPECT_TRUE(bHairpin);
             EXPECT_EQ(uiStem, 3u);
         }},
        {"L_hp carriage return",
         {"L_hp[base pairs]=\r"},
         [](const Outcome&) {
             // With nothing read before, the carriage return switches the test on with a stem of
             // 0, a value the validation refuses. This is why the file reading takes one carriage
             // return off each line before it gets here.
             EXPECT_TRUE(bHairpin);
             EXPECT_EQ(uiStem, 0u);
         }},
        {"L_sc empty",
         {"L_sc[bases]="},
         [](const Outcome&) {
             EXPECT_EQ(pbSelfCompl, &bSelfCompl);
             EXPECT_FALSE(bSelfCompl);
         }},
        {"L_sc number",
         {"L_sc[bases]=4"},
         [](const Outcome&) {
             EXPECT_TRUE(bSelfCompl);
             EXPECT_EQ(uiSelfCompl, 4u);
         }},
        {"L_sl one space",
         {"L_sl[bases]=5", "L_sl[bases]= "},
         [](const Outcome&) {
             EXPECT_EQ(puiSlidingLength, &uiSlidingLength);
             EXPECT_EQ(pbSliding, &bSliding);
             EXPECT_FALSE(bSliding);
         }},
        {"L_sl number",
         {"L_sl[bases]=5"},
         [](const Outcome&) {
             EXPECT_TRUE(bSliding);
             EXPECT_EQ(uiSlidingLength, 5u);
         }},
        {"GC_min blank is 0",
         {"GC_min[bases]=11", "GC_min[bases]= "},
         [](const Outcome&) {
             // A blank GC_min stores 0, unlike a blank L_s, which leaves the earlier number. No
             // lower limit is the same as a minimum of 0, so no separate switch is needed.
             EXPECT_EQ(puiGCmin, &uiGCmin);
             EXPECT_EQ(uiGCmin, 0u);
         }},
        {"GC_max blank means L_s",
         {"L_s[bases]=24", "GC_max[bases]="},
         [](const Outcome&) {
             // A blank GC_max makes the pointer refer to uiLength itself instead of storing a
             // number. The limit thereby follows L_s, even if its line comes later; code has to
             // read the limit through puiGCmax until the validation has filled uiGCmax.
             EXPECT_EQ(puiGCmax, &uiLength);
             EXPECT_EQ(*puiGCmax, 24u);
         }},
        {"GC_max one space", {"GC_max[bases]= "}, [](const Outcome&) { EXPECT_EQ(puiGCmax, &uiLength); }},
        {"GC_max number",
         {"GC_max[bases]=", "GC_max[bases]=13"},
         [](const Outcome&) {
             // A number turns the pointer back to uiGCmax, so the earlier blank line leaves no
             // trace.
             EXPECT_EQ(puiGCmax, &uiGCmax);
             EXPECT_EQ(uiGCmax, 13u);
         }},
        {"GC_max two spaces", {"GC_max[bases]=  "}, [](const Outcome&) { EXPECT_EQ(puiGCmax, &uiGCmax); }},
        {"L_c blank keeps 1",
         {"L_c[bases]="},
         [](const Outcome&) {
             // uiCriton is 1 after a reset, and a blank L_c line leaves it there while still
             // counting as present.
             EXPECT_EQ(puiCriton, &uiCriton);
             EXPECT_EQ(uiCriton, 1u);
         }},
        {"Seed number",
         {"Seed=42"},
         [](const Outcome&) {
             // The switch is separate from the number, because 0 is a valid seed and could not
             // also stand for "no seed given".
             EXPECT_TRUE(bSeedGiven);
             EXPECT_EQ(uiSeed, 42u);
         }},
        {"Seed largest",
         {"Seed=4294967295"},
         [](const Outcome&) {
             EXPECT_TRUE(bSeedGiven);
             EXPECT_EQ(uiSeed, 4294967295u);
         }},
        {"Seed blank", {"Seed="}, [](const Outcome&) { EXPECT_FALSE(bSeedGiven); }},
        {"Seed one space", {"Seed= "}, [](const Outcome&) { EXPECT_FALSE(bSeedGiven); }},
        {"Seed blank later", {"Seed=42", "Seed="}, [](const Outcome&) { EXPECT_FALSE(bSeedGiven); }},
        {"Included blank",
         {"Included="},
         [](const Outcome& o) {
             // A blank value sets the pointer and thus counts as an answer: no file is wanted. The
             // message is printed by the reader at once, so its place in the output follows the
             // order of the lines.
             EXPECT_EQ(pbPredefinedUsed, &bPredefinedUsed);
             EXPECT_FALSE(bPredefinedUsed);
             EXPECT_EQ(o.sOut, "\nCreate sequences without predefined sequences.\n");
         }},
        {"Neighboring blank",
         {"Neighboring= "},
         [](const Outcome& o) {
             EXPECT_EQ(pbNeighboringsequences, &bNeighboringsequences);
             EXPECT_FALSE(bNeighboringsequences);
             EXPECT_EQ(o.sOut, "Create sequences without neighboringsequences.\n");
         }},
    });
}

TEST_F(UnitConfig, ReaderDemandsExactlyYForTheFlags)
{
    // The comparison is with the single letter y, without trimming or folding case. "y" followed
    // by a carriage return is off, so a file with such line ends depends on the carriage return
    // being removed first.
    const std::pair<std::string, bool> aValues[] = {
        {"y", true},   {"n", false},   {"Y", false},  {"yes", false},
        {" y", false}, {"y\r", false}, {"y ", false}, {"", false},
    };
    for (const auto& [sValue, bOn] : aValues) {
        ResetAllModules();
        // The first GC_ends line gives the second something to override, so the result has to come
        // from the later line.
        ReadLines({"GC_ends=n", "GC_ends=" + sValue, "deltaG=" + sValue});
        EXPECT_EQ(pbFraying, &bFraying);
        EXPECT_EQ(pbPostProcess, &bPostProcess);
        EXPECT_EQ(bFraying, bOn) << "\"" << sValue << "\"";
        EXPECT_EQ(bPostProcess, bOn) << "\"" << sValue << "\"";
    }
}

// Checks how a strand is cut into critons: uiQuantCriton is L_s divided by L_c, rounded up, and
// uiShortEndNumber is the length of the last piece. With 24 and 5 there are four pieces of 5 and
// one of 4, hence 5 and 4; with 24 and 4 the pieces come out even, so the last one has the full 4
// and bSameLength is true.
TEST_F(UnitConfig, CritonLineDerivesTheCountsFromTheLengthReadSoFar)
{
    struct Case {
        std::vector<std::string> vsLines;
        uint32_t uiQuant, uiShortEnd;
        bool bSame;
        int32_t iMin, iMax;
    };
    // The range holds the codes of one criton: two bits per letter behind a leading 1, so it runs
    // from 4^L_c to 2 * 4^L_c - 1. L_c 5 gives 1024 to 2047, L_c 1 gives 4 to 7. The values 16384
    // and 32767 are those of the reset, which stay when L_c lies outside 1 to 14; for L_c 0 the
    // counts stay 0 as well, which avoids a division by zero.
    const Case aCases[] = {
        {{"L_s[bases]=24", "L_c[bases]=5"}, 5, 4, false, 1024, 2047},
        {{"L_s[bases]=24", "L_c[bases]=4"}, 6, 4, true, 256, 511},
        {{"L_s[bases]=24", "L_c[bases]=1"}, 24, 1, true, 4, 7},
        {{"L_s[bases]=20", "L_c[bases]=14"}, 2, 6, false, 268435456, 536870911},
        {{"L_s[bases]=24", "L_c[bases]=15"}, 2, 9, false, 16384, 32767}, // range kept outside 1..14
        {{"L_s[bases]=24", "L_c[bases]=0"}, 0, 0, false, 16384, 32767},  // nothing derived
    };
    for (const Case& c : aCases) {
        ResetAllModules();
        ReadLines(c.vsLines);
        // The second line of each case is the L_c line, which names the case well enough.
        SCOPED_TRACE(c.vsLines[1]);
        EXPECT_EQ(uiQuantCriton, c.uiQuant);
        EXPECT_EQ(uiShortEndNumber, c.uiShortEnd);
        EXPECT_EQ(bSameLength, c.bSame);
        EXPECT_EQ(li_min, c.iMin);
        EXPECT_EQ(li_max, c.iMax);
    }
}

// The L_c line can only use the length known at that moment. FinishConfigFile repeats the
// derivation once all lines are read, which makes the order of the lines irrelevant; it has to run
// before anything uses the criton values.
TEST_F(UnitConfig, FinishDerivesFromTheFinalLengthsWhateverTheLineOrder)
{
    // L_s is still 0 when L_c is read here, so the counts expected below can only come from the
    // finishing step.
    ReadLines({"L_c[bases]=5", "L_s[bases]=24"});
    FinishConfigFile();
    EXPECT_EQ(uiQuantCriton, 5u);
    EXPECT_EQ(uiShortEndNumber, 4u);
    EXPECT_FALSE(bSameLength);
    EXPECT_EQ(li_min, 1024);
    EXPECT_EQ(li_max, 2047);

    ResetAllModules();
    // Twelve bases would give three critons of 4. The expected 6 shows that the last L_s line
    // counts, not the one that was current first.
    ReadLines({"L_c[bases]=4", "L_s[bases]=12", "L_s[bases]=24"});
    FinishConfigFile();
    EXPECT_EQ(uiQuantCriton, 6u);
    EXPECT_EQ(uiShortEndNumber, 4u);
    EXPECT_TRUE(bSameLength);

    ResetAllModules(); // no L_c line, or L_c 0: nothing to derive
    ReadLines({"L_s[bases]=24"});
    FinishConfigFile();
    EXPECT_EQ(uiQuantCriton, 0u);
    EXPECT_EQ(li_min, 16384);
    ResetAllModules();
    ReadLines({"L_s[bases]=24", "L_c[bases]=0"});
    FinishConfigFile();
    EXPECT_EQ(uiQuantCriton, 0u);
}

// L_ni counts only after a Neighboring line whose file was found.
TEST_F(UnitConfig, NeighbourInteractionOnlyAfterANeighbouringFile)
{
    // The reader looks for these files while it handles the line, so they have to exist before any
    // case runs.
    WriteTextFile("nb.txt", "ACGTACGTAC\n");
    WriteTextFile("inc", "ACGTACG\n");
    const std::string sPrompt =
        "File with startsequences given, but no maximum hairpin-size given.\nPlease enter a number\n";
    RunReaderCases({
        {"no Neighboring line", {"L_ni[base pairs]=7"}, [](const Outcome&) { EXPECT_EQ(uiHairpinStartsequences, 0u); }},
        {"blank Neighboring",
         {"Neighboring=", "L_ni[base pairs]=7", "L_ni[base pairs]="},
         [](const Outcome& o) {
             // Even the blank L_ni line does not ask for a number here, since no neighbouring file
             // is in use: the output holds the Neighboring message alone.
             EXPECT_EQ(uiHairpinStartsequences, 0u);
             EXPECT_EQ(o.sOut, "Create sequences without neighboringsequences.\n");
         }},
        {"L_ni before the file",
         {"L_c[bases]=5", "L_ni[base pairs]=7", "Neighboring=nb.txt"},
         [](const Outcome&) {
             // The file is found, but only after the L_ni line. The reader does not remember the 7
             // for later, so these two keys depend on their order, unlike L_s and L_c.
             EXPECT_EQ(uiHairpinStartsequences, 0u);
             EXPECT_TRUE(bNeighboringsequences);
         }},
        {"file found",
         {"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]=7"},
         [](const Outcome& o) {
             // The untouched "9" on standard input proves that a given number is taken without
             // asking.
             EXPECT_EQ(uiHairpinStartsequences, 7u);
             EXPECT_EQ(o.sRestIn, "9\n");
         },
         "9\n"},
        {"blank asks",
         {"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]="},
         [sPrompt](const Outcome& o) {
             // The answer is read as formatted input: the blanks and the empty line before the 9
             // are skipped. An answer that is no number gives 0, as the next case shows.
             EXPECT_EQ(uiHairpinStartsequences, 9u);
             // Only the end of the output is compared, because reading the neighbouring file may
             // print text of its own before the prompt. The size is checked first, as the
             // subtraction would wrap around for a shorter output.
             EXPECT_TRUE(o.sOut.size() >= sPrompt.size() &&
                         o.sOut.compare(o.sOut.size() - sPrompt.size(), sPrompt.size(), sPrompt) == 0)
                 << o.sOut;
         },
         " \n  9\nrest"},
        {"blank asks, no number",
         {"L_c[bases]=5", "Neighboring=nb.txt", "L_ni[base pairs]= "},
         [](const Outcome&) { EXPECT_EQ(uiHairpinStartsequences, 0u); },
         "x\n"},
        {"file name is the first word",
         {"L_c[bases]=5", "Included= inc file.txt"},
         [](const Outcome&) {
             // The value is cut at white space: the blank in front is skipped and "file.txt" is
             // dropped. A file name with a blank in it therefore cannot be given in the
             // configuration.
             EXPECT_EQ(FileName, "inc");
             EXPECT_TRUE(bPredefinedUsed);
         }},
    });
}

// ---------------------------------------------------------- default file

TEST_F(UnitConfig, BuildConfigWritesTheDefaultFileAndReadingItGivesTheDefaults)
{
    // An old file longer than the default text. If BuildConfig did not empty it first, leftover x
    // characters would follow the new text and the comparison below would fail.
    WriteTextFile("config.txt", std::string(5000, 'x'));
    const Outcome outBuild = RunCaptured([] { BuildConfig(); });
    EXPECT_EQ(outBuild.sOut, "");
    const std::string sText = ReadTextFile("config.txt");
    EXPECT_EQ(sText, Joined(DefaultConfigLines()));
    EXPECT_EQ(SplitLines(sText).size(), 33u);
    ASSERT_FALSE(sText.empty());
    // The missing newline at the end also makes the reading below prove that an unfinished last
    // line, here an ordinary one of the default file, is not lost.
    EXPECT_NE(sText.back(), '\n');

    // The arguments are writable arrays because argv has the type char**, and string literals do
    // not convert to char*. As in main, the list ends with a null pointer.
    char acProgram[] = "varno", acFile[] = "config.txt";
    char* apcArgs[] = {acProgram, acFile, nullptr};
    const Outcome outRead = RunCaptured([&] { CheckParameters(2, apcArgs); });
    // These two messages come from the blank Included and Neighboring lines; no other default line
    // prints anything.
    EXPECT_EQ(outRead.sOut,
              "\nCreate sequences without predefined sequences.\nCreate sequences without neighboringsequences.\n");
    EXPECT_EQ(outRead.sErr, "");
    EXPECT_EQ(uiLength, 24u);
    EXPECT_EQ(uiCriton, 5u);
    EXPECT_TRUE(bHairpin);
    EXPECT_EQ(uiStem, 3u);
    EXPECT_TRUE(bSelfCompl);
    EXPECT_EQ(uiSelfCompl, 4u);
    EXPECT_EQ(uiGCmin, 11u);
    EXPECT_EQ(uiGCmax, 13u);
    EXPECT_EQ(puiGCmax, &uiGCmax);
    EXPECT_TRUE(bSliding);
    EXPECT_EQ(uiSlidingLength, 5u);
    EXPECT_FALSE(bFraying);
    EXPECT_EQ(uiSeqMax, 1250u);
    EXPECT_EQ(uiSetMax, 2u);
    EXPECT_EQ(uiMaxAttempt, 50u);
    EXPECT_EQ(uiTerminationFactor, 1u);
    EXPECT_FALSE(bPredefinedUsed);
    EXPECT_FALSE(bNeighboringsequences);
    EXPECT_EQ(uiHairpinStartsequences, 0u);
    EXPECT_FALSE(bPostProcess);
    EXPECT_FALSE(bSeedGiven);
    // 24 bases in critons of 5 make four full ones and a rest of 4. The values are right without a
    // call of FinishConfigFile in this test, after CheckParameters alone.
    EXPECT_EQ(uiQuantCriton, 5u);
    EXPECT_EQ(uiShortEndNumber, 4u);
    EXPECT_FALSE(bSameLength);
    EXPECT_EQ(li_min, 1024);
    EXPECT_EQ(li_max, 2047);

    // The defaults have to pass their own validation without any message, so a changed default
    // that breaks a rule shows up here.
    const Outcome outCheck = RunCaptured([] { CheckValidConfigFile(); });
    EXPECT_FALSE(outCheck.bExited);
    EXPECT_EQ(outCheck.sOut + outCheck.sErr, "");
    // Counting G and C is needed, since 11 to 13 excludes some strands of 24 bases. bSelfCompl
    // stays on because two stems of 3 make 6, which is more than L_sc 4.
    EXPECT_TRUE(bGCCount);
    EXPECT_TRUE(bSelfCompl);
}

TEST_F(UnitConfig, BuildConfigReportsAFileItCannotWrite)
{
    // A directory of that name makes opening the file for writing fail, even for a user whom file
    // permissions would not stop.
    ASSERT_EQ(mkdir("config.txt", 0755), 0);
    const Outcome outcome = RunCaptured([] { BuildConfig(); });
    EXPECT_EQ(outcome.sOut, "Could not write <<config.txt>> file");
    EXPECT_FALSE(outcome.bExited);
}

// ---------------------------------------------------------- command line

TEST_F(UnitConfig, CommandLineWithANamedFile)
{
    char acProgram[] = "varno", acMissing[] = "missing.cfg", acWindows[] = "windows.cfg";
    char* apcMissing[] = {acProgram, acMissing, nullptr};
    Outcome outcome = RunCaptured([&] { CheckParameters(2, apcMissing); });
    // A missing file does not end the run here; the message goes to standard output and all
    // pointers stay null. It is the later validation that turns the missing lines into errors.
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "missing.cfg not found!\n");
    EXPECT_EQ(outcome.sErr, "");
    EXPECT_EQ(puiLength, nullptr);

    // Each line loses one carriage return (a second one stays); the last
    // line needs no newline.
    WriteTextFile("windows.cfg", "L_s[bases]=24\r\nGC_ends=y\r\nL_hp[base pairs]=\r\r\nL_sc[bases]=\r\ndeltaG=y");
    char* apcWindows[] = {acProgram, acWindows, nullptr};
    outcome = RunCaptured([&] { CheckParameters(2, apcWindows); });
    // The file has no Included and no Neighboring line, so neither of their messages appears.
    EXPECT_EQ(outcome.sOut, "");
    EXPECT_EQ(uiLength, 24u);
    EXPECT_TRUE(bFraying);
    // Of the two carriage returns after "L_hp[base pairs]=" one is left. It is not blank, so the
    // hairpin test is on with a stem of 0, whereas L_sc with a single one becomes empty and is
    // off.
    EXPECT_TRUE(bHairpin);
    EXPECT_EQ(uiStem, 0u);
    EXPECT_FALSE(bSelfCompl);
    EXPECT_TRUE(bPostProcess);
}

// Where each key came from, as the options and the file give it: an option
// wins over the file's line, a key the file lacks is none, --seed counts as
// an option, and without a file the default configuration is read.
TEST_F(UnitConfig, SettingSourcesOfOptionsFileAndDefaults)
{
    WriteTextFile("two.cfg", "L_s[bases]=16\nL_c[bases]=5\nSeqMax=96\n");
    // Runs ParseOptions on the arguments and returns what it leaves over for CheckParameters, with
    // the program name in front. The result is copied into strings because the returned pointers
    // refer to vsArgs, which ends with this function.
    const auto Parsed = [](std::vector<std::string> vsArgs) {
        // The program name is inserted before the pointers are taken, as the insertion moves the
        // strings and would leave earlier pointers dangling.
        vsArgs.insert(vsArgs.begin(), "varno");
        std::vector<char*> vpcArgs;
        for (std::string& sArg : vsArgs) vpcArgs.push_back(sArg.data());
        std::vector<char*> vpcRest;
        std::vector<std::string> vsRest;
        const Outcome parsed = RunCaptured([&] { vpcRest = ParseOptions(int(vpcArgs.size()), vpcArgs.data()); });
        EXPECT_FALSE(parsed.bExited) << parsed.sErr;
        for (char* pcArg : vpcRest) vsRest.push_back(pcArg);
        return vsRest;
    };
    // Takes its own copy of the strings, so that the writable pointers handed to CheckParameters
    // stay valid for the whole call.
    const auto Read = [](std::vector<std::string> vsRest) {
        std::vector<char*> vpcRest;
        for (std::string& sArg : vsRest) vpcRest.push_back(sArg.data());
        return RunCaptured([&] { CheckParameters(int(vpcRest.size()), vpcRest.data()); });
    };
    // The options are parsed before the file is read, yet they have to win: the file's L_c 5 must
    // not overwrite the 6.
    Outcome outcome = Read(Parsed({"--criton", "6", "--seed", "3", "--gc", "50-60%", "two.cfg"}));
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(SettingSourceOf("L_c[bases]"), eSourceOption);
    EXPECT_EQ(uiCriton, 6u);
    EXPECT_EQ(SettingSourceOf("L_s[bases]"), eSourceFile);
    EXPECT_EQ(SettingSourceOf("SeqMax"), eSourceFile);
    // A key that neither the options nor the named file give has no source. The defaults do not
    // fill gaps in a named file; they are read only when no file is named.
    EXPECT_EQ(SettingSourceOf("SetMax"), eSourceNone);
    EXPECT_EQ(SettingSourceOf("Seed"), eSourceOption);
    EXPECT_EQ(SettingSourceOf("L_x"), eSourceNone);
    // The percentages refer to the final length, which here comes from the file: 50% of 16 is 8,
    // and 60% is 9.6, of which 9 is the largest whole number of bases that fits. They can
    // therefore only be worked out after the file is read.
    EXPECT_EQ(uiGCmin, 8u);
    EXPECT_EQ(uiGCmax, 9u);
    EXPECT_NE(SettingSourcesLogText().find("L_s[bases]=16 (file two.cfg)\n"), std::string::npos)
        << SettingSourcesLogText();

    ResetAllModules();
    outcome = Read(Parsed({"--count", "7"}));
    // The default configuration is read without going through a file: config.txt is neither
    // mentioned nor left behind in the directory.
    EXPECT_EQ(outcome.sOut.find("config.txt"), std::string::npos) << outcome.sOut;
    EXPECT_FALSE(std::filesystem::exists("config.txt"));
    EXPECT_EQ(SettingSourceOf("SeqMax"), eSourceOption);
    EXPECT_EQ(SettingSourceOf("L_c[bases]"), eSourceDefault);
    EXPECT_EQ(uiLength, 24u);

    // Without a setting option nothing is logged and the file's keys are the file's.
    ResetAllModules();
    Read(Parsed({"two.cfg"}));
    EXPECT_EQ(SettingSourceOf("L_c[bases]"), eSourceFile);
    EXPECT_EQ(SettingSourcesLogText(), "");
}

// Two file names are refused before either is opened. a.cfg exists, so the null pointer at the end
// shows that it was not read by then. The status 2 keeps this case apart from the 5 of the
// validation.
TEST_F(UnitConfig, CommandLineWithTwoArgumentsEndsTheRun)
{
    WriteTextFile("a.cfg", "L_s[bases]=24\n");
    char acProgram[] = "varno", acA[] = "a.cfg", acB[] = "b.cfg";
    char* apcArgs[] = {acProgram, acA, acB, nullptr};
    const Outcome outcome = RunCaptured([&] { CheckParameters(3, apcArgs); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 2);
    EXPECT_EQ(outcome.sErr, "To many arguments! Exit programm.\n");
    EXPECT_EQ(outcome.sOut, "");
    EXPECT_EQ(puiLength, nullptr);
}

// ------------------------------------------------------------ validation

std::string ErrorsFound(int iCount)
{
    // Used for two errors or more; for a single one the program prints the text in pcOneError.
    return "Found " + std::to_string(iCount) + " errors in your config-file. Press any key to exit program.\n";
}

// A notice, not an error: it goes to standard output and is not counted. Where errors follow, it
// stands before their count, which is why the cases join the two texts in that order.
const char* const pcDisabling =
    "Disabling check for self-complementarity (allowed stem-size is smaller or equal to self-complementary-size)\n";

struct RuleCase {
    std::vector<std::string> vsChanges; // applied to the default file
    std::string sErr;                   // standard error, whole
    std::string sOut;                   // standard output, whole
    int iStatus;                        // -1: the run goes on
    // Does nothing unless a case sets it, so RunRuleCases can call it without a test for an empty
    // function.
    std::function<void()> fnCheck = [] {};
};

// Takes each case through the steps of a real run: read the changed defaults, finish, validate.
// The texts are compared whole, so a rule that reports too much fails as surely as one that stays
// silent.
void RunRuleCases(const std::vector<RuleCase>& vCases)
{
    for (const RuleCase& c : vCases) {
        std::string sWhat;
        for (const std::string& s : c.vsChanges) sWhat += "[" + s + "] ";
        SCOPED_TRACE(sWhat.empty() ? "defaults" : sWhat);
        ResetAllModules();
        // A change "key=value" replaces the default line and "-key" removes it. The output of the
        // reading is dropped here, so the expected texts hold only what the validation prints.
        ReadLines(ConfigWith(c.vsChanges));
        FinishConfigFile();
        // The "x" is the key the validation waits for when it has found errors.
        const Outcome outcome = RunCaptured([] { CheckValidConfigFile(); }, "x");
        EXPECT_EQ(outcome.sErr, c.sErr);
        EXPECT_EQ(outcome.sOut, c.sOut);
        EXPECT_EQ(outcome.bExited, c.iStatus != -1);
        EXPECT_EQ(outcome.iStatus, c.iStatus);
        // Also called after a case that ended with errors, because the captured run leaves the
        // globals in place for inspection.
        c.fnCheck();
    }
}

TEST_F(UnitConfig, ValidationOfTheLengths)
{
    // The rows that change L_s change other keys too, so that only the rule under test is broken.
    // For L_s 4 the GC limits, L_sl, L_hp and L_sc are all lowered, as their defaults would add
    // errors of their own. L_s 14 with L_c 14 is the upper limit of both length rules at once.
    RunRuleCases({
        {{},
         "",
         "",
         -1,
         [] {
             EXPECT_TRUE(bGCCount);
             EXPECT_TRUE(bSelfCompl);
             EXPECT_EQ(uiSelfCompl, 4u);
         }},
        // A missing L_s is reported once: the rules that compare with it
        // are skipped.
        {{"-L_s[bases]"}, "No sequence-length given!\n", pcOneError, 5},
        {{"-L_s[bases]", "GC_max[bases]=", "GC_ends=y"}, "No sequence-length given!\n", pcOneError, 5},
        {{"-L_c[bases]"}, "No criton-size given!\n", pcOneError, 5},
        {{"L_c[bases]=0"}, "Criton-size must be between 1 and 14!\n", pcOneError, 5},
        {{"L_s[bases]=12", "L_c[bases]=15", "GC_min[bases]=5", "GC_max[bases]=7"},
         "Criton-size must be between 1 and 14!\nCriton-size must be smaller or equal sequence-length!\n",
         ErrorsFound(2),
         5},
        {{"L_s[bases]=14", "L_c[bases]=14", "GC_min[bases]=5", "GC_max[bases]=7"}, "", "", -1},
        {{"L_s[bases]=4", "L_c[bases]=5", "GC_min[bases]=0", "GC_max[bases]=4", "L_sl[bases]=3", "L_hp[base pairs]=2",
          "L_sc[bases]=2"},
         "Criton-size must be smaller or equal sequence-length!\n",
         pcOneError,
         5},
    });
}

TEST_F(UnitConfig, ValidationOfSelfComplementarityAndHairpins)
{
    // The self-complementarity test is switched off when twice L_hp is not larger than L_sc: the
    // hairpin test then covers it. With L_hp 3, L_sc 4 stays on (6 is more than 4) and L_sc 6 goes
    // off; with L_hp 4, L_sc 6 stays on (8 is more than 6). L_sc may run from 2 to L_s, and L_hp
    // from 1 to 12, half of the 24 bases.
    RunRuleCases({
        {{"-L_sc[bases]"}, "Line with \"L_sc[bases]=\" is missing in the config-file!\n", pcOneError, 5},
        {{"L_sc[bases]=1"}, "Check L_sc[bases]!\n", pcOneError, 5},
        {{"L_sc[bases]=0"}, "Check L_sc[bases]!\n", pcOneError, 5},
        // The too large value still switches the test off against L_hp 3.
        {{"L_sc[bases]=25"}, "Check L_sc[bases]!\n", std::string(pcDisabling) + pcOneError, 5},
        {{"L_sc[bases]=2"}, "", "", -1, [] { EXPECT_TRUE(bSelfCompl); }},
        {{"L_sc[bases]=24"}, "", pcDisabling, -1, [] { EXPECT_FALSE(bSelfCompl); }},
        {{"L_sc[bases]="}, "", "", -1, [] { EXPECT_FALSE(bSelfCompl); }},
        {{"L_sc[bases]=7"},
         "L_sc[bases] must be a even number. Changing value to 6\n",
         pcDisabling,
         -1,
         [] {
             // The odd value is lowered before it is compared with L_hp: 7 becomes 6, and two
             // stems of 3 are not more than 6, so the test goes off.
             EXPECT_EQ(uiSelfCompl, 6u);
             EXPECT_FALSE(bSelfCompl);
         }},
        {{"L_sc[bases]=5"},
         "L_sc[bases] must be a even number. Changing value to 4\n",
         "",
         -1,
         [] {
             // 5 becomes 4, which is less than two stems of 3, so the test stays on.
             EXPECT_EQ(uiSelfCompl, 4u);
             EXPECT_TRUE(bSelfCompl);
         }},
        {{"L_sc[bases]=7", "L_hp[base pairs]=4"},
         "L_sc[bases] must be a even number. Changing value to 6\n",
         "",
         -1,
         [] { EXPECT_TRUE(bSelfCompl); }},
        // The correction of an odd value comes with the errors of other rules.
        {{"L_sc[bases]=7", "-SeqMax"},
         "L_sc[bases] must be a even number. Changing value to 6\n"
         "No maximum number of sequences are given in the config-file!\n",
         std::string(pcDisabling) + pcOneError,
         5},
        {{"-L_hp[base pairs]"},
         "Line with \"L_hp[base pairs]=\" is missing in the config-file!\n",
         pcOneError,
         5,
         [] { EXPECT_TRUE(bSelfCompl); }},
        {{"L_hp[base pairs]=13"},
         "Check value for L_hp[base pairs]!\n",
         pcOneError,
         5,
         [] { EXPECT_TRUE(bSelfCompl); }},
        {{"L_hp[base pairs]=0"}, "Check value for L_hp[base pairs]!\n", pcOneError, 5},
        {{"L_hp[base pairs]=  "}, "Check value for L_hp[base pairs]!\n", pcOneError, 5},
        {{"L_hp[base pairs]=12"}, "", "", -1, [] { EXPECT_TRUE(bSelfCompl); }},
        {{"L_hp[base pairs]=2"}, "", pcDisabling, -1, [] { EXPECT_FALSE(bSelfCompl); }},
        {{"L_hp[base pairs]="},
         "",
         "",
         -1,
         [] {
             // Without a hairpin test nothing else covers self-complementarity, so that test stays
             // on whatever number uiStem holds.
             EXPECT_TRUE(bSelfCompl);
             EXPECT_FALSE(bHairpin);
         }},
    });
}

TEST_F(UnitConfig, ValidationOfTheGCContentAndSliding)
{
    // The GC limits are checked against each other and against L_s. When both are 25, only the
    // comparison of GC_max with L_s reports; a GC_min of 25 with a blank GC_max is compared with
    // 24. L_sl has to lie between 1 and L_s - 1, thus 23 is the largest value here.
    RunRuleCases({
        {{"-GC_min[bases]"}, "Line with \"GC_min[bases]=\" is missing in the config-file!\n", pcOneError, 5},
        {{"-GC_max[bases]"}, "Line with \"GC_max[bases]=\" is missing in the config-file!\n", pcOneError, 5},
        {{"GC_min[bases]=14"}, "GC_min could not be bigger than GC_max!\n", pcOneError, 5},
        {{"GC_max[bases]=25"}, "GC_max could not be bigger than L_s[bases]\n", pcOneError, 5},
        {{"GC_min[bases]=25", "GC_max[bases]=25"}, "GC_max could not be bigger than L_s[bases]\n", pcOneError, 5},
        {{"GC_min[bases]=", "GC_max[bases]="},
         "",
         "",
         -1,
         [] {
             // The validation writes the length behind a blank GC_max into uiGCmax, so later code
             // can read that variable. Since 0 to 24 allows each strand of 24 bases, the counting
             // is switched off.
             EXPECT_EQ(uiGCmax, 24u);
             EXPECT_FALSE(bGCCount);
         }},
        {{"GC_min[bases]=0", "GC_max[bases]=24"}, "", "", -1, [] { EXPECT_FALSE(bGCCount); }},
        {{"GC_min[bases]=0", "GC_max[bases]=23"}, "", "", -1, [] { EXPECT_TRUE(bGCCount); }},
        {{"GC_max[bases]="},
         "",
         "",
         -1,
         [] {
             // The upper limit is open, but at least 11 are still demanded, so the counting stays
             // on.
             EXPECT_EQ(uiGCmax, 24u);
             EXPECT_TRUE(bGCCount);
         }},
        {{"GC_min[bases]=25", "GC_max[bases]="}, "GC_min could not be bigger than GC_max!\n", pcOneError, 5},
        {{"-L_sl[bases]"}, "Line with \"L_sl[bases]=\" is missing in the config-file!\n", pcOneError, 5},
        {{"L_sl[bases]=24"}, "Check L_sl[bases]\n", pcOneError, 5},
        {{"L_sl[bases]=0"}, "Check L_sl[bases]\n", pcOneError, 5},
        {{"L_sl[bases]=23"}, "", "", -1},
        {{"L_sl[bases]="}, "", "", -1, [] { EXPECT_FALSE(bSliding); }},
    });
}

TEST_F(UnitConfig, ValidationOfTheRemainingLines)
{
    // For the four limits only the presence of the line is checked, so 0 passes. GC_ends needs
    // room for a G or C at both ends, hence a GC_max of 2 or more; this is checked only when the
    // flag is y. With the GC_ends line missing, GC_max 1 adds no second error.
    RunRuleCases({
        {{"-SeqMax"}, "No maximum number of sequences are given in the config-file!\n", pcOneError, 5},
        {{"-SetMax"}, "No number of sets are given in the config-file!\n", pcOneError, 5},
        {{"-MaxAttempt"}, "No maximum number of attempts are given in the config-file!\n", pcOneError, 5},
        {{"-TerminationFactor"}, "No terminationfactor are given in the config-file!\n", pcOneError, 5},
        {{"SeqMax=0", "SetMax=0", "MaxAttempt=0", "TerminationFactor=0"}, "", "", -1},
        {{"-GC_ends", "GC_min[bases]=0", "GC_max[bases]=1"},
         "Line with \"GC_ends=\" is missing in the config-file!\n",
         pcOneError,
         5},
        {{"GC_ends=y", "GC_min[bases]=0", "GC_max[bases]=1"},
         "GCmax is smaller than 2! Set higher GC-Content or disable GC_ends!\n",
         pcOneError,
         5},
        {{"GC_ends=y", "GC_min[bases]=0", "GC_max[bases]=2"}, "", "", -1},
        {{"GC_ends=n", "GC_min[bases]=0", "GC_max[bases]=1"}, "", "", -1},
        {{"-Included"}, "Line with \"Included=\" is missing in the config-file!\n", pcOneError, 5},
        {{"-Neighboring"}, "Line with \"Neighboring=\" is missing in the config-file!\n", pcOneError, 5},
        {{"-deltaG"}, "Line with \"deltaG=\" is missing in the config-file!\n", pcOneError, 5},
        {{"-deltaG", "-SetMax"},
         "No number of sets are given in the config-file!\nLine with \"deltaG=\" is missing in the config-file!\n",
         ErrorsFound(2),
         5},
    });
}

// A refused value is its own error (counted while reading, so validation
// prints only the count); the rules on that value, and those that compare
// with a refused L_s, add nothing.
TEST_F(UnitConfig, ValidationAddsNothingToARefusedValue)
{
    // The changed values would break further rules if the stored 0 were checked: L_s 0 would also
    // be too small for L_c, GC_max and L_sl. One error for each refused line shows that these
    // comparisons are left out.
    RunRuleCases({
        {{"L_s[bases]=-1"}, "", pcOneError, 5},
        {{"L_s[bases]=99999999999"}, "", pcOneError, 5},
        {{"L_c[bases]=-1"}, "", pcOneError, 5},
        {{"L_hp[base pairs]=0.5"}, "", pcOneError, 5},
        {{"L_sc[bases]=2.5"}, "", pcOneError, 5},
        {{"GC_min[bases]=0.4", "GC_max[bases]=0.6"}, "", ErrorsFound(2), 5},
        {{"GC_max[bases]=-1", "GC_ends=y"}, "", pcOneError, 5},
        {{"L_sl[bases]=5%"}, "", pcOneError, 5},
        {{"L_s[bases]=24.5", "GC_max[bases]=", "GC_ends=y"}, "", pcOneError, 5},
    });
    // A later line with a whole number wins, and its value is checked again.
    ResetAllModules();
    // Two separate readings without a reset between them, so the second line finds the refused
    // value of the first.
    ReadLines(ConfigWith({"L_hp[base pairs]=0.5"}));
    ReadLines({"L_hp[base pairs]=13"});
    const Outcome outcome = RunCaptured([] { CheckValidConfigFile(); });
    EXPECT_EQ(outcome.sErr, "Check value for L_hp[base pairs]!\n");
    // The error of the refused line stays counted although a later line replaces the value: one
    // from the reading and one for 13, which is more than half of 24.
    EXPECT_EQ(outcome.sOut, ErrorsFound(2));
}

// A named file that does not exist leaves every line missing.
TEST_F(UnitConfig, MissingFileGivesTheFifteenMissingLineErrors)
{
    char acProgram[] = "varno", acMissing[] = "none.cfg";
    char* apcArgs[] = {acProgram, acMissing, nullptr};
    // Both calls share one capture, so the message about the file and the error count end up in
    // one text, in the order they were printed.
    const Outcome outcome = RunCaptured(
        [&] {
            CheckParameters(2, apcArgs);
            CheckValidConfigFile();
        },
        "\n");
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 5);
    EXPECT_EQ(outcome.sOut, "none.cfg not found!\n" + ErrorsFound(15));
    // The order of these lines is the order in which the validation goes through its rules, so
    // moving a rule changes this text.
    EXPECT_EQ(outcome.sErr, "No sequence-length given!\n"
                            "No criton-size given!\n"
                            "Line with \"L_sc[bases]=\" is missing in the config-file!\n"
                            "Line with \"L_hp[base pairs]=\" is missing in the config-file!\n"
                            "Line with \"GC_min[bases]=\" is missing in the config-file!\n"
                            "Line with \"GC_max[bases]=\" is missing in the config-file!\n"
                            "Line with \"L_sl[bases]=\" is missing in the config-file!\n"
                            "No maximum number of sequences are given in the config-file!\n"
                            "No number of sets are given in the config-file!\n"
                            "No maximum number of attempts are given in the config-file!\n"
                            "No terminationfactor are given in the config-file!\n"
                            "Line with \"GC_ends=\" is missing in the config-file!\n"
                            "Line with \"Included=\" is missing in the config-file!\n"
                            "Line with \"Neighboring=\" is missing in the config-file!\n"
                            "Line with \"deltaG=\" is missing in the config-file!\n");
}

// After errors exactly one character is read; the end of input also ends the wait.
TEST_F(UnitConfig, ValidationWaitsForOneKey)
{
    // The key is read as a raw character: a space or a newline is enough, and what follows it
    // stays unread. The empty input must end the wait as well, or a run without a terminal would
    // hang.
    const std::pair<std::string, std::string> aInputs[] = {{"ab", "b"}, {"\nrest", "rest"}, {" x", "x"}, {"", ""}};
    for (const auto& [sInput, sRest] : aInputs) {
        ResetAllModules();
        // Nothing has been read after the reset, so the missing lines guarantee the errors that
        // lead to the wait.
        const Outcome outcome = RunCaptured([] { CheckValidConfigFile(); }, sInput);
        EXPECT_TRUE(outcome.bExited);
        EXPECT_EQ(outcome.iStatus, 5);
        EXPECT_EQ(outcome.sRestIn, sRest) << "input \"" << sInput << "\"";
    }
}

} // namespace

namespace {

using varno_unit::ConfigWith;
using varno_unit::ReadConfigLines;
using varno_unit::RunCaptured;

// A strand length beyond what the checks and the dead ends can handle is a
// configuration error, not a run that never ends.
TEST(UnitConfigLimits, OverlongStrandIsAConfigurationError)
{
    struct Case {
        const char* pcLength;
        bool bError;
    };
    // A sign or a number beyond 32 bits is refused by the reader instead
    // (unit_config_test.cpp).
    for (const Case& c :
         {Case{"L_s[bases]=10000", false}, Case{"L_s[bases]=10001", true}, Case{"L_s[bases]=4294967295", true}}) {
        varno_unit::ResetAllModules();
        // The GC limits are blank, meaning 0 and L_s, so they fit whatever length is tried and
        // leave the length rule as the only one that can fail.
        const varno_unit::Outcome outcome = RunCaptured([&] {
            // L_sl 7: 4^7 windows leave room for a strand of 10000 bases.
            ReadConfigLines(ConfigWith({c.pcLength, "GC_min[bases]=", "GC_max[bases]=", "L_sl[bases]=7"}));
            CheckValidConfigFile();
        });
        EXPECT_EQ(outcome.bExited, c.bError) << c.pcLength << outcome.sErr;
        // Looks for the one message instead of comparing the whole text. Together with the exit it
        // shows that the run ended for this reason and not because of another rule.
        EXPECT_EQ(outcome.sErr.find("Sequence-length must not be bigger than 10000 bases!") != std::string::npos,
                  c.bError)
            << c.pcLength << outcome.sErr;
    }
    // These tests run without the fixture, so the last case is cleared by hand and leaves no
    // overlong strand for the tests that follow.
    varno_unit::ResetAllModules();
}

// A strand with more windows of L_sl bases than there are texts of that
// length cannot pass the sliding test: a configuration error.
TEST(UnitConfigLimits, SlidingThatNoStrandCanMeetIsAConfigurationError)
{
    struct Case {
        const char* pcLength;
        const char* pcSliding;
        bool bError;
    };
    // A strand has L_s - L_sl + 1 windows, and there are 4^L_sl different texts to fill them
    // without a repeat. L_s 259 with L_sl 4 has 256 windows for 256 texts and passes; 300 has 297
    // and fails. In the same way 17 with 2 gives 16 for 16, and 18 gives 17. A blank L_sl switches
    // the test off, so any length passes.
    for (const Case& c :
         {Case{"300", "4", true}, Case{"259", "4", false}, Case{"18", "2", true}, Case{"17", "2", false},
          Case{"5", "1", true}, Case{"300", "", false}, Case{"10000", "6", true}, Case{"10000", "7", false}}) {
        SCOPED_TRACE(std::string(c.pcLength) + "/" + c.pcSliding);
        varno_unit::ResetAllModules();
        // The GC limits and L_hp are blank and L_c is 1, so even the strand of 5 bases breaks no
        // other rule; the default L_hp 3 would need at least 6 bases.
        const varno_unit::Outcome outcome = RunCaptured([&] {
            ReadConfigLines(
                ConfigWith({std::string("L_s[bases]=") + c.pcLength, std::string("L_sl[bases]=") + c.pcSliding,
                            "GC_min[bases]=", "GC_max[bases]=", "L_hp[base pairs]=", "L_c[bases]=1"}));
            CheckValidConfigFile();
        });
        EXPECT_EQ(outcome.bExited, c.bError) << outcome.sErr;
        // The message goes on with numbers that depend on the case, so only its fixed beginning is
        // searched for.
        EXPECT_EQ(outcome.sErr.find("No strand can be made: a strand of ") != std::string::npos, c.bError)
            << outcome.sErr;
    }
    varno_unit::ResetAllModules();
}

} // namespace
