#pragma once
// CommandBoxes sited on a shown container form in the headless window system, with small
// picture fixtures, pixel reads of the button's own surface, and a recorder of what the
// container hears. Text is drawn without antialiasing here, so caption pixels carry exactly
// the colour they were drawn in.
#include "commandbox/CommandBox.h"
#include "support/TestPictures.h"
#include "support/UiHarness.h"

#include "platform/com/Dispatch.h"
#include "platform/control/Container.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/SysColors.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::commandbox::testing {

namespace control = platform::control;
namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;
using platform::automation::Variant;

// RGB (red in the low byte) of a system colour.
inline std::int32_t Sys(int index) {
    return static_cast<std::int32_t>(gdi::GetSysColor(index));
}
inline constexpr int ColorHighlight = 20, ColorLight = 22, ColorShadow = 16, ColorDark = 21,
                     ColorFace = 15, ColorText = 18;

using testsupport::MakeBitmap;
using testsupport::MakeIcon;

// A picture of one colour.
inline std::shared_ptr<gdi::StdPicture> Solid(int w, int h, std::int32_t colour) {
    return MakeBitmap(w, h, [colour](int, int) { return colour; });
}

// RGB of surface pixel (x, y), y counted from the top as shown.
inline std::int32_t SurfacePixel(const gfx::clsGFX_2D& s, int x, int y) {
    const std::uint8_t* p = s.Get_ptrDIBSection() +
                            static_cast<std::size_t>(s.Get_Height() - 1 - y) *
                                static_cast<std::size_t>(s.Get_BytesPerScanLine()) +
                            3 * static_cast<std::size_t>(x);
    return p[2] | (p[1] << 8) | (p[0] << 16);
}

class ButtonFixture : public ::testing::Test {
  public:
    void SetUp() override {
        gdi::SetTextAntialiasing(false);
        form.OnEvent(
            [this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> args) {
                std::string s = c.Name() + "." + e.name;
                for (const auto& a : args)
                    s += " " + a.ToString();
                events.push_back(s);
            });
        form.OnPropertyChanged([this](control::SitedControl& c, std::string_view name) {
            changed.push_back(c.Name() + ":" + std::string(name));
        });
        form.Show();
    }
    void TearDown() override { gdi::SetTextAntialiasing(true); }

    // A new button of w x h pixels at (left, top) pixels of the form.
    CommandBox& Place(int w, int h, const std::string& name = "CommandBox1", int left = 10,
                      int top = 10) {
        auto box = CommandBox::Create();
        boxes.push_back(box);
        sites.push_back(
            &form.AddControl(box, "Tavelo.CommandBox", name, left * 15, top * 15, w * 15, h * 15));
        events.clear();
        changed.clear();
        return *box;
    }
    control::SitedControl& Site(std::size_t i = 0) { return *sites.at(i); }

    static ui::Control& Surface(CommandBox& b) { return b.UserControl.Window(); }
    std::int32_t Pixel(CommandBox& b, int x, int y) {
        return harness.WindowPixel(Surface(b), x, y);
    }
    // Screen point of a pixel of the button.
    ui::POINT At(CommandBox& b, int x, int y) { return harness.ScreenPointOf(Surface(b), x, y); }
    void MoveTo(CommandBox& b, int x, int y) {
        const ui::POINT p = At(b, x, y);
        harness.MouseMove(p.x, p.y);
    }
    // Events heard since the last call, joined by ", ", MouseMove left out.
    std::string Heard() {
        std::string out;
        for (const auto& e : events) {
            if (e.find(".MouseMove") != std::string::npos) continue;
            if (!out.empty()) out += ", ";
            out += e;
        }
        events.clear();
        return out;
    }

    testsupport::UiHarness harness; // first: a fresh window system
    control::Container form;
    std::vector<std::shared_ptr<CommandBox>> boxes;
    std::vector<control::SitedControl*> sites;
    std::vector<std::string> events;
    std::vector<std::string> changed;
};

} // namespace tavelo::commandbox::testing
