/*
 * Checks on one strand that Comp reverses and complements.
 */
#include "modChecks.h"
#include <gtest/gtest.h>
TEST(Smoke, Comp)
{
    // AATGC reversed is CGTAA, whose complement is GCATT.
    EXPECT_EQ(Comp("AATGC"), "GCATT");
}
