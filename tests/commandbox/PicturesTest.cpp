// The three prepared pictures, checked pixel by pixel against a computation of their own:
// the mask colour turned into the background, the weighted gray, the fade halfway to the
// background, for bitmaps and icons, and the states the preparation leaves.
#include "ButtonFixture.h"

#include <cmath>

namespace tavelo::commandbox::testing {
namespace {

constexpr std::int32_t Magenta = 0xFF00FF;

// Weighted gray of a colour, halves to even.
std::int32_t Gray(std::int32_t c) {
    const double r = c & 255, g = (c >> 8) & 255, b = (c >> 16) & 255;
    const auto v = static_cast<std::int32_t>(std::nearbyint((222 * r + 707 * g + 71 * b) / 1000));
    return v | (v << 8) | (v << 16);
}
// Each channel halfway toward the background, rounded down.
std::int32_t Fade(std::int32_t c, std::int32_t bk) {
    std::int32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8)
        out |= (((c >> shift) & 255) + ((bk >> shift) & 255)) / 2 << shift;
    return out;
}

// A 32 x 32 picture with a magenta border one pixel wide around a pattern of colours.
std::int32_t Pattern(int x, int y) {
    if (x == 0 || y == 0 || x == 31 || y == 31) return Magenta;
    return (x * 8) | ((y * 8) << 8) | (((x + y) * 4) << 16);
}

class Pictures : public ButtonFixture {
  protected:
    // Every pixel of surface i against the expected colour of the source pixel.
    void Expect(const CommandBox& b, int i, const std::function<std::int32_t(int, int)>& want) {
        const gfx::clsGFX_2D* s = b.Pictures(i);
        ASSERT_NE(s, nullptr);
        ASSERT_EQ(s->Get_Width(), 32);
        ASSERT_EQ(s->Get_Height(), 32);
        ASSERT_EQ(s->Get_BytesPerPixel(), 3);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                ASSERT_EQ(SurfacePixel(*s, x, y), want(x, y))
                    << "surface " << i << " at (" << x << ", " << y << ")";
    }
};

TEST_F(Pictures, MaskedBorderTakesTheBackgroundInAllThree) {
    CommandBox& b = Place(120, 40);
    b.setUseMaskColor(true);
    b.setPicture(MakeBitmap(32, 32, Pattern));
    EXPECT_EQ(b.State(), CommandBox::StateNormal);
    const std::int32_t bk = Sys(ColorFace);
    auto masked = [&](int x, int y) {
        const std::int32_t c = Pattern(x, y);
        return c == Magenta ? bk : c;
    };
    Expect(b, 0, masked);
    Expect(b, 1, [&](int x, int y) { return masked(x, y) == bk ? bk : Gray(masked(x, y)); });
    Expect(b, 2, [&](int x, int y) {
        const std::int32_t c = masked(x, y);
        if (c == bk) return bk;
        const std::int32_t g = Gray(c);
        return g == bk ? bk : Fade(g, bk);
    });
}

TEST_F(Pictures, BackColorChangeRebuildsWithTheNewBackground) {
    CommandBox& b = Place(120, 40);
    b.setUseMaskColor(true);
    b.setPicture(MakeBitmap(32, 32, Pattern));
    const std::int32_t bk = 0x00305070;
    b.setBackColor(static_cast<OLE_COLOR>(bk));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SurfacePixel(*b.Pictures(i), 0, 0), bk);
        EXPECT_EQ(SurfacePixel(*b.Pictures(i), 31, 17), bk);
    }
    EXPECT_EQ(SurfacePixel(*b.Pictures(2), 5, 5), Fade(Gray(Pattern(5, 5)), bk));
}

TEST_F(Pictures, WithoutTheMaskTheBorderIsGrayedLikeAnyColour) {
    CommandBox& b = Place(120, 40);
    b.setUseMaskColor(true);
    b.setPicture(MakeBitmap(32, 32, Pattern));
    b.setUseMaskColor(false);
    const std::int32_t bk = Sys(ColorFace);
    EXPECT_EQ(SurfacePixel(*b.Pictures(0), 0, 0), Magenta);
    EXPECT_EQ(SurfacePixel(*b.Pictures(1), 0, 0), Gray(Magenta));
    EXPECT_EQ(SurfacePixel(*b.Pictures(2), 0, 0), Fade(Gray(Magenta), bk));
}

TEST_F(Pictures, MaskColorIsAnyColourTheControlIsGiven) {
    CommandBox& b = Place(120, 40);
    b.setPicture(Solid(32, 32, 0x00123456));
    b.setMaskColor(0x00123456);
    EXPECT_EQ(SurfacePixel(*b.Pictures(0), 3, 3), 0x00123456); // not used until switched on
    b.setUseMaskColor(true);
    EXPECT_EQ(SurfacePixel(*b.Pictures(0), 3, 3), Sys(ColorFace));
}

TEST_F(Pictures, IconTransparencyArrivesAsTheBackground) {
    CommandBox& b = Place(120, 40);
    const std::int32_t bk = 0x00204060;
    b.setBackColor(static_cast<OLE_COLOR>(bk));
    // A well-formed icon: black in its image where its mask is transparent.
    auto corner = [](int x, int y) { return x < 8 && y < 8; };
    b.setPicture(MakeIcon(
        32, 32, [&](int x, int y) { return corner(x, y) ? 0 : Pattern(x, y); }, corner));
    Expect(b, 0, [&](int x, int y) { return corner(x, y) ? bk : Pattern(x, y); });
    Expect(b, 1, [&](int x, int y) { return corner(x, y) ? bk : Gray(Pattern(x, y)); });
}

TEST_F(Pictures, StatesThePreparationLeaves) {
    CommandBox& b = Place(120, 40);
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture);
    b.setEnabled(false);
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture); // no picture: no state to change
    b.setPicture(Solid(16, 16, 0x0000FF));
    EXPECT_EQ(b.State(), CommandBox::StateDisabled);
    b.setEnabled(true);
    EXPECT_EQ(b.State(), CommandBox::StateNormal);
    b.setPicture(nullptr);
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture);
    // The old surfaces stay, unused: the layout ignores them.
    EXPECT_EQ(b.Pictures(0)->Get_Width(), 16);
    EXPECT_EQ(b.TextRect().left, b.Inset() + 5);
    // An empty picture object counts as none.
    b.setPicture(std::make_shared<gdi::StdPicture>());
    EXPECT_EQ(b.State(), CommandBox::StateNoPicture);
}

TEST_F(Pictures, EnablingWhileTheMouseIsOverGoesStraightToHot) {
    CommandBox& b = Place(120, 40);
    b.setPicture(Solid(16, 16, 0x0000FF));
    b.setEnabled(false);
    MoveTo(b, 60, 20); // a disabled window is looked through, so nothing turns hot
    EXPECT_EQ(b.State(), CommandBox::StateDisabled);
    b.setEnabled(true);
    EXPECT_EQ(b.State(), CommandBox::StateHot);
}

} // namespace
} // namespace tavelo::commandbox::testing
