// The bar as drawn: every visible column of each gradient style against the formulas worked
// out here independently, the degenerate sizes and ranges, and the caption, placed by its
// alignment and compared with the same text drawn into a reference context.
#include "BarFixture.h"

#include "frame/modControls.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cmath>

namespace tavelo::progressbox::testing {
namespace {

namespace gdi = platform::gdi;

constexpr std::int32_t Rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}
constexpr std::int32_t Start = Rgb(10, 200, 30), Finish = Rgb(250, 20, 121),
                       Pivot = Rgb(0, 90, 255), Back = Rgb(200, 200, 200);

// The colour of every column 0..W-1 of the surface, the formulas followed literally; -1 for a
// column left black.
std::vector<std::int32_t> Expected(int style, int W, double min, double max, double value) {
    std::vector<std::int32_t> out(W, style == 0 ? Back : 0);
    auto ch = [](std::int32_t c, int shift) { return double((c >> shift) & 255); };
    auto paint = [&](int x, auto channel) {
        int rgb[3];
        for (int i = 0; i < 3; ++i)
            rgb[i] = static_cast<int>(std::nearbyint(channel(i * 8)));
        out[x] = Rgb(rgb[0], rgb[1], rgb[2]);
    };
    if (style == 0) {
        const int xTo = static_cast<int>(std::nearbyint((value - min) * (W - 1) / (max - min))) - 1;
        for (int x = 0; x <= xTo; ++x)
            paint(x, [&](int s) {
                return ch(Start, s) + x * ((ch(Finish, s) - ch(Start, s)) / (W - 1));
            });
    } else if (style == 1 || style == 2) {
        const int p = static_cast<int>(std::nearbyint((value - min) * (W - 2) / (max - min)));
        auto sq = [&](double d) { return style == 2 ? std::nearbyint(d * d) : d; };
        if (p != 0)
            for (int x = 0; x <= p; ++x)
                paint(x, [&](int s) {
                    return ch(Start, s) + sq(x) * ((ch(Pivot, s) - ch(Start, s)) / sq(p));
                });
        for (int x = W - 1; x >= p; --x)
            paint(x, [&](int s) {
                return ch(Finish, s) -
                       sq((W - 1) - x) * ((ch(Finish, s) - ch(Pivot, s)) / sq((W - 1) - p));
            });
    }
    return out;
}

class Gradient : public BarFixture {
  protected:
    // A bar without caption in the test colours.
    void Colours(int style) {
        bar->setShowPercentual(false);
        bar->setBackColor(Back);
        bar->setStartColor(Start);
        bar->setFinishColor(Finish);
        bar->setPivotColor(Pivot);
        bar->setGradientStyle(style);
    }
    // Every visible pixel equals its column's colour.
    void ExpectColumns(const std::vector<std::int32_t>& columns, int SW, int SH) {
        for (int x = 0; x < SW; ++x)
            for (int y : {0, SH / 2, SH - 1})
                ASSERT_EQ(Pixel(x, y), columns[x]) << "column " << x << " row " << y;
    }
};

TEST_F(Gradient, ColumnsFollowTheFormulasForEachStyle) {
    struct Case {
        int width, height;
        double min, max;
    };
    for (const Case& c : {Case{101, 12, 0, 100}, Case{9, 5, 20, 70}, Case{37, 3, -1, 1}}) {
        Place(c.width, c.height);
        bar->setMaxValue(c.max);
        bar->setMinValue(c.min);
        for (int style : {0, 1, 2, 3, -1}) {
            Colours(style);
            for (double f : {0.0, 0.125, 0.37, 0.5, 0.875, 1.0}) {
                const double v = c.min + f * (c.max - c.min);
                SCOPED_TRACE(::testing::Message()
                             << "width " << c.width << " style " << style << " value " << v);
                bar->setValue(v);
                ExpectColumns(Expected(style, c.width + 1, c.min, c.max, v), c.width, c.height);
            }
        }
    }
}

TEST_F(Gradient, LinearEndsWhereTheFullWidthRampIs) {
    Colours(0);
    bar->setValue(50);
    EXPECT_NE(Pixel(49, 5), Back); // 50 x 101 / 100 = 50.5 rounds to 50: columns 0 to 49
    EXPECT_EQ(Pixel(50, 5), Back);
    bar->setValue(0);
    for (int x = 0; x < 101; ++x)
        ASSERT_EQ(Pixel(x, 5), Back) << x;
    bar->setValue(100);
    // The last visible column has S + (W - 2) x (F - S) / (W - 1), W = 102.
    auto last = [](int s, int f) {
        return static_cast<int>(std::nearbyint(s + 100.0 * (f - s) / 101));
    };
    EXPECT_EQ(Pixel(100, 5), Rgb(last(10, 250), last(200, 20), last(30, 121)));
}

TEST_F(Gradient, GaussianWithOneColourIsUniformWhateverTheValue) {
    Colours(1);
    bar->setStartColor(Pivot);
    bar->setFinishColor(Pivot);
    for (double v : {0.0, 33.0, 100.0}) {
        bar->setValue(v);
        for (int x = 0; x < 101; ++x)
            ASSERT_EQ(Pixel(x, 6), Pivot) << x << " at " << v;
    }
}

TEST_F(Gradient, GaussianAtTheMinimumStartsWithThePivotColour) {
    for (int style : {1, 2}) {
        Colours(style);
        bar->setValue(0);
        EXPECT_EQ(Pixel(0, 0), Pivot);
        EXPECT_NE(Pixel(1, 0), Pivot);
    }
}

// Sizes and stored ranges the formulas cannot handle: nothing divides by zero, nothing is
// drawn outside the surface, and what is shown is the nearest sensible picture.
TEST_F(Gradient, DegenerateBarsDrawSafely) {
    // One pixel wide (W = 2): Linear paints column 0 at 100 %, the Gaussians show the pivot.
    Place(1, 6);
    Colours(0);
    bar->setValue(100);
    EXPECT_EQ(Pixel(0, 3), Start);
    bar->setValue(50);
    EXPECT_EQ(Pixel(0, 3), Back);
    for (int style : {1, 2}) {
        Colours(style);
        bar->setValue(70);
        EXPECT_EQ(Pixel(0, 3), Pivot);
    }
    // Nothing wide or nothing high: every style and value draws without failing.
    for (auto [w, h] : {std::pair{0, 6}, std::pair{5, 0}, std::pair{0, 0}}) {
        Place(w, h);
        for (int style : {0, 1, 2, 9}) {
            Colours(style);
            for (double v : {0.0, 50.0, 100.0})
                EXPECT_NO_THROW(bar->setValue(v));
        }
    }
}

TEST_F(Gradient, StoredRangesThatPlaceNothingDrawTheStart) {
    struct Case {
        const char* name;
        double min, max, value;
        std::vector<std::int32_t> (*linear)(int W);
    };
    persist::PropertyBag common;
    common.Put("ShowPercentual", Variant(false));
    common.Put("BackColor", Variant(Back));
    common.Put("StartColor", Variant(Start));
    common.Put("FinishColor", Variant(Finish));
    common.Put("PivotColor", Variant(Pivot));
    const std::vector<std::tuple<const char*, double, double, double>> stored = {
        {"empty range", 50, 50, 50},
        {"inverted range", 70, 20, 30},
        {"value below the range", 0, 100, -40},
    };
    for (const auto& [name, min, max, value] : stored) {
        for (int style : {0, 1, 2}) {
            SCOPED_TRACE(::testing::Message() << name << " style " << style);
            persist::PropertyBag bag = common;
            bag.Put("GradientStyle", Variant(std::int32_t{style}));
            bag.Put("MinValue", Variant(min));
            bag.Put("MaxValue", Variant(max));
            bag.Put("Value", Variant(value));
            Load(bag, 21, 4);
            EXPECT_EQ(bar->MinValue(), min); // loaded as stored
            EXPECT_EQ(bar->MaxValue(), max);
            EXPECT_EQ(bar->Value(), value);
            ExpectColumns(Expected(style, 22, 0, 1, 0), 21, 4);
        }
    }
    // A stored value beyond the maximum shows the full bar.
    persist::PropertyBag beyond = common;
    beyond.Put("Value", Variant(500.0));
    Load(beyond, 21, 4);
    ExpectColumns(Expected(0, 22, 0, 100, 100), 21, 4);
}

// ---- the caption ----

class Caption : public BarFixture {
  protected:
    static constexpr std::int32_t White = Rgb(255, 255, 255), Ink = Rgb(0, 0, 0);
    static constexpr int SW = 200, SH = 20;

    void SetUp() override {
        BarFixture::SetUp();
        Place(SW, SH);
        // A white bar: every column of a one-colour Gaussian.
        for (const char* c : {"StartColor", "FinishColor", "PivotColor"})
            sited->Set(c, Variant(White));
        bar->setGradientStyle(1);
        bar->setForeColor(Ink);
    }
    // The columns and rows holding anything but the bar's white.
    struct Extent {
        int left = -1, right = -1, top = -1, bottom = -1;
        bool Empty() const { return left < 0; }
    };
    Extent Ink_() {
        Extent e;
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x)
                if (Pixel(x, y) != White) {
                    if (e.left < 0 || x < e.left) e.left = x;
                    e.right = std::max(e.right, x);
                    if (e.top < 0) e.top = y;
                    e.bottom = y;
                }
        return e;
    }
    // `text` drawn by the platform into a white context of the client's size, in the bar's
    // font, rectangle and format: what the bar must show.
    std::vector<std::int32_t> Reference(const std::string& text, unsigned alignment) {
        gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
        gdi::HBITMAP bitmap = gdi::CreateCompatibleBitmap(dc, SW, SH);
        gdi::HGDIOBJ old = gdi::SelectObject(dc, bitmap);
        gdi::FillBox(dc, 0, 0, SW - 1, SH - 1, White);
        gdi::HGDIOBJ oldFont = gdi::SelectObject(dc, bar->Host().Font()->Handle());
        gdi::SetTextColor(dc, Ink);
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::RECT r{0, 0, SW - 1, SH - 1};
        gdi::DRAWTEXTPARAMS params{};
        params.cbSize = sizeof params;
        gdi::DrawTextExA(dc, text.data(), static_cast<int>(text.size()), &r,
                         alignment | gdi::DT_SINGLELINE | gdi::DT_VCENTER, &params);
        std::vector<std::int32_t> pixels;
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x)
                pixels.push_back(static_cast<std::int32_t>(gdi::GetPixel(dc, x, y)));
        gdi::SelectObject(dc, oldFont);
        gdi::SelectObject(dc, old);
        gdi::DeleteObject(bitmap);
        gdi::DeleteDC(dc);
        return pixels;
    }
    std::vector<std::int32_t> Shown() {
        std::vector<std::int32_t> pixels;
        for (int y = 0; y < SH; ++y)
            for (int x = 0; x < SW; ++x)
                pixels.push_back(Pixel(x, y));
        return pixels;
    }
};

TEST_F(Caption, PercentageRoundsHalvesToEvenAfterTheText) {
    const std::vector<std::int32_t> blank = Shown();
    EXPECT_EQ(Shown(), Reference(" 0%", 1)); // a new bar: a space, 0 and the sign
    bar->setText("Rata");
    bar->setPercentual(42.5);
    EXPECT_EQ(Shown(), Reference("Rata 42%", 1));
    EXPECT_NE(Shown(), Reference("Rata 43%", 1));
    bar->setPercentual(43.5);
    EXPECT_EQ(Shown(), Reference("Rata 44%", 1));
    bar->setShowPercentual(false);
    EXPECT_EQ(Shown(), Reference("Rata", 1));
    bar->setText("");
    EXPECT_TRUE(Ink_().Empty());
    EXPECT_NE(blank, Shown()); // the first picture did hold a caption
}

TEST_F(Caption, AlignmentPlacesTheTextInTheClientLessOnePixel) {
    bar->setShowPercentual(false);
    bar->setText("MMM");
    const int width = static_cast<int>(bar->Host().TextWidth("MMM"));
    const int height = static_cast<int>(bar->Host().TextHeight("MMM"));
    const int room = SW - 1; // the rectangle's right edge is round(SW - 1)
    struct Case {
        int alignment, left;
    };
    for (const Case& c : {Case{0, 0}, Case{1, (room - width) / 2}, Case{2, room - width}}) {
        SCOPED_TRACE(c.alignment);
        bar->setAlignment(c.alignment);
        EXPECT_EQ(Shown(), Reference("MMM", static_cast<unsigned>(c.alignment)));
        const Extent e = Ink_();
        ASSERT_FALSE(e.Empty());
        // Glyphs sit inside their advance: a pixel or two of side bearing at most.
        EXPECT_GE(e.left, c.left);
        EXPECT_LE(e.left, c.left + 2);
        EXPECT_LE(e.right, c.left + width - 1);
        EXPECT_GE(e.right, c.left + width - 3);
        // Centred vertically in rows 0 .. SH - 2.
        const int top = (SH - 1 - height) / 2;
        EXPECT_GE(e.top, top);
        EXPECT_LE(e.bottom, top + height - 1);
    }
}

TEST_F(Caption, TextIsDrawnInTheControlsFontAndColour) {
    bar->setShowPercentual(false);
    bar->setText("MMM");
    const Extent small = Ink_();
    auto big = std::make_shared<gdi::StdFont>("DejaVu Sans", 12);
    bar->setFont(big);
    const Extent large = Ink_();
    EXPECT_GT(large.right - large.left, small.right - small.left);
    bar->setForeColor(Rgb(255, 0, 0));
    bool red = false;
    for (int x = large.left; x <= large.right && !red; ++x)
        for (int y = 0; y < SH && !red; ++y)
            red = Pixel(x, y) == Rgb(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(Pixel(0, 0), White); // no background box
}

} // namespace
} // namespace tavelo::progressbox::testing
