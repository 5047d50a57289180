#include "frame/modControls.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

namespace tavelo::frame::modControls {
namespace {

namespace gdi = platform::gdi;

TEST(modControls, TranslateOleColor) {
    struct Row {
        OLE_COLOR colour;
        std::int32_t expected;
    };
    const Row rows[] = {
        {0x00FF0000u, 0x00FF0000}, // plain RGB stays
        {0x00000000u, 0},
        {0x00FFFFFFu, 0x00FFFFFF},
        {0x80000005u, static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOW))},
        {0x80000008u, static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_WINDOWTEXT))},
        {0x8000000Fu, static_cast<std::int32_t>(gdi::GetSysColor(gdi::COLOR_BTNFACE))},
        // An index past the table is whatever the platform gives for it: black.
        {0x80000100u, 0},
        {0xFFFFFFFFu, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(TranslateOleColor(row.colour), row.expected) << std::hex << row.colour;
    // A system colour becomes the scheme's colour, not its index: the window is white.
    EXPECT_EQ(TranslateOleColor(0x80000005u), 0x00FFFFFF);
}

TEST(modControls, SharedVariablesStartEmpty) {
    EXPECT_EQ(CalendarFillColor, 0u);
    EXPECT_EQ(CalendarHeadingColor, 0u);
    EXPECT_EQ(CalendarDimColor, 0u);
    EXPECT_EQ(CalendarForeColor, 0u);
    EXPECT_EQ(CalendarBackColor, 0u);
    EXPECT_EQ(CalendarFont, nullptr);
    EXPECT_EQ(CalendarMinDate.value(), 0.0);
    EXPECT_EQ(CalendarMaxDate.value(), 0.0);
    EXPECT_FALSE(RaiseChangeOnPartChange);
    EXPECT_FALSE(ForceChangeEvent);
}

// The popup is made through the factory it registers, once, and then reused.
TEST(modControls, CalendarFormIsMadeOnceThroughTheRegisteredFactory) {
    EXPECT_EQ(GetCalendarForm(), nullptr); // no popup has registered yet
    int made = 0;
    ASSERT_TRUE(SetCalendarFormFactory([&made] {
        ++made;
        return std::make_shared<platform::ui::Form>();
    }));
    auto first = GetCalendarForm();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GetCalendarForm(), first);
    EXPECT_EQ(CalendarForm, first);
    EXPECT_EQ(made, 1);

    SetCalendarFormFactory({});
    CalendarForm.reset();
    EXPECT_EQ(GetCalendarForm(), nullptr);
}

} // namespace
} // namespace tavelo::frame::modControls
