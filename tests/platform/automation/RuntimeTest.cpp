/*
 * Pins the conversion, rounding, integer and text functions by value and by error number: 5 for a
 * bad argument, 6 for overflow, 11 for division by zero and 13 for text that is no number. ErrorOf
 * turns a raised error into its number, so failures sit beside results as plain comparisons. Where
 * text is read or written in the user's format a ScopedLocale pins the locale first, as the
 * outcome depends on it.
 */
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace tavelo::platform::automation {
namespace {

using locale::ScopedLocale;
using test_support::ErrorOf;

TEST(Rounding, HalvesGoToTheEvenNeighbour) {
    const std::pair<double, double> whole[] = {{0.5, 0},  {1.5, 2},   {2.5, 2},      {3.5, 4},
                                               {-0.5, 0}, {-1.5, -2}, {-2.5, -2},    {2.4999, 2},
                                               {2.6, 3},  {-2.6, -3}, {1e300, 1e300}};
    for (auto [x, expected] : whole)
        EXPECT_EQ(Round(x), expected) << x;
    // 0.125 is exact in binary, so this is a true tie between 0.12 and 0.13 and the even digit
    // wins; 0.375 goes up to 0.38 for the same reason.
    EXPECT_EQ(Round(0.125, 2), 0.12);
    EXPECT_EQ(Round(0.375, 2), 0.38);
    EXPECT_EQ(Round(-0.125, 2), -0.12);
    EXPECT_EQ(ErrorOf([] { Round(1.0, -1); }), 5);
    EXPECT_EQ(CInt(2.5), 2);
    EXPECT_EQ(CInt(3.5), 4);
    EXPECT_EQ(CLng(-2.5), -2);
    // Rounding comes before the range check: .4 past the largest Long still fits.
    EXPECT_EQ(CLng(2147483647.4), 2147483647);
}

TEST(Rounding, IntAndFix) {
    EXPECT_EQ(Int(-1.5), -2);
    EXPECT_EQ(Int(1.5), 1);
    EXPECT_EQ(Fix(-1.5), -1);
    EXPECT_EQ(Fix(1.5), 1);
}

TEST(IntegerArithmetic, TruncatesAndRaises) {
    EXPECT_EQ(IntDiv(7, 2), 3);
    EXPECT_EQ(IntDiv(-7, 2), -3);
    // The remainder takes the sign of the dividend: -7 = 2 * -3 - 1.
    EXPECT_EQ(Mod(-7, 2), -1);
    EXPECT_EQ(Mod(7, -2), 1);
    // In C++ this % overflows, since the quotient 2147483648 does not fit 32 bits; Mod has to give
    // 0 while IntDiv raises 6.
    EXPECT_EQ(Mod(std::numeric_limits<std::int32_t>::min(), -1), 0);
    EXPECT_EQ(IntDiv(7.5, 2.0), 4); // operands rounded first: 8 \ 2
    EXPECT_EQ(Mod(6.5, 4.0), 2);    // 6 Mod 4
    EXPECT_EQ(ErrorOf([] { IntDiv(1, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { Mod(1, 0); }), 11);
    EXPECT_EQ(ErrorOf([] { IntDiv(1.0, 0.4); }), 11); // 0.4 rounds to 0
    EXPECT_EQ(ErrorOf([] { IntDiv(std::numeric_limits<std::int32_t>::min(), -1); }), 6);
    EXPECT_EQ(ErrorOf([] { IntDiv(3e9, 1.0); }), 6);
}

TEST(Val, ReadsTheLeadingNumber) {
    // Reading stops at the first character that cannot extend the number, and no digits at all
    // gives 0. &HFFFF comes back as a signed 16-bit value, -1.
    const std::pair<const char*, double> cases[] = {
        {"5_", 5},  {"_5", 0},    {"-1", -1},        {"03", 3},      {"12abc", 12},  {"", 0},
        {"1 2", 1}, {"  42", 42}, {"\t-3.5x", -3.5}, {"1.5.6", 1.5}, {".5", 0.5},    {"1e3", 1000},
        {"1e", 1},  {"2D2", 200}, {"+7", 7},         {"&H1F", 31},   {"&HFFFF", -1}, {"&O17", 15},
        {"&H", 0},  {"- 5", 0},   {"1e-400", 0},     {"12,5", 12},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(Val(text), expected) << '"' << text << '"';
    ScopedLocale it("it_IT");
    EXPECT_EQ(Val("12,5"), 12); // the full stop only, whatever the locale
    EXPECT_EQ(Val("12.5"), 12.5);
    EXPECT_EQ(ErrorOf([] { Val("1e400"); }), 6);
}

struct ConversionCase {
    const char* locale;
    const char* text;
    double value; // expected CDbl
};

TEST(LocaleConversions, HonourTheSeparators) {
    const ConversionCase cases[] = {
        {"it_IT", "12,5", 12.5}, {"it_IT", "1.234,5", 1234.5}, {"it_IT", " -3 ", -3},
        {"it_IT", "1,5E2", 150}, {"en_US", "12.5", 12.5},      {"en_US", "1,234.5", 1234.5},
        {"en_US", "5-", -5},     {"en_US", "&H10", 16},        {"en_US", "+.5", 0.5},
        {"en_US", "1e-400", 0},
    };
    for (const auto& c : cases) {
        ScopedLocale pinned(c.locale);
        EXPECT_EQ(CDbl(c.text), c.value) << c.locale << " " << c.text;
        EXPECT_TRUE(IsNumeric(c.text)) << c.text;
    }
    ScopedLocale it("it_IT");
    EXPECT_EQ(CInt("12,5"), 12);
    EXPECT_EQ(CInt("13,5"), 14);
    EXPECT_EQ(CLng("2.147.483.647"), 2147483647);
    EXPECT_FLOAT_EQ(CSng("0,1"), 0.1f);
    EXPECT_TRUE(CBool("TRUE"));
    EXPECT_FALSE(CBool("0"));
    // The number is tested against zero as it is, not rounded first, which would make 0.5 False.
    EXPECT_TRUE(CBool("0,5"));
}

TEST(LocaleConversions, BadTextIs13AndTooLargeIs6) {
    ScopedLocale en("en_US");
    for (const char* text : {"", "  ", "abc", "12abc", "1 2", "1,,2", ",5", "1e", "--5", "5-5",
                             "&Hxyz", "1.2.3", "."}) {
        EXPECT_EQ(ErrorOf([&] { CDbl(text); }), 13) << '"' << text << '"';
        EXPECT_FALSE(IsNumeric(text)) << '"' << text << '"';
    }
    EXPECT_EQ(ErrorOf([] { CBool("yes"); }), 13);
    EXPECT_EQ(ErrorOf([] { CInt("32768"); }), 6);
    EXPECT_EQ(CInt("1,5"), 15); // in en_US the comma groups digits, it marks no fraction
    // A tie: -32768.5 goes to the even -32768, which is still the smallest Integer.
    EXPECT_EQ(CInt("-32768.5"), -32768);
    EXPECT_EQ(ErrorOf([] { CLng("3e9"); }), 6);
    EXPECT_EQ(ErrorOf([] { CSng("1e39"); }), 6);
    EXPECT_EQ(ErrorOf([] { CDbl("1e400"); }), 6);
    EXPECT_EQ(ErrorOf([] { CDbl("&H123456789"); }), 6);
    EXPECT_EQ(ErrorOf([] { CInt(std::nan("")); }), 6);
}

TEST(CStr, WritesTheShortestTextWithTheLocaleSeparator) {
    // At most 15 significant digits are written; 1e15 would need 16 and switches to an exponent.
    const std::pair<double, const char*> cases[] = {
        {1.5, "1.5"},
        {0.1, "0.1"},
        {100, "100"},
        {-2.5, "-2.5"},
        {1.0 / 3, "0.333333333333333"},
        {1e20, "1E+20"},
        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},
        {0.0001, "0.0001"},
        {0.00001, "1E-05"},
        {0, "0"},
        {-1.25e-7, "-1.25E-07"},
    };
    ScopedLocale en("en_US");
    for (auto [x, text] : cases)
        EXPECT_EQ(CStr(x), text) << x;
    EXPECT_EQ(CStr(0.1f), "0.1");
    EXPECT_EQ(CStr(true), "True");
    ScopedLocale it("it_IT");
    EXPECT_EQ(CStr(1.5), "1,5");
    // The text has a comma and it_IT is still pinned, so it reads back, with the 15 digits that
    // were written.
    EXPECT_EQ(CDbl(CStr(1.0 / 3)), 0.333333333333333);
}

TEST(Text, MidLeftRight) {
    EXPECT_EQ(Mid("05/03/2004", 4, 2), "03");
    EXPECT_EQ(Mid("05/03/2004", 7), "2004");
    EXPECT_EQ(Mid("abc", 5, 1), "");
    EXPECT_EQ(Left("abc", 5), "abc");
    EXPECT_EQ(Right("abc", 2), "bc");
    // Positions count from 1, so 0 is a bad argument; a start past the end, as in Mid("abc", 5,
    // 1), just gives an empty text.
    EXPECT_EQ(ErrorOf([] { Mid("abc", 0, 1); }), 5);
    EXPECT_EQ(ErrorOf([] { Mid("abc", 1, -1); }), 5);
    EXPECT_EQ(ErrorOf([] { Left("abc", -1); }), 5);
}

} // namespace
} // namespace tavelo::platform::automation
