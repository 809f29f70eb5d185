// Letter codings: the two ways the program packs a base into two bits, each
// with one letter table and one digit table, and the longest criton length.
//
// Window code (the walk's bitmap, the improvement's window owners and
// classes, bench/walk_check.cpp): A 0, C 1, G 2, T 3, the first letter in
// the highest digit, so codes sort as their texts do; the complement of
// digit x is 3 - x.
//
// Criton order (criton codes, the strand checks' window codes, the probe):
// A 0, T 1, G 2, C 3, the first letter in the lowest digit; the complement
// of digit x is x XOR 1, and G and C are the digits 2 and 3.
//
// The digit tables give -1 for every byte that is no letter of the coding;
// each caller says what such a byte becomes. modCheck (the checker behind
// --check) keeps its own copy of the window coding and does not use this
// header. bench/walk_check.cpp is compiled on its own as C++17, so this
// header needs nothing but the standard library and C++17.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Longest criton length L_c the settings accept; a window or criton code of
// that many letters fits 32 bits. modConfig.cpp also states the limit in the
// text of its message and of the default configuration file.
inline constexpr uint32_t uiCritonMax = 14;

// The digit table of a letter table: the digit of each of the four
// letters, -1 for every other byte.
constexpr std::array<int8_t, 256> DigitTableOf(const char (&acLetter)[4])
{
    std::array<int8_t, 256> aiTable{};
    for (size_t i = 0; i < aiTable.size(); ++i) aiTable[i] = -1;
    for (int d = 0; d < 4; ++d) aiTable[static_cast<unsigned char>(acLetter[d])] = static_cast<int8_t>(d);
    return aiTable;
}

// ------------------------------------------------------------ window code

inline constexpr char acWindowLetter[4] = {'A', 'C', 'G', 'T'};
inline constexpr std::array<int8_t, 256> aiWindowDigit = DigitTableOf(acWindowLetter);

// Digit of a letter in the window code: A 0, C 1, G 2, T 3; -1 for any other byte.
inline int WindowDigit(char c)
{
    return aiWindowDigit[static_cast<unsigned char>(c)];
}

// Window code of a text of at most 16 letters, the first letter highest.
// A byte other than A, C, G, T counts as T (digit 3).
inline uint32_t WindowCodeOf(std::string_view svText)
{
    uint32_t uiCode = 0;
    for (char c : svText) uiCode = (uiCode << 2) | uint32_t(WindowDigit(c) & 3);
    return uiCode;
}

// Code of the reverse complement of a window code of uiLen letters.
inline uint32_t WindowRevComp(uint32_t uiCode, uint32_t uiLen)
{
    uint32_t uiRev = 0;
    for (uint32_t t = 0; t < uiLen; ++t) {
        uiRev = (uiRev << 2) | (3 - (uiCode & 3));
        uiCode >>= 2;
    }
    return uiRev;
}

// Text of the uiLen letters of a window code. Kept out of line: it builds
// a string, and inlined into the walk's test of an edge, which runs at
// every step, it would give that test a heavier entry.
[[gnu::noinline]] inline std::string WindowTextOf(uint32_t uiCode, uint32_t uiLen)
{
    std::string sText(uiLen, 'A');
    for (uint32_t t = uiLen; t-- > 0; uiCode >>= 2) sText[t] = acWindowLetter[uiCode & 3];
    return sText;
}

// ---------------------------------------------------------- criton order

inline constexpr char acCritonLetter[4] = {'A', 'T', 'G', 'C'};
inline constexpr std::array<int8_t, 256> aiCritonDigit = DigitTableOf(acCritonLetter);

// Digit of a letter in the criton order: A 0, T 1, G 2, C 3; -1 for any other byte.
inline int CritonDigit(char c)
{
    return aiCritonDigit[static_cast<unsigned char>(c)];
}
