// A DateBox the way a container meets it: a form file names it by programmatic identifier,
// the registry leads to the built libtavelo.so, the loaded library makes the control, and
// the user types into it, opens its calendar and the form is saved again. Only the shared
// platform library is linked here, so the window system, the registry and the clock are the
// ones the loaded library uses.
#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/control/Container.h"
#include "platform/dates/Dates.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"
#include "support/LoadedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavelo::datebox::library {
namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace control = platform::control;
namespace dates = platform::dates;
namespace persist = platform::persist;
namespace ui = platform::ui;
using platform::automation::Date;
using platform::automation::Variant;

Date Ymd(int y, int m, int d) {
    return dates::DateSerial(y, m, d);
}

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A stored DateBox with a few properties away from their defaults. The stored MaxDate is the
// highest date a four-digit year field can take, so loading keeps it as it is.
constexpr const char* StoredForm = R"({
  "format": "tavelo-form", "version": 1,
  "form": { "name": "Form1", "caption": "Orders", "width": 4800, "height": 3600 },
  "controls": [
    { "progId": "Tavelo.DateBox", "name": "DateBox1",
      "extender": { "Left": 150, "Top": 150, "Width": 1800, "Height": 330,
                    "Visible": true, "TabIndex": 0, "TabStop": true },
      "properties": [
        { "name": "Value", "type": "Date", "value": 38051.0 },
        { "name": "SmallChange", "type": "Long", "value": 2 },
        { "name": "MinDate", "type": "Date", "value": 32874.0 },
        { "name": "MaxDate", "type": "Date", "value": 2951526.0 } ] } ] })";

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ui::ResetWindowSystem(1024, 768);
        ui::SetIdleHook([this] {
            if (idleSteps_.empty()) return false;
            auto step = std::move(idleSteps_.front());
            idleSteps_.pop_front();
            step();
            return true;
        });
        dates::SetNowProvider([] { return Date(Ymd(2024, 6, 15).value() + 0.5); });

        ASSERT_TRUE(library_.Register(TAVELO_LIBRARY_FILE));

        stored_ = dir_ / "Form1.json";
        std::ofstream(stored_) << StoredForm;
    }
    void TearDown() override {
        ui::SetIdleHook({});
        dates::SetNowProvider({});
    }

    // Records every event the container hears, with its arguments ("KeyDown 49 0").
    void Watch(control::Container& form) {
        form.OnEvent([this](control::SitedControl&, const com::FuncInfo& e, std::span<Variant> a) {
            std::string s = e.name;
            for (const auto& v : a)
                s += " " + v.ToString();
            events.push_back(s);
        });
    }
    static void Pump() { ui::DoEvents(); }
    static void Key(int vk) {
        ui::InjectKey(vk);
        Pump();
    }
    // A click into the first field box, at the left of the control's surface.
    static void ClickFirstField(control::SitedControl& c) {
        ui::POINT p{3, 0};
        const ui::HWND surface = c.Host()->hWnd();
        ui::ClientToScreen(surface, &p);
        p.y += static_cast<int>(c.Host()->ScaleHeight() / 15 / 2);
        ui::InjectClick(ui::vbLeftButton, p.x, p.y);
        Pump();
    }

    testsupport::LoadedLibrary library_{"datebox-e2e"};
    const fs::path& dir_ = library_.Dir();
    fs::path stored_;
    std::deque<std::function<void()>> idleSteps_;
    std::vector<std::string> events;
};

TEST_F(EndToEnd, StoredDateBoxLoadsTakesInputAndSavesBack) {
    control::Container form;
    Watch(form);
    form.LoadFile(stored_);
    form.Show();
    control::SitedControl* box = form.Find("DateBox1");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->ProgId(), "Tavelo.DateBox");
    EXPECT_EQ(box->Get("Value").ToString(), Variant(Ymd(2004, 3, 5)).ToString());
    EXPECT_TRUE(events.empty()); // loading raises nothing

    // Saved untouched, the form file comes back equal.
    form.SaveFile(dir_ / "untouched.json");
    EXPECT_EQ(persist::ReadFormFile(dir_ / "untouched.json"), persist::ReadFormFile(stored_));
    EXPECT_EQ(Slurp(dir_ / "untouched.json"),
              persist::SerializeForm(persist::ReadFormFile(stored_)));

    // Day 12, month 07, each key pressed and then released. A digit that fills its field
    // moves the focus on and lets pending messages run before its KeyDown is raised, so the
    // character it produced is reported first.
    ClickFirstField(*box);
    events.clear();
    for (char c : std::string("1207")) {
        ui::InjectKeyDown(c);
        Pump();
        ui::InjectKeyUp(c);
        Pump();
    }
    std::vector<std::string> expected;
    for (char c : std::string("1207")) {
        const std::string code = std::to_string(static_cast<int>(c));
        const bool fills = c == '2' || c == '7';
        const std::string down = "KeyDown " + code + " 0", press = "KeyPress " + code;
        expected.insert(expected.end(), {"Change", fills ? press : down, fills ? down : press,
                                         "KeyUp " + code + " 0"});
    }
    EXPECT_EQ(events, expected);

    // The month's last digit moved on to the year; Up steps it by SmallChange.
    events.clear();
    Key(38);
    EXPECT_EQ(events, (std::vector<std::string>{"Change", "KeyDown 38 0", "KeyUp 38 0"}));

    // F4 opens the calendar the loaded library carries; Right and Enter pick the next day.
    idleSteps_.push_back([] {
        ui::InjectKey(39);
        ui::InjectKey(13);
    });
    events.clear();
    Key(115);
    EXPECT_TRUE(idleSteps_.empty());
    EXPECT_EQ(std::count(events.begin(), events.end(), "Change"), 2);

    const Date typed = Ymd(2006, 7, 13);
    EXPECT_EQ(box->Get("Value").ToString(), Variant(typed).ToString());

    // Saved again and read into another form, the typed date is what the file holds.
    const fs::path saved = dir_ / "saved.json";
    form.SaveFile(saved);
    persist::FormRecord record = persist::ReadFormFile(saved);
    control::Container again;
    again.LoadFile(saved);
    again.Show();
    control::SitedControl* reloaded = again.Find("DateBox1");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->Get("Value").ToString(), Variant(typed).ToString());
    again.SaveFile(dir_ / "again.json");
    EXPECT_EQ(Slurp(dir_ / "again.json"), Slurp(saved));

    // Only the value differs from the stored form.
    const persist::FormRecord original = persist::ReadFormFile(stored_);
    EXPECT_EQ(record.name, original.name);
    EXPECT_EQ(record.caption, original.caption);
    ASSERT_EQ(record.controls.size(), 1u);
    const persist::ControlRecord& now = record.controls[0];
    const persist::ControlRecord& before = original.controls[0];
    EXPECT_EQ(now.progId, before.progId);
    EXPECT_EQ(now.extender, before.extender);
    ASSERT_EQ(now.properties.Size(), before.properties.Size());
    for (std::size_t i = 0; i < before.properties.Size(); ++i) {
        const auto& a = before.properties.Entries()[i];
        const auto& b = now.properties.Entries()[i];
        EXPECT_EQ(b.name, a.name);
        if (a.name != "Value") {
            EXPECT_TRUE(persist::SameValue(a.value, b.value)) << a.name;
        }
    }
    EXPECT_EQ(now.properties.ReadProperty("Value").ToString(), Variant(typed).ToString());
}

} // namespace
} // namespace tavelo::datebox::library
