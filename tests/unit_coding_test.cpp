// The two letter codings: the letter and digit tables of the window code
// and of the criton order.
#include "literal_checks.h"
#include "modCoding.h"
#include "test_support.h"

namespace {

// Both codings per byte: the four letters and their digits, -1 for every
// other byte; the window code reads such a byte as T, CritonCode as A. A
// complement is 3 - x in the window code and x XOR 1 in the criton order.
TEST(UnitCoding, LetterAndDigitTablesOfBothCodings)
{
    for (int i = 0; i < 256; ++i) {
        const char c = char(i);
        const std::string sLetter(1, c);
        const bool bBase = c == 'A' || c == 'C' || c == 'G' || c == 'T';
        SCOPED_TRACE(i);
        EXPECT_EQ(WindowDigit(c) >= 0, bBase);
        EXPECT_EQ(CritonDigit(c) >= 0, bBase);
        EXPECT_EQ(WindowCodeOf(sLetter), bBase ? uint32_t(WindowDigit(c)) : 3u);
        EXPECT_EQ(CritonCode(sLetter), 4u | (bBase ? uint32_t(CritonDigit(c)) : 0u));
        if (!bBase) continue;
        EXPECT_EQ(acWindowLetter[WindowDigit(c)], c);
        EXPECT_EQ(acCritonLetter[CritonDigit(c)], c);
        const char cComplement = literal::Comp(sLetter)[0];
        EXPECT_EQ(acWindowLetter[3 - WindowDigit(c)], cComplement);
        EXPECT_EQ(acCritonLetter[CritonDigit(c) ^ 1], cComplement);
    }
    EXPECT_EQ(std::string(acWindowLetter, 4), "ACGT");
    EXPECT_EQ(std::string(acCritonLetter, 4), "ATGC");
}

} // namespace
