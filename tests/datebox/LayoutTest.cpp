// Layout: field boxes and separator labels edge to edge in pattern order, vertically
// centred, the calendar button at the right edge; elements follow the pattern.
#include "ScriptedSite.h"
#include "support/CaseName.h"

#include <gtest/gtest.h>

namespace tavelo::datebox::testing {
namespace {

class Layout : public ::testing::Test {
  protected:
    // Brings the control up as a container would, properties first and then the show notification,
    // so each test starts from a laid-out default pattern.
    void SetUp() override {
        // The site calls back into the control through this pointer when focus moves, so it is set
        // before the control runs.
        site.control = &box;
        box.InitProperties();
        box.UserControl_Show();
    }
    // Left edges of the records in order.
    std::vector<double> Lefts() {
        // A record holds an index into one of two arrays, boxes or labels, so IsLiteral has to
        // pick the array before Control means anything.
        std::vector<double> v;
        for (const auto& r : box.Fields())
            v.push_back(
                site.Of(r.IsLiteral ? ElementArray::lblSeparator : ElementArray::txtData, r.Control)
                    .left);
        return v;
    }

    // Declared before box, which is constructed from it and must be destroyed first.
    ScriptedSite site;
    DateBox box{site};
};

TEST_F(Layout, DefaultPatternSitsEdgeToEdgeFromTheLeft) {
    // "00" 200, "/" 100, "0000" 400 twips in the scripted metric.
    EXPECT_EQ(Lefts(), (std::vector<double>{0, 200, 300, 500, 600}));
    EXPECT_EQ(box.TextLeft(), 0);
    // Fields and separators add up to 200 + 100 + 200 + 100 + 400 = 1000 twips; the button's 240
    // count as part of the text width.
    EXPECT_EQ(box.TextWidth(), 1000 + 240);
    EXPECT_EQ(box.TextHeight(), 195);
    // Integer division: 105 / 2 gives 52, not 52.5.
    EXPECT_EQ(box.TextTop(), (300 - 195) / 2);
    for (const auto& e : {site.boxes[1], site.boxes[3], site.labels[2]}) {
        EXPECT_EQ(e.top, box.TextTop());
        EXPECT_EQ(e.height, 195);
        EXPECT_TRUE(e.visible);
    }
    EXPECT_EQ(site.boxes[2].width, 200);
    EXPECT_EQ(site.boxes[3].width, 400);
    EXPECT_EQ(site.labels[1].text, "/");
    // The button fills the height at the right edge.
    EXPECT_EQ(site.buttonLeft, site.scaleWidth - 240);
    EXPECT_EQ(site.buttonTop, 0);
    EXPECT_EQ(site.buttonHeight, 300);
    // A tag is the element's position among the records, counted from 0 across boxes and labels
    // alike: box 3 is record 4, label 2 is record 3.
    EXPECT_EQ(site.boxes[1].tag, "0");
    EXPECT_EQ(site.boxes[3].tag, "4");
    EXPECT_EQ(site.labels[2].tag, "3");
}

TEST_F(Layout, AlignmentWithAndWithoutTheButton) {
    box.setAlignment(1);
    // Right alignment leaves 1170 - 1240 = -70, so text wider than the control starts left of its
    // edge instead of being held at 0.
    EXPECT_EQ(box.TextLeft(), 1170 - 1240);
    box.setCalendarButton(false);
    EXPECT_FALSE(site.buttonVisible);
    EXPECT_EQ(box.TextWidth(), 1000);
    EXPECT_EQ(box.TextLeft(), 170); // the year box ends at the right edge
    EXPECT_EQ(site.boxes[3].left + site.boxes[3].width, site.scaleWidth);
    box.setAlignment(2);
    EXPECT_EQ(box.TextLeft(), 85);
    box.setCalendarButton(true);
    EXPECT_EQ(box.TextLeft(), -35); // (1170 - 1240) / 2, truncated toward zero
    box.setAlignment(7);            // unknown: stays where it was
    EXPECT_EQ(box.TextLeft(), -35);
    // Nothing was cleared after SetUp, so bringing the control up reports no property; the unknown
    // alignment is still reported.
    EXPECT_EQ(site.properties, (std::vector<std::string>{"Alignment", "CalendarButton", "Alignment",
                                                         "CalendarButton", "Alignment"}));
}

TEST_F(Layout, PatternChangeLoadsAndUnloadsElements) {
    box.setDateFormat("dd/mm");
    // UBound gives the highest loaded index. Element 0 is the template that Load copies, so 2
    // means two field boxes.
    EXPECT_EQ(site.UBound(ElementArray::txtData), 2);
    EXPECT_EQ(site.UBound(ElementArray::lblSeparator), 1);
    box.setDateFormat("dd/mm/yyyy");
    EXPECT_EQ(site.UBound(ElementArray::txtData), 3);
    EXPECT_EQ(site.UBound(ElementArray::lblSeparator), 2);
    // Only the first box is a tab stop. Load copies the template, whose tabStop starts as true, so
    // the control has to switch it off for the others.
    EXPECT_TRUE(site.boxes[1].tabStop);
    EXPECT_FALSE(site.boxes[2].tabStop);
    EXPECT_FALSE(site.boxes[3].tabStop);
    EXPECT_TRUE(site.boxes[3].visible);
    // An empty pattern leaves no field box but keeps one label, whose caption must be blanked
    // because the template's is "/".
    box.setDateFormat("");
    EXPECT_EQ(site.UBound(ElementArray::txtData), 0);
    EXPECT_EQ(site.UBound(ElementArray::lblSeparator), 1);
    EXPECT_EQ(site.labels[1].text, "");
}

// A named field is as wide as its widest name; 100 twips per character in the scripted metric.
TEST_F(Layout, NamedFieldsTakeTheWidthOfTheirWidestSample) {
    const struct {
        const char* pattern;
        std::int32_t width;
    } cases[] = {
        // Wednesday, September, weeks 10 to 16, day 60 of 2241
        {"dddd", 900}, {"ddd", 300}, {"mmmm", 900}, {"mmm", 300},
        {"q", 100},    {"w", 100},   {"ww", 200},   {"y", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        box.setDateFormat(c.pattern);
        // Must stop here on failure, since the next lines index the first record.
        ASSERT_EQ(box.Fields().size(), 1u);
        EXPECT_EQ(box.Fields()[0].Width, c.width);
        EXPECT_EQ(site.boxes[1].width, c.width);
        EXPECT_EQ(box.TextWidth(), c.width + 240);
    }
}

struct ButtonFontCase {
    double height;
    int points;
};

// Takes the parameter interface alone because Layout already derives from Test.
class ButtonFont : public Layout, public ::testing::WithParamInterface<ButtonFontCase> {};

TEST_P(ButtonFont, FollowsTheControlHeight) {
    // Only the outer height changes and scaleHeight stays 300, so the font size has to come from
    // Height().
    site.height = GetParam().height;
    box.UserControl_Resize();
    EXPECT_EQ(site.buttonFontSize, GetParam().points);
}

INSTANTIATE_TEST_SUITE_P(Heights, ButtonFont,
                         ::testing::Values(ButtonFontCase{420, 10}, ButtonFontCase{20, 1},
                                           ButtonFontCase{330, 9}, ButtonFontCase{350, 10},
                                           ButtonFontCase{0, 1},
                                           // "\" rounds its operands first, halves to even
                                           ButtonFontCase{69.5, 2}, ButtonFontCase{104.5, 2}),
                         testsupport::NamedBy([](const ButtonFontCase& c) {
                             return "height_" + ::testing::PrintToString(c.height);
                         }));

// Works without the fixture, whose SetUp would already have loaded the properties.
TEST(LayoutBeforeLoad, ResizeWaitsForTheProperties) {
    ScriptedSite site;
    DateBox box{site};
    site.control = &box;
    box.UserControl_Resize();
    // The site starts with height 0 and only MoveButton changes it, so 0 shows that the early
    // resize placed nothing.
    EXPECT_EQ(site.buttonHeight, 0);
    box.InitProperties();
    box.UserControl_Resize();
    EXPECT_EQ(site.buttonHeight, site.scaleHeight);
}

} // namespace
} // namespace tavelo::datebox::testing
