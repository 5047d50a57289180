// The General page the way a container meets it: the registry leads to the built
// libtavelo.so, the container sites a real CommandBox or ProgressBox, opens the property
// dialog for it (the page made through the registry by the name the control lists), and a
// person's clicks and keys edit the page and apply; the control's properties and pixels then
// change. Only the shared platform library is linked, so the window system and the registry
// are the ones the loaded library uses.
#include "support/LoadedLibrary.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/Dispatch.h"
#include "platform/com/Registry.h"
#include "platform/control/Container.h"
#include "platform/control/PropertyDialog.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Frame.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

namespace {

namespace com = tavelo::platform::com;
namespace control = tavelo::platform::control;
namespace ui = tavelo::platform::ui;
using tavelo::platform::automation::RuntimeError;
using tavelo::platform::automation::Variant;

class LoadedLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(library_.Register(TAVELO_LIBRARY_FILE));
        ui::SetIdleHook([this] {
            if (steps_.empty()) return false;
            auto step = std::move(steps_.front());
            steps_.pop_front();
            step();
            return true;
        });
    }
    void TearDown() override { ui::SetIdleHook({}); }

    // A real control on the form, or nullptr while this build carries no factory for it.
    control::SitedControl* Site(control::Container& form, const char* progId, const char* name) {
        try {
            return &form.AddControl(progId, name, 300, 300, 2400, 600);
        } catch (const RuntimeError& e) {
            if (e.number() != com::CannotCreateObject) throw;
            return nullptr;
        }
    }
    // The first field of the General page by that name (the page is the dialog's first).
    template <class T> static T& Field(control::PropertyDialog& d, const std::string& name) {
        T* found = nullptr;
        std::function<void(ui::Window&)> walk = [&](ui::Window& w) {
            for (auto& child : w.Children()) {
                if (!found && child->Name() == name && dynamic_cast<T*>(child.get()))
                    found = static_cast<T*>(child.get());
                walk(*child);
            }
        };
        walk(d.Page(0).Window());
        if (!found) throw std::runtime_error("no field " + name);
        return *found;
    }
    static void QueueClick(const ui::Window& w, int x = 5, int y = 5) {
        const ui::POINT o = w.ClientOriginOnScreen();
        ui::InjectClick(1, o.x + x, o.y + y);
    }
    static void QueueRetype(ui::TextBox& box, const std::string& text) {
        QueueClick(box);
        ui::InjectKey(ui::VK_HOME);
        for (std::size_t i = 0; i < box.Text().size(); ++i)
            ui::InjectKey(ui::VK_DELETE);
        ui::InjectText(text);
    }
    // A checksum of what the control shows.
    static std::uint64_t Pixels(control::SitedControl& c) {
        ui::UpdateWindows();
        const ui::Window& w = c.Host()->Window();
        std::uint64_t sum = 0;
        for (int i = 0; i < w.SurfaceWidth() * w.SurfaceHeight(); ++i)
            sum = sum * 1099511628211ull + w.SurfacePixels()[i];
        return sum;
    }

    tavelo::testsupport::LoadedLibrary library_{"page-e2e"};
    std::deque<std::function<void()>> steps_;
};

TEST_F(LoadedLibrary, TheGeneralPageIsMadeThroughTheRegistry) {
    com::DispatchPtr page = com::CreateObject("Tavelo.General");
    ASSERT_NE(page, nullptr);
    control::PropertyPage* host = control::HostOfPage(*page);
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->WidthTwips(), 5160);
    EXPECT_EQ(host->HeightTwips(), 3495);
    host->Close();
}

TEST_F(LoadedLibrary, ADialogOnARealCommandBoxChangesItsPropertiesAndPixels) {
    control::Container form;
    form.SetSize(6000, 4000);
    control::SitedControl* button = Site(form, "Tavelo.CommandBox", "Command1");
    if (!button) GTEST_SKIP() << "this build has no CommandBox yet";
    form.Show();
    button->Set("Text", Variant(std::string("Save")));
    const std::uint64_t before = Pixels(*button);
    control::PropertyDialog dialog({button->ObjectPtr()});
    EXPECT_TRUE(Field<ui::Frame>(dialog, "fraGeneral").Visible()); // panel 0
    // Interleave shows in the container's units: 5 pixels are 75 twips.
    EXPECT_EQ(Field<ui::TextBox>(dialog, "txtInterleave").Text(), "75");
    steps_.push_back([&] {
        QueueRetype(Field<ui::TextBox>(dialog, "txtText"), "Open the file");
        QueueRetype(Field<ui::TextBox>(dialog, "txtInterleave"), "30");
        QueueClick(Field<ui::CheckBox>(dialog, "chkShowFocusRect"));
        QueueClick(Field<ui::CheckBox>(dialog, "chkHighLighted"));
        QueueClick(Field<ui::CheckBox>(dialog, "chkUseMaskColor"));
        QueueClick(Field<ui::CheckBox>(dialog, "chkEnabled"));
        QueueClick(dialog.cmdOK);
    });
    dialog.Show();
    EXPECT_FALSE(dialog.Form().IsLoaded());
    EXPECT_EQ(button->Get("Text").ToString(), "Open the file");
    EXPECT_EQ(button->Get("Interleave").ToLong(), 30);
    EXPECT_EQ(button->Get("Enabled").ToBoolean(), false);
    EXPECT_NE(Pixels(*button), before);
}

TEST_F(LoadedLibrary, ADialogOnARealProgressBoxChangesItsPropertiesAndPixels) {
    control::Container form;
    form.SetSize(6000, 4000);
    control::SitedControl* bar = Site(form, "Tavelo.ProgressBox", "Progress1");
    if (!bar) GTEST_SKIP() << "this build has no ProgressBox yet";
    form.Show();
    const std::uint64_t before = Pixels(*bar);
    control::PropertyDialog dialog({bar->ObjectPtr()});
    const bool showPercentual = bar->Get("ShowPercentual").ToBoolean();
    steps_.push_back([&] {
        QueueRetype(Field<ui::TextBox>(dialog, "txtTimerChangedInterval"), "500");
        QueueRetype(Field<ui::TextBox>(dialog, "txtPercentual"), "10");
        QueueRetype(Field<ui::TextBox>(dialog, "txtMaxValue"), "200");
        QueueRetype(Field<ui::TextBox>(dialog, "txtMinValue"), "0");
        QueueClick(Field<ui::CheckBox>(dialog, "chkShowPercentual"));
        QueueRetype(Field<ui::TextBox>(dialog, "txtValue"), "150");
        QueueClick(Field<ui::CheckBox>(dialog, "chkEnabledPB"));
        QueueRetype(Field<ui::TextBox>(dialog, "txtTextPB"), "Copying ");
        QueueClick(dialog.cmdOK);
    });
    dialog.Show();
    EXPECT_FALSE(dialog.Form().IsLoaded());
    EXPECT_EQ(bar->Get("TimerChangedInterval").ToLong(), 500);
    EXPECT_EQ(bar->Get("MaxValue").ToDouble(), 200);
    EXPECT_EQ(bar->Get("MinValue").ToDouble(), 0);
    EXPECT_EQ(bar->Get("ShowPercentual").ToBoolean(), !showPercentual);
    EXPECT_EQ(bar->Get("Value").ToDouble(), 150); // written after the percentage
    EXPECT_EQ(bar->Get("Enabled").ToBoolean(), false);
    EXPECT_EQ(bar->Get("Text").ToString(), "Copying ");
    EXPECT_NE(Pixels(*bar), before);
}

} // namespace
