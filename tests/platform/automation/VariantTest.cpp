/*
 * Exercises the Variant's type tags and coercions, date recognition, colour packing and the random
 * generator. Variant conversions and the plain functions follow the same rules: numbers round
 * halves to even, text is read in the pinned locale, and a failure shows as 6 for out of range or
 * 13 for the wrong kind. Dates are compared as doubles in days, time as the fraction; 38051 is 5
 * March 2004. ScopedNow fixes the clock for text without a year.
 */
#include "platform/automation/Variant.h"
#include "platform/automation/Clock.h"
#include "platform/automation/OleColor.h"
#include "platform/automation/Random.h"
#include "platform/automation/Runtime.h"
#include "platform/automation/RuntimeError.h"
#include "platform/locale/Locale.h"

#include "ErrorOf.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tavelo::platform::automation {
namespace {

using locale::ScopedLocale;
using test_support::ErrorOf;

struct Widget : Object {};

TEST(Variant, TypesAndCoercions) {
    EXPECT_EQ(Variant().Type(), VarType::Empty);
    EXPECT_EQ(Variant::Null().Type(), VarType::Null);
    EXPECT_EQ(Variant(std::int16_t{3}).Type(), VarType::Integer);
    EXPECT_EQ(Variant(3).Type(), VarType::Long);
    EXPECT_EQ(Variant(1.5f).Type(), VarType::Single);
    EXPECT_EQ(Variant(Date(1.0)).Type(), VarType::Date);
    EXPECT_EQ(Variant("x").Type(), VarType::String);
    EXPECT_EQ(Variant(ErrorValue{5}).Type(), VarType::Error);
    // True is all bits set, -1, when it turns into a number.
    EXPECT_EQ(Variant(true).ToDouble(), -1.0);
    EXPECT_EQ(Variant().ToLong(), 0);
    EXPECT_EQ(Variant().ToString(), "");
    EXPECT_EQ(Variant(2.5).ToInteger(), 2);
    EXPECT_EQ(Variant(40000).ToLong(), 40000);
    // 40000 fits a Long but not a 16-bit Integer, whose largest value is 32767.
    EXPECT_EQ(ErrorOf([] { Variant(40000).ToInteger(); }), 6);
    EXPECT_EQ(ErrorOf([] { Variant::Null().ToDouble(); }), 13);
    EXPECT_EQ(ErrorOf([] { Variant("abc").ToLong(); }), 13);
    EXPECT_EQ(ErrorOf([] { Variant(1).ToObject(); }), 13);
    EXPECT_TRUE(Variant("True").ToBoolean());
    EXPECT_TRUE(Variant(0.5).ToBoolean());

    auto widget = std::make_shared<Widget>();
    // With parentheses instead of braces this line would declare a function named object taking an
    // ObjectPtr.
    Variant object{ObjectPtr(widget)};
    EXPECT_EQ(object.Type(), VarType::Object);
    EXPECT_EQ(object.ToObject(), widget);
    EXPECT_EQ(ErrorOf([&] { object.ToDouble(); }), 13);
}

TEST(Variant, TextConversionsFollowTheLocale) {
    ScopedLocale it("it_IT");
    EXPECT_EQ(Variant("12,5").ToInteger(), 12);
    EXPECT_EQ(Variant("13,5").ToInteger(), 14);
    EXPECT_EQ(Variant(1.5).ToString(), "1,5");
    // Day 38051 plus 0.75 of a day is 18:00; the next line has day 0 and so is written as a time
    // alone.
    EXPECT_EQ(Variant(Date(38051.75)).ToString(), "05/03/2004 18:00:00");
    EXPECT_EQ(Variant(Date(0.75)).ToString(), "18:00:00");
    EXPECT_EQ(Variant("5/3/2004").ToDate().value(), 38051.0);
    EXPECT_EQ(Variant(38051.5).ToDate().value(), 38051.5);
    EXPECT_EQ(ErrorOf([] { Variant(3e6).ToDate(); }), 6);
    EXPECT_EQ(ErrorOf([] { Variant::Null().ToDate(); }), 13);
    EXPECT_TRUE(IsDate(Variant(Date(1.0))));
    // A number can be turned into a date, yet IsDate does not count it as one.
    EXPECT_FALSE(IsDate(Variant(1.0)));
    EXPECT_TRUE(IsNumeric(Variant("1.234,5")));
    EXPECT_FALSE(IsNumeric(Variant::Null()));
}

struct DateTextCase {
    const char* locale;
    const char* text;
    double value;
};

TEST(CDate, RecognisesDatesInTheLocaleOrder) {
    const double mar5 = 38051.0;
    // Order follows the locale: 5/3 is 5 March in it_IT. 13/5 cannot be month 13, so the two swap
    // and give 13 May, 38120. Two-digit years split at 30: 1/1/30 is 1930, 1/1/29 is 2029. Seconds
    // round, so 6:00:30.6 counts 31.
    const DateTextCase cases[] = {
        {"en_US", "3/5/2004", mar5},
        {"it_IT", "5/3/2004", mar5},
        {"it_IT", "05-03-04", mar5},
        {"it_IT", "5.3.2004", mar5},
        {"en_US", "2004-03-05", mar5},
        {"it_IT", "2004/3/5", mar5},
        {"en_US", "March 5, 2004", mar5},
        {"en_US", "5 mar 2004", mar5},
        {"it_IT", "5 marzo 2004", mar5},
        {"it_IT", "venerdì 5 marzo 2004", mar5},
        {"en_US", "13/5/2004", 38120.0},
        {"it_IT", "5/13/2004", 38120.0}, // day and month swap
        {"en_US", "3/5/2004 18:00", mar5 + 0.75},
        {"en_US", "3/5/2004 6:00 PM", mar5 + 0.75},
        {"it_IT", "5/3/2004 12:00 AM", mar5},
        {"en_US", "18:00", 0.75},
        {"en_US", "6 pm", 0.75},
        {"en_US", "6:00:30.6", 0.25 + 31 / 86400.0},
        {"en_US", "1/1/30", 10959.0},
        {"en_US", "1/1/29", 47119.0},
        {"en_US", "1/1/0100", -657434.0},
        {"en_US", "12/31/9999", 2958465.0},
        {"en_US", "3/2004", 38047.0}, // a month and a year: its first day
        {"pl_PL", "5 marca 2004", mar5},
        {"pl_PL", "marzec 2004", 38047.0},
    };
    for (const auto& c : cases) {
        ScopedLocale pinned(c.locale);
        // Times are sums of binary fractions, so a small tolerance is needed; 1e-9 day is under a
        // tenth of a millisecond.
        EXPECT_NEAR(CDate(c.text).value(), c.value, 1e-9) << c.locale << " " << c.text;
        EXPECT_TRUE(IsDate(c.text)) << c.text;
    }
}

TEST(CDate, TextWithoutAYearTakesTheCurrentOne) {
    ScopedNow pinned(Date(38051.0));
    ScopedLocale it("it_IT");
    EXPECT_EQ(CDate("1/2").value(), 38018.0); // 1 February 2004
}

TEST(CDate, NonDatesAreError13) {
    ScopedLocale en("en_US");
    // Impossible parts fail as a whole: 31/2 is no date in either order, 13 takes no PM, and 24:00
    // on the last day is not carried over.
    for (const char* text : {"",
                             "  ",
                             "5",
                             "abc",
                             "31/2/2004",
                             "2/30/2004",
                             "1/1/10000",
                             "1/1/99999999",
                             "25:00",
                             "12:60",
                             "13:00 PM",
                             "1/2/3/4",
                             "3/5/2004 18:",
                             ":30",
                             "1:2:3:4",
                             "PM 6",
                             "1/1/0099",
                             "12/31/9999 24:00",
                             "5 pippo 2004",
                             "march april 2004"}) {
        EXPECT_EQ(ErrorOf([&] { CDate(text); }), 13) << '"' << text << '"';
        EXPECT_FALSE(IsDate(text)) << '"' << text << '"';
    }
}

TEST(OleColor, BuildsAndSplits) {
    EXPECT_EQ(RGB(1, 2, 3), 1 + 256 * 2 + 65536 * 3);
    EXPECT_EQ(RGB(255, 255, 255), 0xFFFFFF);
    // 256 becomes 0 and -1 becomes 255; red is the lowest byte, so the result is 255 * 256 =
    // 0x00FF00.
    EXPECT_EQ(RGB(256, -1, 0), 0x00FF00); // channels taken modulo 256
    EXPECT_EQ(RedOf(0x123456), 0x56);
    EXPECT_EQ(GreenOf(0x123456), 0x34);
    EXPECT_EQ(BlueOf(0x123456), 0x12);
    EXPECT_TRUE(IsSystemColor(0x8000000F));
    EXPECT_FALSE(IsSystemColor(0x00FFFFFF));
    EXPECT_EQ(SystemColorIndex(0x8000000F), 15);
    EXPECT_EQ(SystemColor(15), 0x8000000Fu);
}

TEST(Random, DeterministicMultiplesOf2To24) {
    Random a(12.5f), b(12.5f), c(12.75f);
    std::vector<double> first;
    bool differs = false;
    for (int i = 0; i < 1000; ++i) {
        double x = a.Next();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x * Random::Scale, std::floor(x * Random::Scale));
        ASSERT_EQ(x, b.Next());
        // A near seed may agree on some draws, so one difference in 1000 is enough.
        differs |= x != c.Next();
        first.push_back(x);
    }
    EXPECT_TRUE(differs);
    // Reseeding restarts the sequence regardless of what was drawn before.
    Randomize(12.5f);
    // Randomize and Rnd work on shared state, apart from a and b, and must match an object seeded
    // alike.
    for (double x : first)
        ASSERT_EQ(Rnd(), x);
}

TEST(Random, VisitsEveryStateOncePerCycle) {
    Random r(1.0);
    std::vector<bool> seen(1u << 24);
    for (std::uint32_t i = 0; i < (1u << 24); ++i) {
        double x = r.Next();
        auto k = static_cast<std::uint32_t>(x * Random::Scale);
        // 2^24 draws, none repeated, into 2^24 slots: each slot has been hit once when the loop
        // ends.
        ASSERT_FALSE(seen[k]) << "repeat after " << i;
        seen[k] = true;
    }
}

} // namespace
} // namespace tavelo::platform::automation
