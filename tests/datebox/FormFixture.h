#pragma once
// A DateBox sited on a container form in the headless window system, with helpers that
// drive it by real key and mouse input and record what the container hears.
#include "datebox/DateBox.h"
#include "datebox/DateBoxHost.h"
#include "support/UiHarness.h"

#include "platform/com/Dispatch.h"
#include "platform/control/Container.h"
#include "platform/dates/Dates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tavelo::datebox::testing {

namespace control = platform::control;
namespace com = platform::com;
namespace dates = platform::dates;
namespace ui = platform::ui;
using automation::Date;
using automation::Variant;

inline Date Ymd(int y, int m, int d) {
    return dates::DateSerial(y, m, d);
}

class FormFixture : public ::testing::Test {
  protected:
    // Today is pinned to 15 June 2024, noon.
    void SetUp() override {
        dates::SetNowProvider([] { return Date(Ymd(2024, 6, 15).value() + 0.5); });
        Watch(form);
        form.Show();
        box = DateBox::Create();
        sited = &form.AddControl(box, "Tavelo.DateBox", "DateBox1", 150, 150, 1800, 330);
        events.clear();
        changed.clear();
    }
    void TearDown() override { dates::SetNowProvider({}); }

    // Records the events ("KeyDown 51 0") and property-change reports of a container.
    void Watch(control::Container& c) {
        c.OnEvent([this](control::SitedControl&, const com::FuncInfo& e, std::span<Variant> args) {
            std::string s = e.name;
            for (const auto& a : args)
                s += " " + a.ToString();
            events.push_back(s);
        });
        c.OnPropertyChanged(
            [this](control::SitedControl&, std::string_view name) { changed.emplace_back(name); });
    }
    // A second form that creates stored DateBoxes.
    static void CreatesDateBoxes(control::Container& c) {
        c.SetObjectCreator([](std::string_view) {
            return std::static_pointer_cast<com::Dispatchable>(DateBox::Create());
        });
    }

    ui::TextBox& Box(int i) { return box->Controls()->txtData(i); }
    ui::Label& Separator(int i) { return box->Controls()->lblSeparator(i); }
    const std::string& Text(int i) { return Box(i).Text(); }
    int SelStart(int i) { return Box(i).SelStart(); }
    int SelLength(int i) { return Box(i).SelLength(); }
    // The field box that has the focus, 0 for none.
    int Focused() {
        for (int i = 1; i <= box->Controls()->txtData.UBound(); ++i)
            if (Box(i).HasFocus()) return i;
        return 0;
    }

    void Key(int virtualKey, int shift = 0) { harness.Key(virtualKey, shift); }
    void Type(std::string_view keys) {
        for (char c : keys)
            Key(c);
    }
    // A click into a field box: the focus goes there and the field is selected. The clock
    // moves on first, so that two clicks in a row never make a double click.
    void Focus(int i) {
        harness.Advance(1000);
        harness.ClickOn(Box(i), 2, 2);
    }
    void Pattern(const std::string& p) {
        box->setDateFormat(p);
        Focus(1);
        events.clear();
    }

    // The texts of the boxes and labels in pattern order, joined by "|".
    std::string Shown() {
        std::string s;
        bool first = true;
        for (const auto& r : box->Fields()) {
            if (!first) s += "|";
            first = false;
            s += r.IsLiteral ? Separator(r.Control).Caption() : Box(r.Control).Text();
        }
        return s;
    }
    int Count(const std::string& name) const {
        return static_cast<int>(std::count(events.begin(), events.end(), name));
    }

    testsupport::UiHarness harness; // first: a fresh window system
    control::Container form;
    std::shared_ptr<DateBox> box;
    control::SitedControl* sited = nullptr;
    std::vector<std::string> events;
    std::vector<std::string> changed;
};

} // namespace tavelo::datebox::testing
