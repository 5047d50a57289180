// ProgressBoxes the way a container meets them: a form file names three of them, one per
// gradient style, by programmatic identifier; the registry leads to the built libtavelo.so,
// the loaded library makes the controls, they draw, time a task on the virtual clock, and the
// form is saved again. Only the shared platform library is linked here, so the window
// system, the registry and the clock are the ones the loaded library uses.
#include "support/ContainerLog.h"
#include "support/LoadedLibrary.h"

#include "platform/control/Container.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/Screen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavelo::progressbox::library {
namespace {

namespace fs = std::filesystem;
namespace control = platform::control;
namespace persist = platform::persist;
namespace ui = platform::ui;
using platform::automation::Variant;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr std::int32_t Rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}
constexpr std::int32_t Start = Rgb(0, 0, 255), Finish = Rgb(0, 255, 0), Pivot = Rgb(255, 255, 0),
                       Back = Rgb(255, 255, 255);

// Three bars of 200 x 20 pixels: Linear at 50, Gaussian at 25 % and Gaussian² at 75, the
// numbers written as the control writes them.
constexpr const char* StoredForm = R"({
  "format": "tavelo-form", "version": 1,
  "form": { "name": "Form1", "caption": "Copia", "width": 4800, "height": 3600 },
  "controls": [
    { "progId": "Tavelo.ProgressBox", "name": "Linear",
      "extender": { "Left": 150, "Top": 150, "Width": 3000, "Height": 300,
                    "Visible": true, "TabIndex": 0, "TabStop": true },
      "properties": [
        { "name": "BackColor", "type": "Long", "value": 16777215 },
        { "name": "StartColor", "type": "Long", "value": 16711680 },
        { "name": "FinishColor", "type": "Long", "value": 65280 },
        { "name": "Text", "type": "String", "value": "Copia" },
        { "name": "Value", "type": "Double", "value": 50.0 },
        { "name": "Percentual", "type": "Double", "value": 50.0 } ] },
    { "progId": "Tavelo.ProgressBox", "name": "Gaussian",
      "extender": { "Left": 150, "Top": 600, "Width": 3000, "Height": 300,
                    "Visible": true, "TabIndex": 1, "TabStop": true },
      "properties": [
        { "name": "StartColor", "type": "Long", "value": 16711680 },
        { "name": "FinishColor", "type": "Long", "value": 65280 },
        { "name": "ShowPercentual", "type": "Boolean", "value": false },
        { "name": "Value", "type": "Double", "value": 25.0 },
        { "name": "Percentual", "type": "Double", "value": 25.0 },
        { "name": "GradientStyle", "type": "Long", "value": 1 },
        { "name": "PivotColor", "type": "Long", "value": 65535 } ] },
    { "progId": "Tavelo.ProgressBox", "name": "Squared",
      "extender": { "Left": 150, "Top": 1050, "Width": 3000, "Height": 300,
                    "Visible": true, "TabIndex": 2, "TabStop": true },
      "properties": [
        { "name": "StartColor", "type": "Long", "value": 16711680 },
        { "name": "FinishColor", "type": "Long", "value": 65280 },
        { "name": "Alignment", "type": "Long", "value": 2 },
        { "name": "Value", "type": "Double", "value": 75.0 },
        { "name": "Percentual", "type": "Double", "value": 75.0 },
        { "name": "GradientStyle", "type": "Long", "value": 2 },
        { "name": "PivotColor", "type": "Long", "value": 65535 },
        { "name": "TimerChangedInterval", "type": "Long", "value": 500 } ] } ] })";

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Register(TAVELO_LIBRARY_FILE));
        stored_ = library_.Dir() / "Form1.json";
        std::ofstream(stored_) << StoredForm;
    }

    // Row 0 of a bar, above its caption.
    static std::int32_t Top(control::SitedControl& c, int x) {
        return ui::WindowPixel(c.Host()->hWnd(), x, 0);
    }

    testsupport::LoadedLibrary library_{"progressbox-e2e"};
    fs::path stored_;
    testsupport::ContainerLog log;
    std::vector<std::string>& events = log.events;
};

// One channel of S + x * (T - S) / n.
int Along(int s, int t, double x, double n) {
    return static_cast<int>(std::nearbyint(s + x * ((t - s) / n)));
}
std::int32_t Mix(std::int32_t a, std::int32_t b, double x, double n) {
    auto ch = [](std::int32_t c, int shift) { return (c >> shift) & 255; };
    return Rgb(Along(ch(a, 0), ch(b, 0), x, n), Along(ch(a, 8), ch(b, 8), x, n),
               Along(ch(a, 16), ch(b, 16), x, n));
}

TEST_F(EndToEnd, StoredBarsDrawTimeAndSaveBack) {
    const fs::path dir_ = library_.Dir();
    control::Container form;
    log.Watch(form, true);
    form.LoadFile(stored_);
    form.Show();
    control::SitedControl* linear = form.Find("Linear");
    control::SitedControl* gaussian = form.Find("Gaussian");
    control::SitedControl* squared = form.Find("Squared");
    ASSERT_TRUE(linear && gaussian && squared);
    EXPECT_EQ(linear->ProgId(), "Tavelo.ProgressBox");
    EXPECT_TRUE(events.empty()); // loading raises nothing

    // Saved untouched, the form file comes back equal.
    form.SaveFile(dir_ / "untouched.json");
    EXPECT_EQ(persist::ReadFormFile(dir_ / "untouched.json"), persist::ReadFormFile(stored_));

    // The surfaces are 201 columns wide. Linear at 50: columns 0..99 from the ramp.
    EXPECT_EQ(Top(*linear, 0), Start);
    EXPECT_EQ(Top(*linear, 99), Mix(Start, Finish, 99, 200));
    EXPECT_EQ(Top(*linear, 100), Back);
    // Gaussian at 25: the pivot in column round(25 x 199 / 100) = 50.
    EXPECT_EQ(Top(*gaussian, 0), Start);
    EXPECT_EQ(Top(*gaussian, 25), Mix(Start, Pivot, 25, 50));
    EXPECT_EQ(Top(*gaussian, 50), Pivot);
    EXPECT_EQ(Top(*gaussian, 125), Mix(Finish, Pivot, 75, 150));
    // Gaussian² at 75: the pivot in column round(149.25) = 149, quadratic ramps either side.
    EXPECT_EQ(Top(*squared, 10), Mix(Start, Pivot, 100, 149 * 149));
    EXPECT_EQ(Top(*squared, 149), Pivot);
    EXPECT_EQ(Top(*squared, 190), Mix(Finish, Pivot, 100, 51 * 51));

    // Loaded values do not time; set back to the minimum they do, each at its own interval.
    ui::AdvanceClock(1000);
    EXPECT_TRUE(events.empty());
    linear->Set("Value", Variant(0.0));
    squared->Set("Percentual", Variant(0.0));
    ui::AdvanceClock(500);
    EXPECT_EQ(events,
              (std::vector<std::string>{"Linear.TimerChange 250 -1", "Squared.TimerChange 500 -1",
                                        "Linear.TimerChange 500 -1"}));
    events.clear();
    linear->Set("Value", Variant(20.0));
    ui::AdvanceClock(250);
    EXPECT_EQ(events, std::vector<std::string>{"Linear.TimerChange 750 3750"});
    linear->Set("Value", Variant(100.0));
    squared->Set("Value", Variant(100.0));
    events.clear();
    ui::AdvanceClock(2000);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(Top(*linear, 199), Mix(Start, Finish, 199, 200)); // every visible column

    // Saved and loaded into another form, the new values are what the file holds.
    const fs::path saved = dir_ / "saved.json";
    form.SaveFile(saved);
    control::Container again;
    again.LoadFile(saved);
    again.Show();
    EXPECT_EQ(again.Find("Linear")->Get("Value").ToDouble(), 100);
    EXPECT_EQ(again.Find("Squared")->Get("Percentual").ToDouble(), 100);
    EXPECT_EQ(again.Find("Gaussian")->Get("Value").ToDouble(), 25);
    again.SaveFile(dir_ / "again.json");
    EXPECT_EQ(Slurp(dir_ / "again.json"), Slurp(saved));
}

} // namespace
} // namespace tavelo::progressbox::library
