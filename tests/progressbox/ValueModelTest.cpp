// The value model through the control's interface, as a script drives it: value, range and
// percentage kept consistent, what each property reports and redraws, the events passed on.
#include "BarFixture.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"

#include <cmath>
#include <limits>
#include <utility>

namespace tavelo::progressbox::testing {
namespace {

// Values a script can pass that no range can hold; the cases at the end of the table use them.
constexpr double Inf = std::numeric_limits<double>::infinity();
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

using ValueModel = BarFixture;

// One row of the table: the setup lets run in order on a new bar, then the step, and the remaining
// fields are the state expected after it. The reported list is compared in order, so a row also
// fixes the sequence of the property-change reports.
struct RangeCase {
    const char* name;
    std::vector<std::pair<const char*, double>> setup; // before the step under test
    std::pair<const char*, double> step;
    double value, percentual, min, max;
    bool timing;
    std::vector<std::string> reported; // by the step under test
};

// Rows assume a new bar: value 0, range 0 to 100, timer off. Reports start with the property that
// was set, except when a moved limit pushes the value: then Value comes first, as in Value,
// MinValue, Percentual. A refused let reports nothing. Timing follows lets of Value and
// Percentual; a minimum raised to 60 over a value of 45 leaves the value at the minimum with the
// timer still off. For 50 % of 20 to 70 the value is 20 + 50 x 50 / 100 = 45.
const std::vector<RangeCase>& RangeCases() {
    // Built on the first call and kept, so the returned reference stays valid for the rest of the
    // run.
    static const std::vector<RangeCase> cases = {
        {"below the minimum clamps and starts timing",
         {},
         {"Value", -5},
         0,
         0,
         0,
         100,
         true,
         {"Value", "Percentual"}},
        {"above the maximum clamps and stops timing",
         {{"Value", -5}},
         {"Value", 150},
         100,
         100,
         0,
         100,
         false,
         {"Value", "Percentual"}},
        {"a value inside the range",
         {},
         {"Value", 37.5},
         37.5,
         37.5,
         0,
         100,
         false,
         {"Value", "Percentual"}},
        {"percentage to value",
         {{"MinValue", 20}, {"MaxValue", 70}},
         {"Percentual", 50},
         45,
         50,
         20,
         70,
         false,
         {"Percentual", "Value"}},
        {"value to percentage",
         {{"MaxValue", 70}, {"MinValue", 20}},
         {"Value", 30},
         30,
         20,
         20,
         70,
         false,
         {"Value", "Percentual"}},
        {"a minimum above the value raises it without timing",
         {{"MaxValue", 70}, {"MinValue", 20}, {"Value", 45}},
         {"MinValue", 60},
         60,
         0,
         60,
         70,
         false,
         {"Value", "MinValue", "Percentual"}},
        {"a minimum below the value keeps it",
         {{"Value", 50}},
         {"MinValue", 25},
         50,
         100.0 * 25 / 75,
         25,
         100,
         false,
         {"MinValue", "Percentual"}},
        {"a maximum below the value lowers it",
         {{"Value", 80}},
         {"MaxValue", 50},
         50,
         100,
         0,
         50,
         false,
         {"Value", "MaxValue", "Percentual"}},
        {"a maximum equal to the minimum is ignored", {}, {"MaxValue", 0}, 0, 0, 0, 100, false, {}},
        {"a minimum equal to the maximum is ignored",
         {},
         {"MinValue", 100},
         0,
         0,
         0,
         100,
         false,
         {}},
        {"a minimum above the maximum is ignored", {}, {"MinValue", 500}, 0, 0, 0, 100, false, {}},
        {"a percentage below 0 clamps and starts timing",
         {{"Value", 50}},
         {"Percentual", -3},
         0,
         0,
         0,
         100,
         true,
         {"Percentual", "Value"}},
        {"100 % stops timing",
         {{"Value", 0}},
         {"Percentual", 100},
         100,
         100,
         0,
         100,
         false,
         {"Percentual", "Value"}},
        {"a percentage above 100 clamps",
         {{"MinValue", -10}},
         {"Percentual", 250},
         100,
         100,
         -10,
         100,
         false,
         {"Percentual", "Value"}},
        // A script can hand over values no range can place: NaN changes nothing, infinities
        // clamp like any value beyond a limit, infinite limits are refused.
        {"a NaN value is ignored", {{"Value", 40}}, {"Value", NaN}, 40, 40, 0, 100, false, {}},
        {"a NaN percentage is ignored",
         {{"Value", 40}},
         {"Percentual", NaN},
         40,
         40,
         0,
         100,
         false,
         {}},
        {"an infinite value clamps to the maximum",
         {{"Value", -1}},
         {"Value", Inf},
         100,
         100,
         0,
         100,
         false,
         {"Value", "Percentual"}},
        {"a negative infinite value clamps to the minimum",
         {{"Value", 50}},
         {"Value", -Inf},
         0,
         0,
         0,
         100,
         true,
         {"Value", "Percentual"}},
        {"an infinite percentage clamps to 100",
         {},
         {"Percentual", Inf},
         100,
         100,
         0,
         100,
         false,
         {"Percentual", "Value"}},
        {"an infinite minimum is ignored", {}, {"MinValue", -Inf}, 0, 0, 0, 100, false, {}},
        {"an infinite maximum is ignored", {}, {"MaxValue", Inf}, 0, 0, 0, 100, false, {}},
        {"a NaN minimum is ignored", {}, {"MinValue", NaN}, 0, 0, 0, 100, false, {}},
        {"a NaN maximum is ignored", {}, {"MaxValue", NaN}, 0, 0, 0, 100, false, {}},
    };
    return cases;
}

TEST_F(ValueModel, SetSequencesKeepValueRangeAndPercentageConsistent) {
    for (const RangeCase& c : RangeCases()) {
        SCOPED_TRACE(c.name);
        // A new bar for each row, so neither the range nor a running timer carries over from the
        // row before.
        Place(101, 12);
        for (const auto& [name, v] : c.setup)
            sited->Set(name, Variant(v));
        // Drops the reports of the setup lets; what is compared below comes from the step alone.
        Clear();
        sited->Set(c.step.first, Variant(c.step.second));
        // Four units in the last place of tolerance, needed where a percentage is not exact, such
        // as 100 x 25 / 75 = 33.33...
        EXPECT_DOUBLE_EQ(sited->Get("Value").ToDouble(), c.value);
        EXPECT_DOUBLE_EQ(sited->Get("Percentual").ToDouble(), c.percentual);
        EXPECT_DOUBLE_EQ(sited->Get("MinValue").ToDouble(), c.min);
        EXPECT_DOUBLE_EQ(sited->Get("MaxValue").ToDouble(), c.max);
        // Some rows start the timer in their setup, so a false here can mean that the step stopped
        // it, not just that it never ran.
        EXPECT_EQ(TimerOn(), c.timing);
        EXPECT_EQ(changed, c.reported);
        // Value changes reach the container as property-change reports, not as events. The virtual
        // clock is not moved here, so a started timer has no chance to raise TimerChange either.
        EXPECT_TRUE(events.empty());
    }
}

// Reads through the container's late-bound access, as a script would, so the property names are
// checked together with the initial values.
TEST_F(ValueModel, NewControlStartsAtZeroOfAHundredWithTheTimerOff) {
    EXPECT_EQ(sited->Get("Value").ToDouble(), 0);
    EXPECT_EQ(sited->Get("MinValue").ToDouble(), 0);
    EXPECT_EQ(sited->Get("MaxValue").ToDouble(), 100);
    EXPECT_EQ(sited->Get("Percentual").ToDouble(), 0);
    EXPECT_EQ(sited->Get("Text").ToString(), "");
    EXPECT_TRUE(sited->Get("ShowPercentual").ToBoolean());
    EXPECT_EQ(sited->Get("Alignment").ToLong(), 1);
    EXPECT_EQ(sited->Get("GradientStyle").ToLong(), 0);
    EXPECT_EQ(sited->Get("TimerChangedInterval").ToLong(), 250);
    // These colours have their top bit set, so as a Long they are negative; the cast to unsigned
    // lets them be compared with the hexadecimal form.
    for (const char* colour : {"StartColor", "FinishColor", "PivotColor"})
        EXPECT_EQ(static_cast<std::uint32_t>(sited->Get(colour).ToLong()), 0x8000000Du) << colour;
    EXPECT_EQ(static_cast<std::uint32_t>(sited->Get("BackColor").ToLong()), 0x8000000Fu);
    EXPECT_EQ(static_cast<std::uint32_t>(sited->Get("ForeColor").ToLong()), 0x80000012u);
    EXPECT_FALSE(TimerOn());
    // The handle is narrowed to the same signed 32 bits on both sides, since the property hands it
    // out as a Long.
    EXPECT_EQ(sited->Get("hWnd").ToLong(), static_cast<std::int32_t>(bar->Host().hWnd().value));
    EXPECT_EQ(
        bar->Host().PropertyPages(),
        (std::vector<std::string>{"General", "StandardColor", "StandardFont", "StandardPicture"}));
}

// A redraw is detected by painting a small mark on the bar and looking whether it survives the
// let. Enabled, TimerChangedInterval and MousePointer change nothing visible and must leave it
// alone.
TEST_F(ValueModel, EachPropertyReportsItsNameAndRedrawsWhereItShows) {
    struct Case {
        const char* name;
        Variant value;
        bool redraws;
    };
    // Each value differs from the initial one, and none of the colours equals the mark, so a
    // redrawn pixel cannot be mistaken for it. GradientStyle 7 must read back as 7: an unknown
    // style is stored, not corrected.
    const std::vector<Case> cases = {
        {"BackColor", Variant(std::int32_t{0x00FF00}), true},
        {"ForeColor", Variant(std::int32_t{0x0000FF}), true},
        {"BorderStyle", Variant(std::int32_t{1}), true},
        {"Appearance", Variant(std::int32_t{0}), true},
        {"StartColor", Variant(std::int32_t{0x123456}), true},
        {"FinishColor", Variant(std::int32_t{0x654321}), true},
        {"PivotColor", Variant(std::int32_t{0x00FFFF}), true},
        {"Text", Variant("Copia"), true},
        {"ShowPercentual", Variant(false), true},
        {"Alignment", Variant(std::int32_t{2}), true},
        {"GradientStyle", Variant(std::int32_t{7}), true},
        {"Enabled", Variant(false), false},
        {"TimerChangedInterval", Variant(std::int32_t{100}), false},
        {"MousePointer", Variant(std::int16_t{11}), false},
    };
    constexpr std::int32_t Marker = 0x3366CC;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh bar has no mark and no earlier changes, so each property is judged by itself.
        Place(101, 12);
        // A mark drawn on the control stays until the bar is drawn again.
        bar->Host().Box(1, 1, 3, 3, Marker, true);
        // Without this check a mark that was never drawn would look like a redraw and let the
        // comparison below pass for the wrong reason.
        ASSERT_EQ(Pixel(2, 2), Marker);
        sited->Set(c.name, c.value);
        // Exactly one report, so a property that also announced a second name would fail.
        EXPECT_EQ(changed, std::vector<std::string>{c.name});
        EXPECT_EQ(Pixel(2, 2) != Marker, c.redraws);
        EXPECT_TRUE(persist::SameValue(sited->Get(c.name), c.value));
    }
}

TEST_F(ValueModel, FontIsTheControlsFontObject) {
    auto font = std::make_shared<platform::gdi::StdFont>("DejaVu Sans", 14);
    sited->Set("Font", com::FontVariant(font));
    EXPECT_EQ(changed, std::vector<std::string>{"Font"});
    // Both comparisons are of pointers: the property and the host must share the very object that
    // was passed in, so neither may hold a copy.
    EXPECT_EQ(bar->Font(), font);
    EXPECT_EQ(bar->Host().Font(), font);
    // Nothing is not a font: the control keeps its own.
    Clear();
    // A refused font must be silent as well as without effect, hence the cleared log before and
    // the check for no reports after.
    bar->setFont(nullptr);
    EXPECT_EQ(bar->Font(), font);
    EXPECT_TRUE(changed.empty());
}

// The order of the two lets is the point: the colour is set first, so an Appearance let that also
// reset the background would lose the green.
TEST_F(ValueModel, AppearanceKeepsTheUsersBackgroundColour) {
    sited->Set("BackColor", Variant(std::int32_t{0x00FF00}));
    sited->Set("Appearance", Variant(std::int32_t{0}));
    EXPECT_EQ(sited->Get("BackColor").ToLong(), 0x00FF00);
    EXPECT_EQ(sited->Get("Appearance").ToLong(), 0);
}

TEST_F(ValueModel, AnIntervalTheTimerCannotTakeReachesTheCaller) {
    try {
        sited->Set("TimerChangedInterval", Variant(std::int32_t{70000}));
        // FAIL leaves the test at once, so the check after the handler is reached only when the
        // error was raised.
        FAIL() << "no error";
    } catch (const platform::automation::RuntimeError& e) {
        EXPECT_EQ(e.number(), 380);
    }
    // The refused let must leave the previous interval in place, here the initial 250.
    EXPECT_EQ(sited->Get("TimerChangedInterval").ToLong(), 250);
}

// Each logged event is its name followed by its arguments. The form measures 15 units to a pixel,
// so a click at pixel 7, 4 reported in form units would read 105 60; the bar must pass on 7 4.
TEST_F(ValueModel, MouseAndKeyEventsArePassedOnInPixels) {
    harness.ClickOn(Surface(), 7, 4);
    EXPECT_EQ(events, (std::vector<std::string>{"MouseMove 0 0 7 4", "MouseDown 1 0 7 4",
                                                "MouseUp 1 0 7 4", "Click"}));
    Clear();
    harness.Key('A');
    // KeyDown and KeyUp carry the key code, 65 for the A key, while KeyPress carries the
    // character: without Shift that is a small a, 97.
    EXPECT_EQ(events, (std::vector<std::string>{"KeyDown 65 0", "KeyPress 97", "KeyUp 65 0"}));
    Clear();
    // Lets a second pass so that the earlier click cannot pair with the first of the next two.
    // Those two follow each other with no clock movement between them and at the same point, which
    // makes them a double click.
    harness.Advance(1000);
    harness.ClickOn(Surface(), 2, 2);
    harness.ClickOn(Surface(), 2, 2);
    // Checks only that DblClick occurs, as the moves, presses and releases of both clicks are in
    // the log around it.
    EXPECT_NE(std::find(events.begin(), events.end(), "DblClick"), events.end());
}

} // namespace
} // namespace tavelo::progressbox::testing
