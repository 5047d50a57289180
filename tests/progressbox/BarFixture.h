#pragma once
// A ProgressBox sited on a container form in the headless window system, with what the
// container hears (events with their arguments, property-change reports) and reads of the
// pixels the bar shows.
#include "progressbox/ProgressBox.h"
#include "support/ContainerLog.h"
#include "support/UiHarness.h"

#include "platform/com/Dispatch.h"
#include "platform/control/Container.h"
#include "platform/persist/PropertyBag.h"
#include "platform/ui/Timer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelo::progressbox::testing {

namespace com = platform::com;
namespace control = platform::control;
namespace persist = platform::persist;
using platform::automation::Variant;

class BarFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        Watch(form);
        form.Show();
        Place(101, 12);
    }

    // A new bar of width x height client pixels (no border), replacing the previous one.
    ProgressBox& Place(int width, int height) {
        if (sited) form.RemoveControl(*sited);
        bar = ProgressBox::Create();
        sited = &form.AddControl(bar, "Tavelo.ProgressBox", "ProgressBox1", 150, 150, width * 15,
                                 height * 15);
        Clear();
        return *bar;
    }
    // A bar loaded from a property bag (ReadProperties), replacing the previous one.
    ProgressBox& Load(const persist::PropertyBag& bag, int width = 101, int height = 12) {
        if (sited) form.RemoveControl(*sited);
        bar = ProgressBox::Create();
        persist::ControlRecord record;
        record.progId = "Tavelo.ProgressBox";
        record.name = "ProgressBox1";
        record.extender.left = 150;
        record.extender.top = 150;
        record.extender.width = width * 15;
        record.extender.height = height * 15;
        record.properties = bag;
        sited = &form.LoadControl(bar, record);
        Clear();
        return *bar;
    }

    void Watch(control::Container& c) { log.Watch(c); }
    void Clear() { log.Clear(); }

    platform::ui::Window& Surface() { return bar->Host().Window(); }
    // RGB (red in the low byte) of a client pixel of the bar.
    std::int32_t Pixel(int x, int y) { return harness.WindowPixel(Surface(), x, y); }
    bool TimerOn() { return bar->tmrTimes().Enabled(); }

    testsupport::UiHarness harness; // first: a fresh window system
    control::Container form;
    std::shared_ptr<ProgressBox> bar;
    control::SitedControl* sited = nullptr;
    testsupport::ContainerLog log;
    std::vector<std::string>& events = log.events;
    std::vector<std::string>& changed = log.changed;
};

} // namespace tavelo::progressbox::testing
