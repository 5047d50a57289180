/*
 * Draws and measures text on small in-memory bitmaps and checks the outcome by reading pixels
 * back. TextSurface adds a selected font to Surface. Its Width and Metrics ask the context, and
 * its Ink scans the bitmap. Most expected positions are computed from Width and Metrics rather
 * than fixed in pixels, so a test compares drawing with measuring. The antialiasing setting and
 * the glyph cache counters are reached through free functions rather than a surface, so they
 * outlive the surface that a test creates.
 */
#include "Surface.h"

#include "platform/gdi/Gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tavelo::platform::gdi {
namespace {

using testing::Surface;

// The caller owns the returned font and must select it out of a context before deleting it.
HFONT MakeFont(const char* face, int height, LONG weight = FW_NORMAL,
               BYTE quality = DEFAULT_QUALITY) {
    LOGFONTA lf;
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfQuality = quality;
    std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

// A white surface with black text in a chosen font, transparent background.
struct TextSurface : Surface {
    // The declaration order matters: members are initialised in this order, so the font exists
    // before oldFont is set by selecting it. The base class has already created the context by
    // then.
    HFONT font;
    HGDIOBJ oldFont;
    TextSurface(int w, int h, const char* face = "MS Sans Serif", int height = -11,
                BYTE quality = NONANTIALIASED_QUALITY)
        : Surface(w, h), font(MakeFont(face, height, FW_NORMAL, quality)),
          oldFont(SelectObject(dc, font)) {
        Clear(0xFFFFFF);
        // With a transparent background only the glyphs change pixels, so what Ink finds is the
        // text and not its cell.
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, 0);
    }
    // Runs before the Surface destructor, while the context still exists. The font is selected out
    // first because a selected font must not be deleted.
    ~TextSurface() {
        SelectObject(dc, oldFont);
        DeleteObject(font);
    }
    TEXTMETRICA Metrics() const {
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        return tm;
    }
    // Measures with whatever font the context holds now, so after another font is selected it
    // gives that font's width.
    int Width(const std::string& s) const {
        SIZE size;
        GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), &size);
        return size.cx;
    }
    // The inked area (pixels that are not white), or an empty rectangle.
    RECT Ink(RECT area) const {
        // Starts inside out so that the first inked pixel sets all four edges. Without ink it
        // stays that way: an area of {0, 0, 100, 30} returns {100, 30, 0, 0}, so right <= left
        // means nothing was found.
        RECT ink{area.right, area.bottom, area.left, area.top};
        for (int y = area.top; y < area.bottom; ++y) {
            for (int x = area.left; x < area.right; ++x) {
                if (At(x, y) != 0xFFFFFF) {
                    ink.left = std::min<LONG>(ink.left, x);
                    ink.top = std::min<LONG>(ink.top, y);
                    // Right and bottom are exclusive: a single inked pixel at x = 4 gives left 4
                    // and right 5.
                    ink.right = std::max<LONG>(ink.right, x + 1);
                    ink.bottom = std::max<LONG>(ink.bottom, y + 1);
                }
            }
        }
        return ink;
    }
    RECT Ink() const { return Ink(RECT{0, 0, width, height}); }
};

TEST(Fonts, MetricsAndFaceMapping) {
    // The surfaces in this test are tiny because it only measures and draws nothing.
    TextSurface sans(8, 8, "MS Sans Serif", -11);
    const TEXTMETRICA tm = sans.Metrics();
    EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11); // negative height = character height
    // A set low bit means variable pitch, although Windows names the flag TMPF_FIXED_PITCH.
    EXPECT_EQ(tm.tmPitchAndFamily & 1, 1);             // variable pitch
    // An unknown face falls back to the same sans face.
    TextSurface unknown(8, 8, "No Such Face At All", -11);
    EXPECT_EQ(unknown.Width("Hello, world"), sans.Width("Hello, world"));
    // The classic fixed-pitch face: every character the same width.
    TextSurface mono(8, 8, "Courier New", -13);
    EXPECT_EQ(mono.Metrics().tmPitchAndFamily & 1, 0);
    EXPECT_EQ(mono.Width("iiii"), mono.Width("WWWW"));
    // The contrast to the fixed-pitch check: here the narrow and wide letters must differ.
    EXPECT_NE(sans.Width("iiii"), sans.Width("WWWW"));
    // A positive height is the cell height.
    TextSurface cell(8, 8, "MS Sans Serif", 20);
    EXPECT_NEAR(cell.Metrics().tmHeight, 20, 1);
}

TEST(Fonts, TextWidthIsTheSumOfAdvances) {
    TextSurface s(8, 8, "MS Sans Serif", -11);
    int widths[256];
    // Both ends of the range are included, so 0 to 255 fills all 256 entries.
    ASSERT_TRUE(GetCharWidth32A(s.dc, 0, 255, widths));
    for (const std::string text : {"Oggi: 18/12/2026", "novembre", "WiW&_", "\xe8\xe0 \x80"}) {
        int sum = 0;
        // The character is unsigned because it indexes the table: the byte 0xe8 must select entry
        // 232, not a negative one.
        for (unsigned char c : text)
            sum += widths[c];
        EXPECT_EQ(s.Width(text), sum) << text;
    }
    SIZE size;
    // Empty text has no width but still reports the height of a line.
    ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "", 0, &size));
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, s.Metrics().tmHeight);
}

TEST(Fonts, GlyphsAreRasterisedOnce) {
    TextSurface s(200, 20, "MS Sans Serif", -12);
    const char* text = "Glyph cache check 123";
    RECT r{0, 0, 200, 20};
    // Puts the glyphs of this text into the cache before the first count is taken. The calls below
    // use the same characters, so none of them should need a new glyph.
    DrawTextExA(s.dc, text, -1, &r, DT_SINGLELINE, nullptr);
    const GlyphCacheStats before = GetGlyphCacheStats();
    for (int i = 0; i < 3; ++i) {
        SIZE size;
        GetTextExtentPoint32A(s.dc, text, static_cast<int>(std::strlen(text)), &size);
        TextOutA(s.dc, 0, 0, text, static_cast<int>(std::strlen(text)));
        // A fresh rectangle for each round, since DT_CALCRECT writes its result into it.
        RECT calc{0, 0, 200, 20};
        DrawTextExA(s.dc, text, -1, &calc, DT_CALCRECT | DT_WORDBREAK, nullptr);
    }
    const GlyphCacheStats after = GetGlyphCacheStats();
    EXPECT_EQ(after.rasterised, before.rasterised);
    // Shows that the calls really went through the cache; otherwise an unchanged rasterised count
    // would prove nothing.
    EXPECT_GT(after.lookups, before.lookups);
    // A new font of the same description reuses the glyphs too.
    const HFONT again = MakeFont("MS Sans Serif", -12, FW_NORMAL, NONANTIALIASED_QUALITY);
    const HGDIOBJ old = SelectObject(s.dc, again);
    TextOutA(s.dc, 0, 0, text, static_cast<int>(std::strlen(text)));
    EXPECT_EQ(GetGlyphCacheStats().rasterised, before.rasterised);
    // The surface's own font goes back in before the new one is deleted.
    SelectObject(s.dc, old);
    DeleteObject(again);
}

TEST(Text, TextOutPlacesTheCellTopLeftAndHonoursTheBackgroundMode) {
    TextSurface s(60, 30);
    const TEXTMETRICA tm = s.Metrics();
    ASSERT_TRUE(TextOutA(s.dc, 10, 5, "Hd", 2));
    const RECT ink = s.Ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + s.Width("Hd") + 1);
    EXPECT_GE(ink.top, 5);
    EXPECT_LE(ink.bottom, 5 + tm.tmAscent); // no descenders in "Hd"
    // The baseline lies tmAscent rows below the top of the cell. Ink's bottom is exclusive, so
    // letters standing on the baseline end at 5 + tmAscent, with one row of tolerance.
    EXPECT_GE(ink.bottom, 5 + tm.tmAscent - 1);
    // Opaque: the whole cell gets the background colour first.
    s.Clear(0xFFFFFF);
    SetBkMode(s.dc, OPAQUE);
    SetBkColor(s.dc, 0x00FF00);
    TextOutA(s.dc, 10, 5, "Hd", 2);
    // Checks the first and last pixel of the cell, then the pixels just past its right and bottom
    // edges, which must stay white.
    EXPECT_EQ(s.At(10, 5), 0x00FF00u);
    EXPECT_EQ(s.At(10 + s.Width("Hd") - 1, 5 + tm.tmHeight - 1), 0x00FF00u);
    EXPECT_EQ(s.At(10 + s.Width("Hd"), 5), 0xFFFFFFu);
    EXPECT_EQ(s.At(10, 5 + tm.tmHeight), 0xFFFFFFu);
    // System colours resolve when drawn.
    s.Clear(0xFFFFFF);
    SetBkMode(s.dc, TRANSPARENT);
    // The high bit marks a system colour index instead of an RGB value; the low byte, 0x10, is 16,
    // the index COLOR_BTNSHADOW.
    SetTextColor(s.dc, 0x80000010); // button shadow
    TextOutA(s.dc, 0, 0, "I", 1);
    const RECT i = s.Ink();
    // Samples the stem of the "I" at half its height.
    EXPECT_EQ(s.At(i.left, (i.top + i.bottom) / 2), GetSysColor(COLOR_BTNSHADOW));
}

TEST(Text, AntialiasingIsASetting) {
    for (bool on : {false, true}) {
        SetTextAntialiasing(on);
        // DEFAULT_QUALITY leaves the choice to the setting, whereas TextSurface otherwise asks for
        // NONANTIALIASED_QUALITY.
        TextSurface s(40, 20, "MS Sans Serif", -12, DEFAULT_QUALITY);
        TextOutA(s.dc, 1, 1, "Ax", 2);
        // Grey means a pixel that is neither pure black nor pure white, which only smoothed edges
        // produce here.
        bool grey = false;
        for (int y = 0; y < 20; ++y) {
            for (int x = 0; x < 40; ++x)
                grey |= s.At(x, y) != 0 && s.At(x, y) != 0xFFFFFF;
        }
        EXPECT_EQ(grey, on);
    }
    // Leaves the setting on for the tests that follow, whatever the loop tried last.
    SetTextAntialiasing(true);
}

TEST(DrawText, MeasuresSingleLinesAndWrappedText) {
    TextSurface s(200, 100);
    const int lineHeight = s.Metrics().tmHeight;
    DRAWTEXTPARAMS params;
    // Measuring keeps left and top and rewrites right and bottom, so the nonzero origin shows that
    // the size is added to it.
    RECT r{5, 7, 500, 7};
    EXPECT_EQ(DrawTextExA(s.dc, "Premi qui", -1, &r, DT_CALCRECT | DT_SINGLELINE, &params),
              lineHeight);
    EXPECT_EQ(r.left, 5);
    EXPECT_EQ(r.right, 5 + s.Width("Premi qui"));
    EXPECT_EQ(r.bottom, 7 + lineHeight);
    EXPECT_EQ(params.uiLengthDrawn, 9u);
    // Word breaks: each word on its own line when the rectangle holds one word only.
    const int wide = std::max(s.Width("alpha"), s.Width("gamma"));
    RECT w{0, 0, wide + 2, 0};
    EXPECT_EQ(DrawTextExA(s.dc, "alpha beta gamma", -1, &w, DT_CALCRECT | DT_WORDBREAK, &params),
              3 * lineHeight);
    // The right edge shrinks to the widest line; the two spare pixels and the spaces at the breaks
    // are not counted.
    EXPECT_EQ(w.right, wide);
    // Two words fit on one line; a word wider than the line stays whole.
    RECT two{0, 0, s.Width("alpha beta") + 1, 0};
    EXPECT_EQ(DrawTextExA(s.dc, "alpha beta gamma", -1, &two, DT_CALCRECT | DT_WORDBREAK, &params),
              2 * lineHeight);
    RECT narrow{0, 0, 3, 0};
    EXPECT_EQ(DrawTextExA(s.dc, "unbreakable", -1, &narrow, DT_CALCRECT | DT_WORDBREAK, &params),
              lineHeight);
    EXPECT_EQ(narrow.right, s.Width("unbreakable"));
    // Line breaks, an empty text, and prefixes that do not count.
    RECT lines{0, 0, 100, 0};
    // "\r\n" is one break and "\n" alone is another, which makes three lines.
    EXPECT_EQ(DrawTextExA(s.dc, "a\r\nb\nc", -1, &lines, DT_CALCRECT, &params), 3 * lineHeight);
    RECT empty{0, 0, 100, 0};
    EXPECT_EQ(DrawTextExA(s.dc, "", 0, &empty, DT_CALCRECT | DT_WORDBREAK, &params), 0);
    EXPECT_EQ(empty.bottom, 0);
    RECT prefixed{0, 0, 0, 0};
    // "&&" stands for one literal ampersand and the "&" before "C" takes no room, so the width is
    // that of "A&BC".
    DrawTextExA(s.dc, "A&&B&C", -1, &prefixed, DT_CALCRECT | DT_SINGLELINE, &params);
    EXPECT_EQ(prefixed.right, s.Width("A&BC"));
    // Margins widen the measured rectangle; tabs stop every iTabLength average widths.
    DRAWTEXTPARAMS margins;
    margins.iLeftMargin = 3;
    margins.iRightMargin = 4;
    margins.iTabLength = 4;
    RECT m{10, 0, 10, 0};
    DrawTextExA(s.dc, "ab", -1, &m, DT_CALCRECT | DT_SINGLELINE, &margins);
    // The 7 is the left margin of 3 plus the right margin of 4.
    EXPECT_EQ(m.right, 10 + s.Width("ab") + 7);
    RECT tab{0, 0, 0, 0};
    DrawTextExA(s.dc, "a\tb", -1, &tab, DT_CALCRECT | DT_SINGLELINE | DT_EXPANDTABS, &margins);
    // The tab stop is counted from the left margin: "b" starts at 3 plus four average widths,
    // however wide "a" is, and the right margin of 4 follows.
    EXPECT_EQ(tab.right, 3 + 4 * s.Metrics().tmAveCharWidth + s.Width("b") + 4);
    DRAWTEXTPARAMS bad;
    // A structure size that is not accepted makes the call fail and return 0.
    bad.cbSize = 16;
    EXPECT_EQ(DrawTextExA(s.dc, "x", 1, &prefixed, DT_CALCRECT, &bad), 0);
}

TEST(DrawText, AlignmentVerticalCentringAndClipping) {
    TextSurface s(120, 40);
    const int w = s.Width("Ilk");
    const int lineHeight = s.Metrics().tmHeight;
    struct Case {
        UINT format;
        int left;
    };
    // The rectangle runs from 10 to 110. With a text width of 20, for example, the text would
    // start at 10, 50 or 90.
    for (const Case c :
         {Case{DT_LEFT, 10}, Case{DT_CENTER, 10 + (100 - w) / 2}, Case{DT_RIGHT, 110 - w}}) {
        s.Clear(0xFFFFFF);
        RECT r{10, 0, 110, 40};
        DrawTextExA(s.dc, "Ilk", -1, &r, c.format | DT_SINGLELINE | DT_VCENTER, nullptr);
        const RECT ink = s.Ink();
        // "I" starts within a pixel or two of the pen position.
        EXPECT_GE(ink.left, c.left) << c.format;
        EXPECT_LE(ink.left, c.left + 2) << c.format;
        // A line height of 14, for example, gives a top of 13 in the 40 rows.
        const int top = (40 - lineHeight) / 2;
        EXPECT_GE(ink.top, top);
        EXPECT_LE(ink.bottom, top + lineHeight);
    }
    // Clipped to the rectangle, unless asked not to.
    s.Clear(0xFFFFFF);
    RECT clip{0, 0, 4, 40};
    DrawTextExA(s.dc, "WWWW", -1, &clip, DT_SINGLELINE, nullptr);
    EXPECT_LE(s.Ink().right, 4);
    // Ink reports right as 0 when nothing is drawn, so this rules out passing the check above with
    // a blank surface.
    EXPECT_GT(s.Ink().right, 0);
    s.Clear(0xFFFFFF);
    DrawTextExA(s.dc, "WWWW", -1, &clip, DT_SINGLELINE | DT_NOCLIP, nullptr);
    EXPECT_GT(s.Ink().right, 4);
}

TEST(DrawText, AccessKeyPrefixUnderlinesOneCharacter) {
    TextSurface s(100, 30);
    const TEXTMETRICA tm = s.Metrics();
    RECT r{0, 0, 100, 30};
    DrawTextExA(s.dc, "&File", -1, &r, DT_SINGLELINE, nullptr);
    const int fw = s.Width("F");
    // The underline lies below the baseline, under "F" only.
    const RECT below = s.Ink(RECT{0, tm.tmAscent, 100, tm.tmHeight});
    // "File" has no descenders, so ink in these rows can only be the underline.
    EXPECT_EQ(below.left, 0);
    EXPECT_EQ(below.right, fw);
    // Without prefix processing the ampersand is drawn and nothing is underlined.
    s.Clear(0xFFFFFF);
    DrawTextExA(s.dc, "&File", -1, &r, DT_SINGLELINE | DT_NOPREFIX, nullptr);
    const RECT plain = s.Ink(RECT{0, tm.tmAscent, 100, tm.tmHeight});
    // The ampersand itself may reach below the baseline, so the test only rules out ink that spans
    // exactly the first character's cell.
    EXPECT_FALSE(plain.left == 0 && plain.right == fw);
    s.Clear(0xFFFFFF);
    DrawTextExA(s.dc, "a&&b", -1, &r, DT_SINGLELINE, nullptr);
    EXPECT_EQ(s.Ink(RECT{0, tm.tmAscent + 1, 100, tm.tmHeight}).right,
              0); // nothing underlined... below baseline
}

TEST(Text, UnderlineAndStrikeOutSpanTheText) {
    for (const bool underline : {true, false}) {
        LOGFONTA lf;
        lf.lfHeight = -14;
        lf.lfQuality = NONANTIALIASED_QUALITY;
        lf.lfUnderline = underline;
        lf.lfStrikeOut = !underline;
        std::strcpy(lf.lfFaceName, "Arial");
        TextSurface s(80, 30);
        const HFONT f = CreateFontIndirectA(&lf);
        const HGDIOBJ old = SelectObject(s.dc, f);
        const TEXTMETRICA tm = s.Metrics();
        TextOutA(s.dc, 5, 2, "o o", 3);
        // One row, below the baseline or through the middle, inked across the gap too.
        const int gapX = 5 + s.Width("o ") - 1;
        int row = -1;
        for (int y = 2; y < 2 + tm.tmHeight; ++y) {
            // Keeps the lowest black row if the line is several rows thick.
            if (s.At(gapX, y) == 0) row = y;
        }
        ASSERT_NE(row, -1);
        if (underline) {
            EXPECT_GT(row, 2 + tm.tmAscent - 1);
        } else {
            EXPECT_LT(row, 2 + tm.tmAscent);
            EXPECT_GT(row, 2 + tm.tmInternalLeading);
        }
        EXPECT_EQ(s.At(5, row), 0u);
        EXPECT_EQ(s.At(5 + s.Width("o o") - 1, row), 0u);
        // The line ends with the text's advance width: its last pixel is inked and the next one is
        // not.
        EXPECT_EQ(s.At(5 + s.Width("o o"), row), 0xFFFFFFu);
        SelectObject(s.dc, old);
        DeleteObject(f);
    }
}

TEST(Text, MarlettDownTriangle) {
    TextSurface s(30, 30, "Marlett", -16);
    TextOutA(s.dc, 0, 0, "u", 1);
    const RECT ink = s.Ink();
    // Without ink the rectangle is inside out and the row checks below would mean nothing.
    ASSERT_LT(ink.left, ink.right);
    auto rowWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < 30; ++x)
            n += s.At(x, y) == 0;
        return n;
    };
    EXPECT_GT(rowWidth(ink.top), rowWidth(ink.bottom - 1)); // wide at the top, a point below
    EXPECT_EQ(rowWidth(ink.bottom - 1), 1);
    EXPECT_EQ(s.Width("u"), 16);
}

} // namespace
} // namespace tavelo::platform::gdi
