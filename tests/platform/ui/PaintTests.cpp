// What reaches the screen: z-order, clipping, retained drawing, the controls' looks, PNG.
#include "support/UiHarness.h"

#include "platform/gdi/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"
#include "platform/gdi/Png.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Form.h"
#include "platform/ui/HeadlessBackend.h"
#include "platform/ui/Label.h"
#include "platform/ui/PictureBox.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/WindowSystem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace gdi = tavelo::platform::gdi;
namespace ui = tavelo::platform::ui;
using tavelo::testsupport::UiHarness;

namespace {

// Checks drawn output, mainly by reading pixels back from the composed screen or from one window
// and comparing them with literal colours or with system colours, which Sys converts to a signed
// 32-bit value. Each test builds its own UiHarness, places controls in pixels, changes something
// and reads again, so a stale repaint shows up as a wrong colour. Colours hold blue, green and red
// from the high byte down, so 0x0000FF is red. Sample points are worked out from the placed
// rectangles and must be recalculated when a control is moved.
std::int32_t Sys(int index) {
    return static_cast<std::int32_t>(gdi::GetSysColor(index));
}

} // namespace

TEST(Paint, ChildrenAreComposedInZOrderAndClippedToTheirParent) {
    UiHarness h;
    h.form().setBackColor(0x0000FF); // red
    auto& lower = h.Place<ui::PictureBox>(10, 10, 50, 50);
    lower.setBorderStyle(0);
    lower.setBackColor(0x00FF00);
    auto& upper = h.Place<ui::PictureBox>(40, 40, 50, 50);
    upper.setBorderStyle(0);
    upper.setBackColor(0xFF0000);
    auto& inner = lower.Add<ui::PictureBox>(); // reaches past its parent's edge
    inner.setBorderStyle(0);
    inner.setBackColor(0x00FFFF);
    // Inside the picture box the units are twips, 15 to a pixel. The child starts at screen x 10 +
    // 30 = 40 and would run to 140, but its parent ends at 60, so x 45 shows it and x 65 must not.
    inner.Move(30 * 15, 0, 100 * 15, 10 * 15);
    EXPECT_EQ(h.ScreenPixel(5, 5), 0x0000FF);
    EXPECT_EQ(h.ScreenPixel(20, 30), 0x00FF00);
    EXPECT_EQ(h.ScreenPixel(50, 50), 0xFF0000); // upper covers lower
    EXPECT_EQ(h.ScreenPixel(45, 15), 0x00FFFF); // the grandchild inside its parent
    EXPECT_EQ(h.ScreenPixel(65, 15), 0x0000FF); // and cut off outside it
    // The point (50, 50) lies in both boxes, so only the z-order decides its colour, and it must
    // flip from blue to green.
    lower.BringToFront();
    EXPECT_EQ(h.ScreenPixel(50, 50), 0x00FF00);
    lower.setVisible(false);
    EXPECT_EQ(h.ScreenPixel(20, 30), 0x0000FF);
    EXPECT_EQ(h.ScreenPixel(800, 700), Sys(gdi::COLOR_BACKGROUND)); // the bare desktop
}

TEST(Paint, RetainedDrawingThroughHdcStaysAndClsClearsIt) {
    UiHarness h;
    auto& box = h.Place<ui::PictureBox>(10, 10, 40, 40);
    box.setBorderStyle(0);
    box.setBackColor(0xFFFFFF);
    h.Pump();
    gdi::HBRUSH brush = gdi::CreateSolidBrush(0x000000);
    gdi::RECT r{5, 5, 15, 15};
    // FillRect leaves out the right and bottom edges, so box pixels 5 to 14 turn black: (6, 6) is
    // inside and (20, 20) outside. The brush can go straight afterwards because the box keeps the
    // resulting pixels, not the call.
    gdi::FillRect(box.hDC(), &r, brush);
    gdi::DeleteObject(brush);
    box.Invalidate(); // a repaint must not lose it
    EXPECT_EQ(h.ScreenPixel(10 + 6, 10 + 6), 0x000000);
    EXPECT_EQ(h.ScreenPixel(10 + 20, 10 + 20), 0xFFFFFF);
    box.Move(10, 10, 60, 60); // growing keeps what fits
    EXPECT_EQ(h.ScreenPixel(10 + 6, 10 + 6), 0x000000);
    // Pixel 55 lies beyond the former 40-pixel width and height, so it checks that the newly
    // gained area is filled with the back colour.
    EXPECT_EQ(h.ScreenPixel(10 + 55, 10 + 55), 0xFFFFFF);
    box.Cls();
    auto& backend = dynamic_cast<ui::HeadlessBackend&>(ui::CurrentBackend());
    // Taken after Cls and directly before Refresh, so the one extra present can only come from
    // Refresh.
    const auto presented = backend.PresentCount();
    box.Refresh(); // on the screen now, without waiting for the queue
    EXPECT_EQ(backend.PresentCount(), presented + 1);
    EXPECT_EQ(h.ScreenPixel(10 + 6, 10 + 6), 0xFFFFFF);
}

TEST(Paint, TransparentLabelShowsItsContainerBehindTheText) {
    UiHarness h;
    h.form().setBackColor(0x336699);
    auto& opaque = h.Place<ui::Label>(10, 10, 80, 20);
    auto& clear = h.Place<ui::Label>(10, 40, 80, 20);
    clear.setBackStyle(0);
    opaque.setCaption("");
    clear.setCaption("");
    // Both captions are empty at this point, so a wrong colour comes from the background and
    // cannot be a stroke of text.
    EXPECT_EQ(h.ScreenPixel(50, 15), Sys(gdi::COLOR_BTNFACE));
    EXPECT_EQ(h.ScreenPixel(50, 45), 0x336699);
    clear.setCaption("MMMM");
    clear.setForeColor(0x000000);
    bool inked = false;
    // Glyph shapes depend on the font, so the test looks for one pixel that differs from the
    // form's colour within the label's left 30 columns, and stops at the first.
    for (int x = 10; x < 40 && !inked; ++x)
        for (int y = 40; y < 60 && !inked; ++y)
            inked = h.ScreenPixel(x, y) != 0x336699;
    EXPECT_TRUE(inked);
}

TEST(Paint, TextBoxDrawsItsSelectionHighlightedOnlyWhileFocused) {
    UiHarness h;
    auto& box = h.Place<ui::TextBox>(10, 10, 200, 24);
    box.setText("WWWWWWWW");
    box.setSelStart(2);
    box.setSelLength(4);
    // The middle of the selected run, characters 2 to 5. Its screen x is used below to sample the
    // form directly above the selection, where the highlight must not spill.
    const int mid = (box.CaretX(2) + box.CaretX(6)) / 2;
    const auto p = h.ScreenPointOf(box, mid, 4);
    // Find a pixel in the selected run that is not ink (the highlight behind the glyphs).
    auto highlighted = [&] {
        // Rows 3 to 19 keep the scan off the sunken edge of the 24-pixel box, and the two caret
        // positions limit it to the selected characters.
        for (int x = box.CaretX(2); x < box.CaretX(6); ++x)
            for (int y = 3; y < 20; ++y)
                if (h.WindowPixel(box, x, y) == Sys(gdi::COLOR_HIGHLIGHT)) return true;
        return false;
    };
    // The selection is already set here, so the missing highlight is due to the missing focus
    // alone.
    EXPECT_FALSE(highlighted());
    box.SetFocus();
    EXPECT_TRUE(highlighted());
    EXPECT_EQ(h.ScreenPixel(p.x, 1), Sys(gdi::COLOR_BTNFACE)); // above the box: the form
    // The sunken edge: shadow at the top-left, highlight at the bottom-right.
    EXPECT_EQ(h.WindowPixel(box, 0, 0), Sys(gdi::COLOR_BTNSHADOW));
    EXPECT_EQ(h.WindowPixel(box, 199, 23), Sys(gdi::COLOR_BTNHIGHLIGHT));
}

TEST(Paint, DefaultButtonBorderFollowsTheStyleBit) {
    UiHarness h;
    auto& button = h.Place<ui::CommandButton>(10, 10, 80, 25);
    // Column 0 at row 12 is halfway down the left edge, away from the corners. The same pixel is
    // read in all three states.
    EXPECT_EQ(h.WindowPixel(button, 0, 12), Sys(gdi::COLOR_3DLIGHT));
    button.SetFocus();
    EXPECT_EQ(h.WindowPixel(button, 0, 12), Sys(gdi::COLOR_WINDOWFRAME));
    const auto style = ui::GetWindowLongA(button.hWnd(), ui::GWL_STYLE);
    // Focus stays on the button while the bit is cleared, which shows that the border follows the
    // style and not the focus. The mask is complemented at LONG_PTR width so that the other style
    // bits survive.
    ui::SetWindowLongA(button.hWnd(), ui::GWL_STYLE, style & ~ui::LONG_PTR{ui::BS_DEFPUSHBUTTON});
    EXPECT_EQ(h.WindowPixel(button, 0, 12), Sys(gdi::COLOR_3DLIGHT));
}

TEST(Paint, ScreenshotsAreRealPngFiles) {
    UiHarness h;
    h.form().setBackColor(0x00FF00);
    auto& box = h.Place<ui::PictureBox>(0, 0, 30, 20);
    box.setBorderStyle(0);
    box.setBackColor(0x0000FF);
    const auto dir = std::filesystem::path(TAVELO_BINARY_DIR) / "ui-screenshots";
    std::filesystem::create_directories(dir);
    h.Screenshot((dir / "screen.png").string());
    ui::SaveWindowPng(box.hWnd(), (dir / "box.png").string());
    std::ifstream in(dir / "box.png", std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
    gdi::HBITMAP decoded = gdi::DecodePng(bytes);
    gdi::BITMAP info{};
    gdi::GetObjectA(decoded, sizeof info, &info);
    EXPECT_EQ(info.bmWidth, 30);
    // A bitmap's height can carry a sign for its row order, so only the magnitude is compared.
    EXPECT_EQ(std::abs(info.bmHeight), 20);
    gdi::DeleteObject(decoded);
    EXPECT_GT(std::filesystem::file_size(dir / "screen.png"), 100u);
    // A handle that names no window has to be reported by an exception.
    EXPECT_ANY_THROW(ui::SaveWindowPng(ui::HWND{12345678}, (dir / "none.png").string()));
}

TEST(Paint, PictureBoxShowsItsPictureAtTheTopLeftOverTheBackground) {
    UiHarness h;
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = 4;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    gdi::HBITMAP bitmap =
        gdi::CreateDIBSection(gdi::HDC{}, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    // Stops the test here on failure, since the loop below writes through the pointer that this
    // call fills in.
    ASSERT_TRUE(bitmap);
    auto* bytes = static_cast<std::uint8_t*>(bits);
    for (int row = 0; row < 4; ++row) // rows of 18 bytes padded to 20: blue, green, red
        for (int x = 0; x < 6; ++x) {
            // The last pixel, row 3 and x 5, starts at byte 3 * 20 + 5 * 3 = 75. All pixels get
            // the same red, so the order of the rows does not matter.
            std::uint8_t* p = bytes + row * 20 + x * 3;
            p[0] = 0;
            p[1] = 0;
            p[2] = 255;
        }
    auto& box = h.Place<ui::PictureBox>(20, 20, 30, 30);
    box.setBackColor(0xFFFFFF);
    box.setPicture(tavelo::platform::gdi::StdPicture::FromBitmap(bitmap));
    const int inset = box.ClientRect().left; // the sunken border
    EXPECT_EQ(h.ScreenPixel(20 + inset + 1, 20 + inset + 1), 0x0000FF);
    // (5, 3) is the far corner of the 6 by 4 picture. The next two checks step one pixel past its
    // right and bottom edges, so a stretched or shifted picture fails.
    EXPECT_EQ(h.ScreenPixel(20 + inset + 5, 20 + inset + 3), 0x0000FF);
    EXPECT_EQ(h.ScreenPixel(20 + inset + 6, 20 + inset + 1), 0xFFFFFF);
    EXPECT_EQ(h.ScreenPixel(20 + inset + 1, 20 + inset + 4), 0xFFFFFF);
    box.setAutoSize(true);
    // The border counts on both sides: an inset of 2 would give a width of 10.
    EXPECT_EQ(box.PixelWidth(), 6 + 2 * inset);
}

TEST(Paint, ButtonCaptionInTheSymbolFontDrawsTheTriangle) {
    UiHarness h;
    auto& button = h.Place<ui::CommandButton>(10, 10, 16, 22);
    gdi::StdFont marlett("Marlett", 10);
    button.setFont(marlett);
    button.setCaption("u");
    int ink = 0;
    // The window is 16 by 22, so this range leaves a three-pixel margin on each side and the
    // button's edges are not counted as ink.
    for (int y = 3; y < 19; ++y)
        for (int x = 3; x < 13; ++x)
            if (h.WindowPixel(button, x, y) == Sys(gdi::COLOR_BTNTEXT)) ++ink;
    EXPECT_GT(ink, 4); // a filled glyph, not a box or nothing
    // Shrinking the font shrinks the glyph.
    button.Font().setSize(4);
    // The size was changed through the button's own font, without a second setFont, so the repaint
    // has to notice that by itself. The same area is counted again to make the two totals
    // comparable.
    int small = 0;
    for (int y = 3; y < 19; ++y)
        for (int x = 3; x < 13; ++x)
            if (h.WindowPixel(button, x, y) == Sys(gdi::COLOR_BTNTEXT)) ++small;
    EXPECT_LT(small, ink);
}
