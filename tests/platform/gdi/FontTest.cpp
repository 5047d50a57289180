/*
 * Checks the font object: its limits, the link between bold and weight, its change notices, and
 * the logical font and GDI handle made from it. Setting a property to a new value tells the
 * object's own listeners, while setting the same value again is silent. The handle is kept between
 * calls and dropped by a change, so callers have to ask for it again.
 */
#include "platform/gdi/Font.h"
#include "platform/automation/RuntimeError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelo::platform::gdi {
namespace {

TEST(StdFont, DefaultsAndTheBoldWeightLink) {
    StdFont f;
    EXPECT_EQ(f.Name(), "MS Sans Serif");
    EXPECT_DOUBLE_EQ(f.Size(), 8.25);
    EXPECT_FALSE(f.Bold());
    EXPECT_EQ(f.Weight(), 400);
    f.setBold(true);
    EXPECT_EQ(f.Weight(), 700);
    f.setWeight(550);
    EXPECT_FALSE(f.Bold());
    f.setWeight(600);
    EXPECT_TRUE(f.Bold());
    f.setWeight(5000);
    EXPECT_EQ(f.Weight(), 1000);
    f.setSize(10.123456);
    // Rounded, not cut off, which would give 10.1234.
    EXPECT_DOUBLE_EQ(f.Size(), 10.1235); // four decimals
    for (double bad : {0.0, -1.0, 5000.0}) {
        EXPECT_THROW(f.setSize(bad), automation::RuntimeError);
    }
    EXPECT_THROW(f.setName(""), automation::RuntimeError);
}

TEST(StdFont, CopiesCompareAndListenersHearChanges) {
    StdFont a("Courier New", 8);
    std::vector<std::string> heard;
    const int token = a.Subscribe([&](const char* p) { heard.emplace_back(p); });
    StdFont b(a);
    EXPECT_TRUE(a == b);
    b.setItalic(true);
    EXPECT_FALSE(a == b);
    EXPECT_TRUE(heard.empty()); // the copy has its own listeners
    a.setName("courier new");   // same name regardless of case, but a change of text
    EXPECT_TRUE(a == StdFont("COURIER NEW", 8));
    a.setUnderline(true);
    a.setUnderline(true); // no change, no notice
    // Assignment keeps the listeners of a and reports the properties that differ: the name's case,
    // italic, and the underline that b lacks.
    a = b;
    EXPECT_EQ(heard,
              (std::vector<std::string>{"Name", "Underline", "Name", "Italic", "Underline"}));
    a.Unsubscribe(token);
    a.setStrikethrough(true);
    EXPECT_EQ(heard.size(), 5u);
}

TEST(StdFont, LogicalFontAndHandle) {
    StdFont f("MS Sans Serif", 8.25, true, true);
    f.setUnderline(true);
    const LOGFONTA lf = f.ToLogFont();
    // 8.25 points at 96 dots per inch are 8.25 * 96 / 72 = 11 pixels; the minus sign asks for
    // character height, not cell height.
    EXPECT_EQ(lf.lfHeight, -11);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_STREQ(lf.lfFaceName, "MS Sans Serif");
    StdFont longName(std::string(40, 'x'), 9);
    // The face name array has 32 places, one of them for the closing zero.
    EXPECT_EQ(std::string(longName.ToLogFont().lfFaceName).size(), 31u);
    const HFONT h = f.Handle();
    EXPECT_EQ(GetObjectType(h), OBJ_FONT);
    EXPECT_EQ(f.Handle(), h); // kept until a change
    f.setSize(12);
    EXPECT_EQ(GetObjectType(h), 0u);
    EXPECT_NE(f.Handle(), h);
}

} // namespace
} // namespace tavelo::platform::gdi
