// Persistence: the twenty stored names in their order, defaults that store nothing, stored
// values taken as they are, and a stored value of the wrong kind named in the error.
#include "BarFixture.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/StdObjects.h"
#include "platform/gdi/Picture.h"

namespace tavelo::progressbox::testing {
namespace {

using Persistence = BarFixture;

// Starts from an empty bag, so what it holds afterwards is exactly what this one WriteProperties
// call stored.
persist::PropertyBag Written(ProgressBox& bar) {
    persist::PropertyBag bag;
    bar.WriteProperties(bag);
    return bag;
}

// Keeps the order of the entries, so comparing the result with a literal list checks the order of
// writing as well as the names.
std::vector<std::string> Names(const persist::PropertyBag& bag) {
    std::vector<std::string> names;
    for (const auto& e : bag.Entries())
        names.push_back(e.name);
    return names;
}

TEST_F(Persistence, NewControlStoresNothing) {
    EXPECT_EQ(Written(*bar).Size(), 0u);
    // Nor does one loaded from an empty bag.
    Load(persist::PropertyBag{});
    // Size 0 after loading an empty bag shows that the values ReadProperties falls back on are the
    // ones WriteProperties leaves out; if the two differed for one property, it would appear here.
    EXPECT_EQ(Written(*bar).Size(), 0u);
}

// The table sets eighteen of the twenty names. MouseIcon is set apart through its typed setter,
// and Percentual is not set at all because it follows from Value and the range. The order of the
// range entries matters, since each goes through the normal setter: -20.5 is below the initial
// maximum of 100, 80.25 is above the new minimum, and 30 then lies between them, so nothing is
// refused or clamped.
TEST_F(Persistence, EveryPropertyAwayFromItsDefaultIsStoredInOrderAndReadBack) {
    const std::vector<std::pair<const char*, Variant>> values = {
        {"Enabled", Variant(false)},
        {"Font", com::FontVariant(std::make_shared<platform::gdi::StdFont>("DejaVu Serif", 11))},
        {"BorderStyle", Variant(std::int32_t{1})},
        {"Appearance", Variant(std::int32_t{0})},
        {"BackColor", Variant(std::int32_t{0x00C0FF})},
        {"MousePointer", Variant(std::int16_t{11})},
        {"StartColor", Variant(std::int32_t{0x0000FF})},
        {"FinishColor", Variant(std::int32_t{0xFF0000})},
        {"Text", Variant("Copia in corso")},
        {"ShowPercentual", Variant(false)},
        {"Alignment", Variant(std::int32_t{2})},
        {"MinValue", Variant(-20.5)},
        {"MaxValue", Variant(80.25)},
        {"Value", Variant(30.0)},
        {"GradientStyle", Variant(std::int32_t{2})},
        {"PivotColor", Variant(std::int32_t{0x00FF00})},
        {"ForeColor", Variant(std::int32_t{0x808080})},
        {"TimerChangedInterval", Variant(std::int32_t{1000})},
    };
    for (const auto& [name, v] : values)
        sited->Set(name, v);
    auto icon = std::make_shared<platform::gdi::StdPicture>();
    bar->setMouseIcon(icon);

    const persist::PropertyBag bag = Written(*bar);
    EXPECT_EQ(Names(bag),
              (std::vector<std::string>{
                  "Enabled",       "Font",       "BorderStyle",    "Appearance",
                  "BackColor",     "MouseIcon",  "MousePointer",   "StartColor",
                  "FinishColor",   "Text",       "ShowPercentual", "Alignment",
                  "MinValue",      "MaxValue",   "Value",          "Percentual",
                  "GradientStyle", "PivotColor", "ForeColor",      "TimerChangedInterval"}));
    // The range is stored in double precision.
    EXPECT_EQ(bag.ReadProperty("MaxValue").ToDouble(), 80.25);
    // (30 + 20.5) / (80.25 + 20.5) is 50.5 / 100.75, about 50.12 %, computed by the control when
    // Value was set.
    EXPECT_DOUBLE_EQ(bag.ReadProperty("Percentual").ToDouble(), 100 * 50.5 / 100.75);

    Load(bag);
    for (const auto& [name, v] : values)
        EXPECT_TRUE(persist::SameValue(sited->Get(name), v)) << name;
    // Compares pointers: the same picture object must come back, not an equal one.
    EXPECT_EQ(bar->MouseIcon(), icon);
    // A second write after loading must give an equal bag, which also covers Percentual, absent
    // from the table above.
    EXPECT_EQ(Written(*bar), bag);
    EXPECT_FALSE(TimerOn()); // loading never starts timing
}

TEST_F(Persistence, StoredNumbersAreTakenAsTheyAre) {
    persist::PropertyBag bag; // in the order the control writes
    bag.Put("Alignment", Variant(std::int32_t{77}));
    bag.Put("MinValue", Variant(10.0));
    bag.Put("MaxValue", Variant(20.0));
    bag.Put("Value", Variant(500.0));     // outside the range
    bag.Put("Percentual", Variant(12.0)); // not the value's percentage
    bag.Put("GradientStyle", Variant(std::int32_t{-4}));
    Load(bag);
    EXPECT_EQ(bar->Value(), 500);
    EXPECT_EQ(bar->Percentual(), 12);
    EXPECT_EQ(bar->Alignment(), 77);
    EXPECT_EQ(bar->GradientStyle(), -4);
    // Writing back the same bag shows that loading corrected nothing, neither the value 500
    // outside 10 to 20 nor the percentage 12 that disagrees with it.
    EXPECT_EQ(Written(*bar), bag);
    // The first let brings the value back inside the range.
    bar->setValue(15);
    // (15 - 10) x 100 / (20 - 10) = 50, which replaces the stored 12.
    EXPECT_EQ(bar->Percentual(), 50);
}

TEST_F(Persistence, StoredValueOfTheWrongKindIsNamed) {
    struct Case {
        const char* name;
        Variant value;
        int error;
    };
    // Two kinds of failure: 13 for a value that cannot become the property's type, and 380 for a
    // proper number that the timer refuses as an interval.
    for (const Case& c : {Case{"Value", Variant("molto"), 13},
                          Case{"TimerChangedInterval", Variant(std::int32_t{90000}), 380},
                          Case{"Font", Variant(std::int32_t{3}), 13}}) {
        persist::PropertyBag bag;
        bag.Put(c.name, c.value);
        try {
            Load(bag);
            // ADD_FAILURE is not fatal, so the remaining cases still run; FAIL would leave the
            // test here.
            ADD_FAILURE() << c.name << ": no error";
        } catch (const platform::automation::RuntimeError& e) {
            EXPECT_EQ(e.number(), c.error) << c.name;
            // The quotes are part of the search, so a message naming \"MinValue\" would not pass
            // for \"Value\".
            EXPECT_NE(std::string(e.what()).find(std::string("\"") + c.name + "\""),
                      std::string::npos)
                << e.what();
        }
        // Load removes the previous control before it loads the new one and assigns sited last.
        // After a throw the pointer still refers to the removed control, and the next Load would
        // try to remove it again.
        sited = nullptr; // the failed load left nothing on the form
    }
}

} // namespace
} // namespace tavelo::progressbox::testing

namespace tavelo::progressbox::testing {
namespace {

// Uses a second form of its own, because the fixture shows its form in SetUp. With 40 pixels the
// ramp is worked out over W = 41 columns, so at 100 % it ends at round(100 x 40 / 100) - 1 = 39,
// the last visible column. Start and finish colour are equal, so every column must have that
// colour.
TEST_F(Persistence, BarLoadedBeforeItsFormIsShownIsDrawnWhenShown) {
    control::Container hidden("frmLater");
    persist::PropertyBag bag;
    bag.Put("StartColor", Variant(std::int32_t{0x0000FF}));
    bag.Put("FinishColor", Variant(std::int32_t{0x0000FF}));
    bag.Put("ShowPercentual", Variant(false));
    bag.Put("Value", Variant(100.0));
    persist::ControlRecord record;
    record.progId = "Tavelo.ProgressBox";
    record.name = "Later";
    record.extender.width = 40 * 15;
    record.extender.height = 6 * 15;
    record.properties = bag;
    auto later = ProgressBox::Create();
    hidden.LoadControl(later, record);
    hidden.Show();
    // First, middle and last column. Pixel() would read the fixture's own bar, so the harness is
    // asked for this bar's window directly.
    for (int x : {0, 20, 39})
        EXPECT_EQ(harness.WindowPixel(later->Host().Window(), x, 0), 0x0000FF) << x;
}

} // namespace
} // namespace tavelo::progressbox::testing
