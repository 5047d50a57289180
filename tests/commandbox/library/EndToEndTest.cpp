// CommandBoxes the way a container meets them: a form file names them by programmatic
// identifier, the registry leads to the built libtavelo.so, the loaded library makes them,
// and they are drawn, clicked, keyed, hovered and saved back. Only the shared platform
// library is linked here, so the window system and the registry are the loaded library's.
#include "platform/com/Dispatch.h"
#include "platform/com/StdObjects.h"
#include "platform/control/Container.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/SysColors.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/Input.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Messages.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSystem.h"
#include "support/LoadedLibrary.h"
#include "support/TestPictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tavelo::commandbox::library {
namespace {

namespace fs = std::filesystem;
namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
namespace ui = platform::ui;
using platform::automation::Variant;

constexpr std::int32_t Red = 0x0000FF, Green = 0x00C000, Magenta = 0xFF00FF;

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A red 16 x 16 bitmap with a magenta border, and a green icon with a transparent corner.
bool Border(int x, int y) {
    return x == 0 || y == 0 || x == 15 || y == 15;
}
bool Corner(int x, int y) {
    return x < 4 && y < 4;
}
Variant BitmapPicture() {
    return com::PictureVariant(
        testsupport::MakeBitmap(16, 16, [](int x, int y) { return Border(x, y) ? Magenta : Red; }));
}
Variant IconPicture() {
    auto icon = testsupport::MakeIcon(
        16, 16, [](int x, int y) { return Corner(x, y) ? 0 : Green; }, Corner);
    // Through its file bytes, as a stored form carries it.
    return com::PictureVariant(gdi::LoadPictureFromBytes(icon->SaveToBytes()));
}

// Five buttons of 120 x 40 pixels, one per picture position, in both styles, and one
// with a caption and an access key.
persist::FormRecord StoredForm() {
    persist::FormRecord form;
    form.name = "frmButtons";
    form.caption = "Buttons";
    form.width = 9000;
    form.height = 6000;
    struct Button {
        const char* name;
        std::int32_t align, style;
        bool icon, mask, highlighted;
    };
    const Button buttons[] = {{"cmdLeft", 0, 1, false, false, true},
                              {"cmdRight", 1, 0, true, false, false},
                              {"cmdCenter", 2, 0, false, false, false},
                              {"cmdUp", 3, 1, true, false, false},
                              {"cmdDown", 4, 1, false, true, false}};
    int top = 150;
    for (const Button& b : buttons) {
        persist::ControlRecord r;
        r.progId = "Tavelo.CommandBox";
        r.name = b.name;
        r.extender = {150, top, 1800, 600, true, static_cast<std::int32_t>(form.controls.size()),
                      true};
        r.properties.Put("Picture", b.icon ? IconPicture() : BitmapPicture());
        if (b.align) r.properties.Put("AlignPicture", Variant(b.align));
        r.properties.Put("Text", Variant(std::string()));
        if (b.style != 1) r.properties.Put("Style", Variant(b.style));
        if (b.mask) r.properties.Put("UseMaskColor", Variant(true));
        if (b.highlighted) r.properties.Put("HighLighted", Variant(true));
        form.controls.push_back(std::move(r));
        top += 750;
    }
    persist::ControlRecord go;
    go.progId = "Tavelo.CommandBox";
    go.name = "cmdGo";
    go.extender = {2400, 150, 1800, 600, true, 5, true};
    go.properties.Put("Text", Variant(std::string("&Go")));
    form.controls.push_back(std::move(go));
    return form;
}

class EndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        gdi::SetTextAntialiasing(false);
        ASSERT_TRUE(library_.Register(TAVELO_LIBRARY_FILE));
        stored_ = library_.Dir() / "frmButtons.json";
        persist::WriteFormFile(stored_, StoredForm());
    }
    void TearDown() override { gdi::SetTextAntialiasing(true); }

    void Watch(control::Container& form) {
        form.OnEvent(
            [this](control::SitedControl& c, const com::FuncInfo& e, std::span<Variant> a) {
                if (e.name == "MouseMove") return;
                std::string s = c.Name() + "." + e.name;
                for (const auto& v : a)
                    s += " " + v.ToString();
                heard.push_back(s);
            });
    }
    static ui::POINT On(control::SitedControl& c, int x, int y) {
        ui::POINT p{x, y};
        ui::ClientToScreen(c.Host()->hWnd(), &p);
        return p;
    }
    static std::int32_t Pixel(control::SitedControl& c, int x, int y) {
        return ui::WindowPixel(c.Host()->hWnd(), x, y);
    }

    testsupport::LoadedLibrary library_{"commandbox-e2e"};
    fs::path stored_;
    std::vector<std::string> heard;
};

TEST_F(EndToEnd, StoredButtonsDrawReactAndSaveBack) {
    control::Container form;
    Watch(form);
    form.LoadFile(stored_);
    form.Show();
    ui::DoEvents();
    EXPECT_TRUE(heard.empty()); // loading raises nothing

    const std::int32_t face = static_cast<std::int32_t>(gdi::GetSysColor(15));
    const std::int32_t grayRed = 0x393939; // the weighted gray of pure red
    // Where each picture goes (16 x 16 in 120 x 40, spacing 5, inset 4 or 2), and what its
    // centre, its left edge and its top-left corner show.
    struct Expect {
        const char* name;
        int picX, picY;
        std::int32_t centre, edge, corner, frame00;
    };
    const std::int32_t shadow = static_cast<std::int32_t>(gdi::GetSysColor(16));
    const std::int32_t highlight = static_cast<std::int32_t>(gdi::GetSysColor(20));
    const Expect expected[] = {
        // Highlighted and not hot: the gray picture. First in the tab order, it has the
        // focus once the form is shown, and the inset it took then counts the focus.
        {"cmdLeft", 10, 12, grayRed, 0x4B4B4B, grayRed, shadow},
        // Icons: the transparent corner shows the background.
        {"cmdRight", 97, 12, Green, Green, face, highlight},
        {"cmdCenter", 52, 12, Red, Magenta, Red, highlight},
        {"cmdUp", 52, 9, Green, Green, face, shadow},
        // The mask colour turned into the background.
        {"cmdDown", 52, 15, Red, face, Red, shadow},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(e.name);
        control::SitedControl* c = form.Find(e.name);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(Pixel(*c, 0, 0), e.frame00);
        EXPECT_EQ(Pixel(*c, e.picX + 8, e.picY + 8), e.centre);
        EXPECT_EQ(Pixel(*c, e.picX, e.picY + 8), e.edge);
        EXPECT_EQ(Pixel(*c, e.picX + 1, e.picY + 1), e.corner);
        EXPECT_EQ(Pixel(*c, e.picX - 1, e.picY + 8), face);
        EXPECT_EQ(Pixel(*c, e.picX + 16, e.picY + 8), face);
    }

    // Untouched, the form saves back to an equal file.
    form.SaveFile(library_.Dir() / "untouched.json");
    EXPECT_EQ(Slurp(library_.Dir() / "untouched.json"), Slurp(stored_));

    // Mouse: a click on the captioned button.
    control::SitedControl& go = *form.Find("cmdGo");
    ui::POINT p = On(go, 60, 20);
    ui::InjectClick(ui::vbLeftButton, p.x, p.y);
    ui::DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"cmdGo.MouseDown 1 0 60 20",
                                               "cmdGo.MouseUp 1 0 60 20", "cmdGo.Click"}));
    EXPECT_EQ(Pixel(go, 2, 2), 0); // focused: the default outline
    heard.clear();

    // Keys: Enter clicks the focused button, Alt+G is its access key.
    ui::InjectKey(ui::VK_RETURN);
    ui::DoEvents();
    ui::InjectKeyDown('G', ui::vbAltMask);
    ui::InjectKeyUp('G', ui::vbAltMask);
    ui::DoEvents();
    EXPECT_EQ(heard, (std::vector<std::string>{"cmdGo.Click", "cmdGo.KeyPress 13", "cmdGo.Click",
                                               "cmdGo.KeyUp 71 4"}));

    // Hover: the highlighted button shows its coloured picture while the mouse is over it.
    control::SitedControl& left = *form.Find("cmdLeft");
    p = On(left, 60, 20);
    ui::InjectMouseMove(p.x, p.y);
    ui::DoEvents();
    EXPECT_EQ(Pixel(left, 10 + 8, 12 + 8), Red);
    p = On(go, 60, 20);
    ui::InjectMouseMove(p.x, p.y);
    ui::AdvanceClock(50);
    EXPECT_EQ(Pixel(left, 10 + 8, 12 + 8), grayRed);

    // Nothing the user did is a property: the saved form is still the stored one.
    form.SaveFile(library_.Dir() / "after.json");
    EXPECT_EQ(Slurp(library_.Dir() / "after.json"), Slurp(stored_));
    control::Container again;
    again.LoadFile(library_.Dir() / "after.json");
    again.SaveFile(library_.Dir() / "again.json");
    EXPECT_EQ(Slurp(library_.Dir() / "again.json"), Slurp(stored_));
}

} // namespace
} // namespace tavelo::commandbox::library
