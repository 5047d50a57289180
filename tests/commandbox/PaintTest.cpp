// Layout and painting on real surfaces: frame colours row by row and column by column for
// both styles, the default outline, the focus rectangle, the pressed look, the embossed
// disabled caption, the highlight colour, and where picture and caption go for every
// picture alignment.
#include "ButtonFixture.h"

#include "platform/gdi/CodePage.h"

#include <optional>

namespace tavelo::commandbox::testing {
namespace {

constexpr std::int32_t Back = 0x00E0C0A0; // a background no frame colour shares
constexpr std::int32_t Black = 0;
constexpr std::int32_t Red = 0x000000FF, Blue = 0x00FF0000;

// An inclusive rectangle of pixels that must all have one colour.
struct Span {
    int x0, y0, x1, y1;
    std::int32_t colour; // RGB; the system colours through Sys()
};

enum class Look { Plain, Default, Focused, FocusedNoRect, Pressed };

struct FrameCase {
    const char* name;
    std::int32_t style;
    int w, h;
    Look look;
    std::vector<Span> spans;
};

class Painting : public ButtonFixture {
  protected:
    CommandBox& Button(int w, int h, std::int32_t style) {
        CommandBox& b = Place(w, h);
        b.setText("");
        b.setBackColor(static_cast<OLE_COLOR>(Back));
        b.setstyle(style);
        return b;
    }
    void Apply(CommandBox& b, Look look) {
        switch (look) {
        case Look::Plain:
            break;
        case Look::Default:
            form.SetDefaultButton(&Site(sites.size() - 1));
            break;
        case Look::FocusedNoRect:
            b.setShowFocusRect(false);
            [[fallthrough]];
        case Look::Focused:
            ASSERT_TRUE(Surface(b).SetFocus());
            break;
        case Look::Pressed:
            b.MouseDown(1, 0, 1, 1); // the press notification, without the focus it brings
            break;
        }
    }
    // The smallest rectangle holding every pixel of `colour` inside [x0, x1] x [y0, y1].
    std::optional<gdi::RECT> Ink(CommandBox& b, std::int32_t colour, int x0, int y0, int x1,
                                 int y1) {
        std::optional<gdi::RECT> box;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                if (Pixel(b, x, y) != colour) continue;
                if (!box) box = gdi::RECT{x, y, x, y};
                box->left = std::min<int>(box->left, x), box->right = std::max<int>(box->right, x);
                box->top = std::min<int>(box->top, y), box->bottom = std::max<int>(box->bottom, y);
            }
        return box;
    }
    // The caption's height as the drawing call measures it in the button's font.
    int CaptionHeight(CommandBox& b, const std::string& text, int width) {
        gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::SelectObject(dc, b.Font()->Handle());
        const std::string ansi = gdi::Utf8ToSystemCodePage(text);
        gdi::RECT r{0, 0, width, 0};
        gdi::DRAWTEXTPARAMS params;
        gdi::DrawTextExA(dc, ansi.c_str(), static_cast<int>(ansi.size()), &r,
                         gdi::DT_CALCRECT | gdi::DT_WORDBREAK, &params);
        gdi::DeleteDC(dc);
        return r.bottom - r.top;
    }
};

const std::vector<FrameCase>& FrameCases() {
    const int hi = Sys(ColorHighlight), li = Sys(ColorLight), sh = Sys(ColorShadow),
              dk = Sys(ColorDark);
    static const std::vector<FrameCase> cases = {
        {"StandardRaised",
         0,
         100,
         30,
         Look::Plain,
         {{0, 0, 98, 0, hi},
          {0, 0, 0, 28, hi},
          {1, 1, 96, 1, li},
          {1, 1, 1, 27, li},
          {1, 28, 97, 28, sh},
          {98, 1, 98, 28, sh},
          {0, 29, 99, 29, dk},
          {99, 0, 99, 29, dk},
          {2, 2, 97, 27, Back}}},
        {"StandardDefault",
         0,
         100,
         30,
         Look::Default,
         {{0, 0, 99, 0, Black},
          {0, 29, 99, 29, Black},
          {0, 0, 0, 29, Black},
          {99, 0, 99, 29, Black},
          {1, 1, 97, 1, hi},
          {1, 1, 1, 27, hi},
          {1, 28, 98, 28, dk},
          {98, 1, 98, 28, dk},
          {97, 2, 97, 27, sh}}},
        {"StandardPressed",
         0,
         100,
         30,
         Look::Pressed,
         {{0, 0, 99, 0, sh},
          {0, 29, 99, 29, sh},
          {0, 0, 0, 29, sh},
          {99, 0, 99, 29, sh},
          {1, 1, 98, 28, Back}}},
        {"StandardFocusedWithoutRect",
         0,
         100,
         30,
         Look::FocusedNoRect,
         {{0, 0, 99, 0, Black},
          {0, 0, 0, 29, Black},
          {1, 1, 97, 1, hi},
          {3, 3, 96, 3, Back},
          {3, 3, 3, 26, Back}}},
        {"DoubleBorderRaised",
         1,
         100,
         30,
         Look::Plain,
         {{0, 0, 98, 0, sh},
          {0, 0, 0, 28, sh},
          {1, 1, 97, 1, dk},
          {1, 1, 1, 27, dk},
          {1, 28, 97, 28, li},
          {98, 1, 98, 28, li},
          {0, 29, 99, 29, hi},
          {99, 0, 99, 29, hi},
          {2, 2, 96, 2, hi},
          {2, 2, 2, 26, hi},
          {2, 27, 97, 27, dk},
          {97, 2, 97, 27, dk},
          {96, 3, 96, 26, sh},
          {4, 4, 95, 25, Back}}},
        {"DoubleBorderDefault",
         1,
         100,
         30,
         Look::Default,
         {{2, 2, 97, 2, Black},
          {2, 27, 97, 27, Black},
          {2, 2, 2, 27, Black},
          {97, 2, 97, 27, Black},
          {3, 3, 95, 3, hi},
          {3, 3, 3, 25, hi},
          {3, 26, 96, 26, dk},
          {96, 3, 96, 26, dk},
          {0, 0, 98, 0, sh},
          {0, 29, 99, 29, hi}}},
        {"DoubleBorderPressed",
         1,
         100,
         30,
         Look::Pressed,
         {{2, 2, 97, 2, sh},
          {2, 27, 97, 27, sh},
          {2, 2, 2, 27, sh},
          {97, 2, 97, 27, sh},
          {3, 3, 96, 26, Back},
          {1, 1, 97, 1, dk}}},
        {"StandardRaised120x40",
         0,
         120,
         40,
         Look::Plain,
         {{0, 0, 118, 0, hi}, {0, 39, 119, 39, dk}, {119, 0, 119, 39, dk}, {118, 1, 118, 38, sh}}},
    };
    return cases;
}

TEST_F(Painting, FramesOfBothStylesInEveryLook) {
    for (const FrameCase& c : FrameCases()) {
        SCOPED_TRACE(c.name);
        CommandBox& b = Button(c.w, c.h, c.style);
        Apply(b, c.look);
        for (const Span& s : c.spans)
            for (int y = s.y0; y <= s.y1; ++y)
                for (int x = s.x0; x <= s.x1; ++x)
                    ASSERT_EQ(Pixel(b, x, y), s.colour) << "at (" << x << ", " << y << ")";
        form.SetDefaultButton(nullptr);
        form.RemoveControl(Site(sites.size() - 1));
    }
}

TEST_F(Painting, FocusRectangleIsDottedInsideTheDefaultOutline) {
    // Standard: left and top d + 2, right and bottom exclusive at Ws - d - 2.
    CommandBox& standard = Button(100, 30, 0);
    ASSERT_TRUE(Surface(standard).SetFocus());
    const std::int32_t inverted = Back ^ 0xFFFFFF;
    EXPECT_EQ(Pixel(standard, 3, 3), inverted);
    EXPECT_EQ(Pixel(standard, 4, 3), Back);
    EXPECT_EQ(Pixel(standard, 5, 3), inverted);
    EXPECT_EQ(Pixel(standard, 3, 25), inverted); // the left side, down to bottom - 1 = 26
    EXPECT_EQ(Pixel(standard, 96, 26) == inverted || Pixel(standard, 95, 26) == inverted, true);
    EXPECT_EQ(Pixel(standard, 97, 27), Sys(ColorShadow)); // outside it: the frame

    // Double Border: four pixels further in than the default outline's corner.
    form.RemoveControl(Site());
    CommandBox& doubled = Button(100, 30, 1);
    ASSERT_TRUE(Surface(doubled).SetFocus());
    EXPECT_EQ(Pixel(doubled, 5, 5), inverted);
    EXPECT_EQ(Pixel(doubled, 6, 5), Back);
    EXPECT_EQ(Pixel(doubled, 4, 4), Sys(ColorLight));

    // Losing the focus removes outline and rectangle alike.
    ui::SetFocus(nullptr);
    EXPECT_EQ(Pixel(doubled, 5, 5), Back);
    EXPECT_EQ(Pixel(doubled, 2, 2), Sys(ColorHighlight));
}

TEST_F(Painting, PressingShiftsPictureAndCaptionByOnePixel) {
    CommandBox& b = Button(120, 40, 0);
    b.setForeColor(static_cast<OLE_COLOR>(Blue));
    b.setPicture(Solid(16, 16, Red));
    b.setText("Ok");
    const int px = b.PicX(), py = b.PicY();
    EXPECT_EQ(Pixel(b, px, py), Red);
    const auto text = Ink(b, Blue, 0, 0, 119, 39);
    ASSERT_TRUE(text);

    b.MouseDown(1, 0, 1, 1);
    EXPECT_EQ(Pixel(b, px, py), Back);
    EXPECT_EQ(Pixel(b, px + 1, py + 1), Red);
    EXPECT_EQ(Pixel(b, px + 16, py + 16), Red);
    const auto pressed = Ink(b, Blue, 0, 0, 119, 39);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(pressed->left, text->left + 1);
    EXPECT_EQ(pressed->top, text->top + 1);
    EXPECT_EQ(pressed->right, text->right + 1);
    // Nothing moved in the layout itself.
    EXPECT_EQ(b.PicX(), px);
}

TEST_F(Painting, DisabledCaptionIsEmbossedWhateverTheForeColor) {
    CommandBox& b = Button(120, 40, 0);
    b.setForeColor(static_cast<OLE_COLOR>(Red));
    b.setText("Disabled");
    b.setEnabled(false);
    const int in = b.Inset() + 1;
    EXPECT_FALSE(Ink(b, Red, in, in, 119 - in, 39 - in));
    const auto shadow = Ink(b, Sys(ColorShadow), in, in, 119 - in, 39 - in);
    const auto light = Ink(b, Sys(ColorHighlight), in, in, 119 - in, 39 - in);
    ASSERT_TRUE(shadow);
    ASSERT_TRUE(light);
    EXPECT_EQ(light->right, shadow->right + 1);
    EXPECT_EQ(light->bottom, shadow->bottom + 1);
    EXPECT_EQ(b.ForeColor(), static_cast<OLE_COLOR>(Red)); // the text colour comes back
}

TEST_F(Painting, HighlightedCaptionAndPictureFollowTheHotState) {
    CommandBox& b = Button(120, 40, 0);
    b.setForeColor(static_cast<OLE_COLOR>(Blue));
    b.setForeColorHighLighted(static_cast<OLE_COLOR>(Red));
    b.setHighLighted(true);
    b.setText("Hot");
    b.setPicture(Solid(16, 16, 0x0000C000)); // green: its gray is not green
    const int px = b.PicX(), py = b.PicY();
    const std::int32_t gray = SurfacePixel(*b.Pictures(1), 0, 0);
    EXPECT_EQ(Pixel(b, px, py), gray);
    EXPECT_TRUE(Ink(b, Blue, 0, 0, 119, 39));

    MoveTo(b, 60, 20);
    ASSERT_EQ(b.State(), CommandBox::StateHot);
    EXPECT_EQ(Pixel(b, px, py), 0x0000C000);
    EXPECT_TRUE(Ink(b, Red, 0, 0, 119, 39));
    EXPECT_FALSE(Ink(b, Blue, 0, 0, 119, 39));

    // Without a picture there is no hot state, so the caption keeps its colour.
    b.setPicture(nullptr);
    MoveTo(b, 61, 20);
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture);
    EXPECT_TRUE(Ink(b, Blue, 0, 0, 119, 39));
    EXPECT_FALSE(Ink(b, Red, 0, 0, 119, 39));
}

// Where picture and caption go, for a 16 x 16 picture in a 120 x 40 Double Border button
// (inset 4, interleave 5 pixels); TH is the caption height measured at the caption's width.
struct PlacementCase {
    std::int32_t align;
    const char* text;
    int picX, picY;              // the picture's corner
    int left, right;             // the caption's sides
    std::function<int(int)> top; // the caption's top from TH
};

TEST_F(Painting, PictureAndCaptionPlacesForEveryAlignment) {
    const std::vector<PlacementCase> cases = {
        {0, "Left", 9, 12, 30, 111, [](int th) { return (40 - th) / 2; }},
        {1, "Right", 95, 12, 9, 90, [](int th) { return (40 - th) / 2; }},
        // Center: one spacing between, the caption half a spacing lower than that.
        {2, "Mid", 52, 0, 9, 111, [](int th) { return (40 - th - 16) / 2 + 16 + 5; }},
        {2, "", 52, 12, 9, 111, [](int th) { return (40 - th - 16) / 2 + 16 + 5; }},
        {3, "Up", 52, 9, 9, 111, [](int) { return 4 + 5 + 16 + 5; }},
        {3, "", 52, 9, 9, 111, [](int) { return 30; }}, // and height 0
        {4, "Down", 52, 15, 9, 111, [](int th) { return 40 - 4 - 5 - 16 - 5 - th; }},
    };
    for (const PlacementCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.align) + " \"" + c.text + "\"");
        CommandBox& b = Button(120, 40, 1);
        b.setPicture(Solid(16, 16, Red));
        b.setText(c.text);
        b.setAlignPicture(c.align);
        const int th = CaptionHeight(b, c.text, c.right - c.left);
        if (!*c.text) {
            EXPECT_EQ(th, 0); // an empty caption takes no height
        }
        const int picY = c.align == 2 && *c.text ? (40 - 16 - th - 5) / 2 : c.picY;
        EXPECT_EQ(b.PicX(), c.picX);
        EXPECT_EQ(b.PicY(), picY);
        EXPECT_EQ(b.TextRect().left, c.left);
        EXPECT_EQ(b.TextRect().right, c.right);
        EXPECT_EQ(b.TextRect().top, c.top(th));
        EXPECT_EQ(b.TextRect().bottom, c.top(th) + th);
        // The picture is painted where the layout put it (the frame may cover its edge),
        // and nothing left of it.
        EXPECT_EQ(Pixel(b, b.PicX() + 8, b.PicY() + 8), Red);
        EXPECT_EQ(Pixel(b, b.PicX() + 15, b.PicY() + 15), Red);
        EXPECT_NE(Pixel(b, b.PicX() - 1, b.PicY() + 8), Red);
        EXPECT_NE(Pixel(b, b.PicX() + 16, b.PicY() + 8), Red);
        form.RemoveControl(Site(sites.size() - 1));
    }
}

TEST_F(Painting, WithoutAPictureTheCaptionTakesTheWholeWidth) {
    CommandBox& b = Button(120, 40, 1);
    b.setText("No picture");
    EXPECT_EQ(b.TextRect().left, 9);
    EXPECT_EQ(b.TextRect().right, 111);
    b.setAlignPicture(1);
    EXPECT_EQ(b.TextRect().right, 111);
}

TEST_F(Painting, UnknownAlignmentKeepsThePlacesAndRepaints) {
    CommandBox& b = Button(120, 40, 1);
    b.setPicture(Solid(16, 16, Red));
    b.setText("Seven");
    b.setAlignPicture(1);
    const int picX = b.PicX();
    const gdi::RECT text = b.TextRect();
    const auto before = b.RedrawCount();
    b.setAlignPicture(7);
    EXPECT_EQ(b.AlignPicture(), 7);
    EXPECT_EQ(b.PicX(), picX);
    EXPECT_EQ(b.TextRect().left, text.left);
    EXPECT_EQ(b.TextRect().right, text.right);
    EXPECT_EQ(b.RedrawCount(), before + 1);
}

TEST_F(Painting, InsetFollowsStyleAndFocusOnlyWhenRecomputed) {
    CommandBox& b = Button(120, 40, 0);
    EXPECT_EQ(b.Inset(), 2);
    b.setstyle(1);
    EXPECT_EQ(b.Inset(), 4);
    b.setstyle(5); // unknown styles keep the inset and draw no frame
    EXPECT_EQ(b.Inset(), 4);
    EXPECT_EQ(Pixel(b, 0, 0), Back);
    b.setstyle(1);
    b.GotFocus(); // gaining the focus alone does not move the content
    EXPECT_EQ(b.Inset(), 4);
    b.setstyle(1);
    EXPECT_EQ(b.Inset(), 5);
}

} // namespace
} // namespace tavelo::commandbox::testing
