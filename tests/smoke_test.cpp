#include <gtest/gtest.h>
#include "modChecks.h"
TEST(Smoke, Comp) { EXPECT_EQ(Comp("AATGC"), "GCATT"); }
