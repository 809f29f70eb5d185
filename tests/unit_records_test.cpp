// Records: the set files, appended record by record, with their failure
// path.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "test_support.h"

namespace {

using namespace varno_unit;

using UnitRecords = VarnoDirTest;

TEST_F(UnitRecords, WriteToFileAppendsEachRecordWithANewline)
{
    Name = "out/";
    ASSERT_EQ(mkdir("out", 0755), 0);
    // Text already in the file shows that a write appends instead of truncating.
    WriteTextFile("out/Set1.txt", "earlier\n");
    const Outcome outcome = RunCaptured([] {
        // This record brings its own newline and gets a second, hence the blank line before ACGT
        // in the expected text.
        WriteToFile("Set Number 1 - Wed Mar  3 14:05:09 2021\n", 1);
        WriteToFile("ACGT", 1);
        WriteToFile("", 1);
        // Set 10 before set 9, each with its own file: the whole number goes into the name, so
        // "ten" must not land in Set1.txt.
        WriteToFile("ten", 10);
        WriteToFile("nine", 9);
    });
    EXPECT_FALSE(outcome.bExited);
    EXPECT_EQ(outcome.sOut, "");
    EXPECT_EQ(ReadTextFile("out/Set1.txt"), "earlier\nSet Number 1 - Wed Mar  3 14:05:09 2021\n\nACGT\n\n");
    EXPECT_EQ(ReadTextFile("out/Set10.txt"), "ten\n");
    EXPECT_EQ(ReadTextFile("out/Set9.txt"), "nine\n");
}

const char* const pcSetFileError = "Error writing output-file\nExit programm with error 3.";

TEST_F(UnitRecords, UnwritableSetFileEndsTheRunWithStatus3)
{
    ASSERT_EQ(mkdir("out", 0755), 0);
    // /dev/full opens normally but refuses data with "no space left", so the failure comes after
    // the open.
    ASSERT_EQ(symlink("/dev/full", "out/Set2.txt"), 0);
    Name = "out/";
    Outcome outcome = RunCaptured([] { WriteToFile("ACGT", 2); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 3);
    EXPECT_EQ(outcome.sOut, pcSetFileError);

    // No such directory exists, so here the open itself fails.
    Name = "missing/";
    outcome = RunCaptured([] { WriteToFile("ACGT", 1); });
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(outcome.iStatus, 3);
    EXPECT_EQ(outcome.sOut, pcSetFileError);
}

// Each checked step of a write (open, write, flush, close) may fail; the
// records of earlier calls stay in the file.
TEST_F(UnitRecords, FailureAtEachStepOfASetFileWrite)
{
    for (int iStep = 1; iStep <= 4; ++iStep) {
        ResetAllModules();
        // Without this, "first" from the previous round could satisfy the last check.
        std::filesystem::remove_all("out");
        ASSERT_EQ(mkdir("out", 0755), 0);
        Name = "out/";
        const Outcome outcome = RunCaptured([iStep] {
            WriteToFile("first", 1);
            // Armed only after the first record is written, so the countdown starts at the second
            // call's own steps.
            iFileFaultCountdown = iStep;
            WriteToFile("second", 1);
        });
        SCOPED_TRACE("failing step " + std::to_string(iStep));
        EXPECT_TRUE(outcome.bExited);
        EXPECT_EQ(outcome.iStatus, 3);
        EXPECT_EQ(outcome.sOut, pcSetFileError);
        // Only the six characters of "first\n" are compared, as a late failure may leave some of
        // "second" behind them.
        EXPECT_EQ(ReadTextFile("out/Set1.txt").substr(0, 6), "first\n");
    }
}

} // namespace
