// Text output: metrics, extents, TextOutA, the context's text colours and background mode,
// and formatted text in a rectangle (DrawTextExA).
#include "platform/gdi/FontEngine.h"
#include "platform/gdi/GdiObjects.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

namespace tavelo::platform::gdi {

using namespace detail;

namespace {

// Borrows the realized font of the context's selected font, or of the stock system font when the
// selected handle finds nothing. The result may be null, so callers test it before measuring or
// drawing.
RealizedFont* FontOf(const Target& t) {
    FontObj* f = FindFont(t.dc->font.value);
    if (!f) f = FindFont(StockFont(SYSTEM_FONT).value);
    return f ? f->realized.get() : nullptr;
}

// Colours here are already resolved to XRGB, so the drawing loops need no context and no system
// colour lookup.
struct Pen {
    std::uint32_t color;
    bool opaque;
    std::uint32_t background;
};

// ResolveColor must come first, because a colour with the high bit set is an index and not RGB.
// For example 0x8000000D becomes entry 13, Rgb(10, 36, 106), and only then is it reordered to put
// red in bits 16-23, where BlendGlyph reads it.
Pen PenOf(const DcObj& dc) {
    return Pen{ColorrefToXrgb(ResolveColor(dc.textColor)), dc.bkMode == OPAQUE,
               ColorrefToXrgb(ResolveColor(dc.bkColor))};
}

// Each edge is clamped in 64 bits before it is narrowed to LONG, so far-off coordinates cannot
// wrap. A span outside the clip collapses to nothing: with a clip of 0-100, the edges 120 and 150
// both become 100. std::clamp requires that the clip is not inverted.
void FillClipped(BitmapObj& b, const RECT& clip, std::int64_t l, std::int64_t t, std::int64_t r,
                 std::int64_t bottom, std::uint32_t xrgb) {
    RECT area{static_cast<LONG>(std::clamp<std::int64_t>(l, clip.left, clip.right)),
              static_cast<LONG>(std::clamp<std::int64_t>(t, clip.top, clip.bottom)),
              static_cast<LONG>(std::clamp<std::int64_t>(r, clip.left, clip.right)),
              static_cast<LONG>(std::clamp<std::int64_t>(bottom, clip.top, clip.bottom))};
    FillDeviceRect(b, area, xrgb);
}

// Draws one glyph from its coverage map, one byte per pixel and g.width bytes per row, with the
// map's corner at (left, top). stored8 is the ready-made pixel value and is used only for one-byte
// pixels.
void BlendGlyph(BitmapObj& b, const RECT& clip, const Glyph& g, std::int64_t left, std::int64_t top,
                std::uint32_t xrgb, std::uint32_t stored8) {
    const std::int64_t y0 = std::max<std::int64_t>(top, clip.top);
    const std::int64_t y1 = std::min<std::int64_t>(top + g.rows, clip.bottom);
    const std::int64_t x0 = std::max<std::int64_t>(left, clip.left);
    const std::int64_t x1 = std::min<std::int64_t>(left + g.width, clip.right);
    // Besides saving work, this keeps the loops from asking for rows or columns outside the clip.
    if (y0 >= y1 || x0 >= x1) return;
    const unsigned cr = (xrgb >> 16) & 255, cg = (xrgb >> 8) & 255, cb = xrgb & 255;
    const int bpp = b.BytesPerPixel();
    for (std::int64_t y = y0; y < y1; ++y) {
        std::uint8_t* row = b.Row(static_cast<int>(y));
        // Rows cut off at the top are skipped in the map too: with top = -3 and clip.top = 0 the
        // first row drawn is coverage row 3.
        const std::uint8_t* cov = g.coverage.data() + static_cast<std::size_t>(y - top) *
                                                          static_cast<std::size_t>(g.width);
        for (std::int64_t x = x0; x < x1; ++x) {
            const unsigned a = cov[x - left];
            if (a == 0) continue;
            // Pixels of three or four bytes are stored blue, green, red. A fourth byte, if there
            // is one, is left untouched.
            if (bpp >= 3) {
                std::uint8_t* p = row + x * bpp;
                if (a == 255) {
                    p[0] = static_cast<std::uint8_t>(cb);
                    p[1] = static_cast<std::uint8_t>(cg);
                    p[2] = static_cast<std::uint8_t>(cr);
                } else {
                    const unsigned na = 255 - a;
                    // Adding 127 rounds to the nearest value instead of down. With cb = 200, a =
                    // 100 and an old value of 50, the sum is 27750; plain division gives 108, the
                    // rounded one 109.
                    p[0] = static_cast<std::uint8_t>((cb * a + p[0] * na + 127) / 255);
                    p[1] = static_cast<std::uint8_t>((cg * a + p[1] * na + 127) / 255);
                    p[2] = static_cast<std::uint8_t>((cr * a + p[2] * na + 127) / 255);
                }
            } else if (bpp == 1) {
                // A one-byte pixel takes the single prepared value and is not mixed, so coverage
                // is cut at about one half: 128 and above paints, less leaves the background.
                if (a >= 128) row[x] = static_cast<std::uint8_t>(stored8);
            } else {
                // Other depths have no whole byte per channel to mix in place, so the pixel is
                // unpacked to RGB, blended with the same rounding and packed again.
                const std::uint32_t d = ReadPixel(b, row, static_cast<int>(x));
                const unsigned na = 255 - a;
                const unsigned r = (cr * a + ((d >> 16) & 255) * na + 127) / 255;
                const unsigned gg = (cg * a + ((d >> 8) & 255) * na + 127) / 255;
                const unsigned bl = (cb * a + (d & 255) * na + 127) / 255;
                WritePixel(b, row, static_cast<int>(x), (r << 16) | (gg << 8) | bl);
            }
        }
    }
}

// Adds up the advances exactly as DrawRun moves its pen; the two must stay in step, since
// backgrounds, underlines and alignment use this width. Tab stops count from the start of the run:
// with tabWidth 40, a tab at 50 goes to 80, and one at exactly 40 also goes to 80. With tabWidth 0
// a tab is as wide as a space.
std::int64_t MeasureRun(RealizedFont& font, std::string_view text, int tabWidth) {
    const bool aa = font.defaultAntialias();
    std::int64_t width = 0;
    for (char ch : text) {
        // Without the cast, characters from 128 up would be negative where char is signed.
        const auto c = static_cast<unsigned char>(ch);
        if (c == '\t' && tabWidth > 0) {
            width = (width / tabWidth + 1) * tabWidth;
        } else {
            width += font.GlyphFor(c == '\t' ? ' ' : c, aa).advance;
        }
    }
    return width;
}

// One line of text with the top of its cell at (x, top) in device coordinates, clipped to
// `clip`. marks, when given, flags the characters to underline (access keys). Tabs advance
// to the next stop when tabWidth > 0. Returns the line's width.
std::int64_t DrawRun(BitmapObj& b, const RECT& clip, RealizedFont& font, std::int64_t x,
                     std::int64_t top, std::string_view text, const Pen& pen,
                     const std::vector<std::uint8_t>* marks, int tabWidth) {
    const bool aa = font.defaultAntialias();
    const TEXTMETRICA& m = font.Metrics();
    // Width first: the opaque background goes under every glyph.
    const std::int64_t width = MeasureRun(font, text, tabWidth);
    // The fill covers the full cell height, so it replaces whatever lay behind the line and not
    // just behind the glyphs.
    if (pen.opaque) FillClipped(b, clip, x, top, x + width, top + m.tmHeight, pen.background);
    const std::int64_t baseline = top + m.tmAscent;
    // The colour is encoded once per run, not once per pixel. At other depths BlendGlyph does not
    // look at the value.
    const std::uint32_t stored8 = b.bitsPerPixel == 8 ? EncodeColor(b, pen.color) : 0;
    std::int64_t penX = x;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::int64_t advance;
        if (c == '\t' && tabWidth > 0) {
            // The stop is reckoned from x, not from the bitmap's edge. With x = 10, penX = 60 and
            // tabWidth = 40 the offset is 50, the next stop 80, and the advance 30.
            advance = ((penX - x) / tabWidth + 1) * tabWidth - (penX - x);
        } else {
            const Glyph& g = font.GlyphFor(c == '\t' ? ' ' : c, aa);
            // An unexpanded tab borrows the advance of a space but draws no glyph.
            if (c != '\t')
                BlendGlyph(b, clip, g, penX + g.left, baseline - g.top, pen.color, stored8);
            advance = g.advance;
        }
        // Marks run parallel to the bytes of the text; the bounds test lets a shorter list simply
        // mean no mark. The line spans the whole advance of the character.
        if (marks && i < marks->size() && (*marks)[i]) {
            FillClipped(b, clip, penX, baseline + font.underlineOffset, penX + advance,
                        baseline + font.underlineOffset + font.underlineThickness, pen.color);
        }
        penX += advance;
    }
    // The font's own underline is drawn once over the full width, so it runs unbroken beneath tabs
    // and spaces.
    if (font.underline) {
        FillClipped(b, clip, x, baseline + font.underlineOffset, x + width,
                    baseline + font.underlineOffset + font.underlineThickness, pen.color);
    }
    // strikeOffset is measured upwards from the baseline, whereas underlineOffset is measured
    // downwards.
    if (font.strikeOut) {
        FillClipped(b, clip, x, baseline - font.strikeOffset, x + width,
                    baseline - font.strikeOffset + font.strikeThickness, pen.color);
    }
    return width;
}

// A null pointer is accepted only together with length 0. This does not reject negative lengths,
// so callers check those themselves.
bool ValidLength(const char* text, int length) {
    return text || length == 0;
}

} // namespace

BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics) {
    Target t;
    // The output pointer is tested first, and nothing is written to it unless both a target and a
    // font were found.
    if (!metrics || !ResolveTarget(dc, t)) return FALSE;
    RealizedFont* f = FontOf(t);
    if (!f) return FALSE;
    *metrics = f->Metrics();
    return TRUE;
}

// Measures with tab width 0, the same as TextOutA draws with, so the extent matches the drawn
// width. The height is that of the font's cell, even for empty text.
BOOL GetTextExtentPoint32A(HDC dc, const char* text, int length, SIZE* size) {
    Target t;
    if (!size || length < 0 || !ValidLength(text, length) || !ResolveTarget(dc, t)) return FALSE;
    RealizedFont* f = FontOf(t);
    if (!f) return FALSE;
    const std::int64_t w =
        MeasureRun(*f, std::string_view(text ? text : "", static_cast<std::size_t>(length)), 0);
    // The sum is kept in 64 bits and capped here, so a huge run reports the largest LONG instead
    // of a wrapped value.
    size->cx = static_cast<LONG>(std::min<std::int64_t>(w, INT32_MAX));
    size->cy = f->Metrics().tmHeight;
    return TRUE;
}

// The caller's array needs last - first + 1 entries: 65 to 67 fills widths[0] to widths[2].
// Limiting last to 255 keeps the cast to unsigned char exact.
BOOL GetCharWidth32A(HDC dc, UINT first, UINT last, int* widths) {
    Target t;
    if (!widths || first > last || last > 255 || !ResolveTarget(dc, t)) return FALSE;
    RealizedFont* f = FontOf(t);
    if (!f) return FALSE;
    for (UINT c = first; c <= last; ++c)
        widths[c - first] = f->Advance(static_cast<unsigned char>(c));
    return TRUE;
}

BOOL TextOutA(HDC dc, int x, int y, const char* text, int length) {
    Target t;
    if (length < 0 || !ValidLength(text, length) || !ResolveTarget(dc, t)) return FALSE;
    // Widening before std::abs matters, because the absolute value of the smallest int does not
    // fit in an int.
    if (std::abs(std::int64_t{x}) >= kCoordinateLimit ||
        std::abs(std::int64_t{y}) >= kCoordinateLimit)
        return FALSE;
    RealizedFont* f = FontOf(t);
    if (!f) return FALSE;
    // Having nothing to draw counts as success, but only after the handle, coordinates and font
    // have passed. Past this point length is above 0, so text cannot be null.
    if (t.Empty() || length == 0) return TRUE;
    DrawRun(*t.bitmap, t.clip, *f, std::int64_t{x} + t.dx, std::int64_t{y} + t.dy,
            std::string_view(text, static_cast<std::size_t>(length)), PenOf(*t.dc), nullptr, 0);
    return TRUE;
}

namespace {
// Swaps one field of a context's state; `failure` for a stale handle.
template <class T> T Exchange(HDC dcHandle, T DcObj::*field, T value, T failure) {
    DcObj* dc = FindDc(dcHandle.value);
    if (!dc) return failure;
    // T is deduced from the field, the value and the failure code together, so callers must pass
    // all three with the same type.
    const T previous = dc->*field;
    dc->*field = value;
    return previous;
}
template <class T> T Read(HDC dcHandle, T DcObj::*field, T failure) {
    DcObj* dc = FindDc(dcHandle.value);
    return dc ? dc->*field : failure;
}
} // namespace

// Neither valid mode is 0, so a result of 0 always means a bad mode or a stale handle and is never
// a previous mode.
int SetBkMode(HDC dc, int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return Exchange(dc, &DcObj::bkMode, mode, 0);
}
int GetBkMode(HDC dc) {
    return Read(dc, &DcObj::bkMode, 0);
}
// The colour is stored as given and resolved only in PenOf, so GetBkColor returns a system colour
// reference unchanged.
COLORREF SetBkColor(HDC dc, COLORREF color) {
    return Exchange(dc, &DcObj::bkColor, color, CLR_INVALID);
}
COLORREF GetBkColor(HDC dc) {
    return Read(dc, &DcObj::bkColor, CLR_INVALID);
}
COLORREF SetTextColor(HDC dc, COLORREF color) {
    return Exchange(dc, &DcObj::textColor, color, CLR_INVALID);
}
COLORREF GetTextColor(HDC dc) {
    return Read(dc, &DcObj::textColor, CLR_INVALID);
}

namespace {

// Invariant: marks has one entry per byte of text. Whatever cuts or filters one must do the same
// to the other.
struct TextLine {
    std::string text;
    std::vector<std::uint8_t> marks;
};

// Takes the access-key markers out: "&x" marks x, "&&" is one "&", a final "&" goes.
TextLine StripPrefixes(std::string_view text, bool process) {
    TextLine out;
    out.text.reserve(text.size());
    out.marks.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // "&Save && Exit" becomes "Save & Exit" with only index 0 marked. When process is false,
        // every character is copied with mark 0.
        if (process && text[i] == '&') {
            if (i + 1 >= text.size()) break;
            ++i;
            out.text += text[i];
            out.marks.push_back(text[i] == '&' ? 0 : 1);
            continue;
        }
        out.text += text[i];
        out.marks.push_back(0);
    }
    return out;
}

// Copies the half-open range [from, to) out of both arrays, which keeps marks aligned with text
// after a cut.
void AppendPiece(std::vector<TextLine>& lines, const TextLine& src, std::size_t from,
                 std::size_t to) {
    TextLine piece;
    piece.text = src.text.substr(from, to - from);
    piece.marks.assign(src.marks.begin() + static_cast<std::ptrdiff_t>(from),
                       src.marks.begin() + static_cast<std::ptrdiff_t>(to));
    lines.push_back(std::move(piece));
}

// Greedy word wrap: a line breaks at the last blank that keeps it within `width`; the
// blanks at a break are dropped; a word wider than the line stays whole.
void Wrap(std::vector<TextLine>& lines, const TextLine& src, RealizedFont& font, std::int64_t width,
          int tabWidth) {
    const bool aa = font.defaultAntialias();
    const std::string& s = src.text;
    auto blank = [&](std::size_t i) { return s[i] == ' ' || s[i] == '\t'; };
    // An empty line is kept, so blank lines in the text still take up height.
    if (s.empty()) {
        lines.push_back(src);
        return;
    }
    std::size_t start = 0;
    while (true) {
        std::int64_t w = 0;
        std::size_t i = start, lastBreak = std::string::npos;
        for (; i < s.size(); ++i) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (blank(i)) lastBreak = i;
            // The same tab rule as in MeasureRun; w restarts at 0 for each output line, so stops
            // count from that line's own start.
            const std::int64_t advance = (c == '\t' && tabWidth > 0)
                                             ? (w / tabWidth + 1) * tabWidth - w
                                             : font.GlyphFor(c == '\t' ? ' ' : c, aa).advance;
            // Only a non-blank character can overflow the line. At 10 per character and width 50,
            // "ab cde fg" overflows at "e" and breaks at index 2, then at "g" and breaks at index
            // 6, giving "ab", "cde" and "fg". Requiring lastBreak > start means each break moves
            // forward.
            if (!blank(i) && w + advance > width && lastBreak != std::string::npos &&
                lastBreak > start) {
                break;
            }
            w += advance;
        }
        if (i >= s.size()) {
            AppendPiece(lines, src, start, s.size());
            return;
        }
        // lastBreak is the last blank of its run, so earlier blanks of that run are trimmed off
        // the end here.
        std::size_t end = lastBreak;
        while (end > start && blank(end - 1))
            --end;
        AppendPiece(lines, src, start, end);
        start = lastBreak;
        while (start < s.size() && blank(start))
            ++start;
        if (start >= s.size()) return;
    }
}

} // namespace

// Strips access keys, splits into lines and measures them, then either sizes the rectangle or
// draws. It returns a height, or 0 for bad arguments.
int DrawTextExA(HDC dc, const char* text, int length, RECT* rect, UINT format,
                DRAWTEXTPARAMS* params) {
    Target t;
    if (!rect || !ResolveTarget(dc, t)) return 0;
    if (params && params->cbSize != sizeof(DRAWTEXTPARAMS)) return 0;
    if (!text && length != 0) return 0;
    const std::size_t n =
        length < 0 ? (text ? std::strlen(text) : 0) : static_cast<std::size_t>(length);
    RealizedFont* font = FontOf(t);
    if (!font) return 0;
    for (LONG v : {rect->left, rect->top, rect->right, rect->bottom}) {
        if (std::abs(std::int64_t{v}) >= kCoordinateLimit) return 0;
    }
    const TEXTMETRICA& m = font->Metrics();
    const int leftMargin = params ? params->iLeftMargin : 0;
    const int rightMargin = params ? params->iRightMargin : 0;
    // A stop is iTabLength, or 8 when none is given, times the average character width: 8 * 6 = 48
    // pixels. Both factors are at least 1, because MeasureRun and DrawRun take 0 to mean that tabs
    // are not expanded.
    const int tabWidth =
        (format & DT_EXPANDTABS)
            ? std::max(1, (params && params->iTabLength > 0 ? params->iTabLength : 8)) *
                  std::max<LONG>(1, m.tmAveCharWidth)
            : 0;
    const TextLine all =
        StripPrefixes(std::string_view(text ? text : "", n), !(format & DT_NOPREFIX));

    // Lines: one for a single line (breaks dropped), else split at CR, LF or CR LF, each
    // wrapped to the rectangle's width when word breaks are asked for.
    std::vector<TextLine> lines;
    // Margins can make this negative; Wrap then puts each word on its own line.
    const std::int64_t available =
        std::int64_t{rect->right} - rect->left - leftMargin - rightMargin;
    if (format & DT_SINGLELINE) {
        TextLine one;
        for (std::size_t i = 0; i < all.text.size(); ++i) {
            if (all.text[i] == '\r' || all.text[i] == '\n') continue;
            one.text += all.text[i];
            one.marks.push_back(all.marks[i]);
        }
        // Text made up only of breaks still gives one empty line, while empty text gives none.
        if (!one.text.empty() || !all.text.empty()) lines.push_back(std::move(one));
    } else {
        std::size_t start = 0;
        // Going one past the end lets the end close the last line like a break does. "a\n\nb"
        // yields "a", "" and "b", and "a\n" yields just "a".
        for (std::size_t i = 0; i <= all.text.size(); ++i) {
            const bool end = i == all.text.size();
            if (!end && all.text[i] != '\r' && all.text[i] != '\n') continue;
            if (end && start == i) break; // nothing after the last break
            TextLine piece;
            piece.text = all.text.substr(start, i - start);
            piece.marks.assign(all.marks.begin() + static_cast<std::ptrdiff_t>(start),
                               all.marks.begin() + static_cast<std::ptrdiff_t>(i));
            if (format & DT_WORDBREAK) {
                Wrap(lines, piece, *font, available, tabWidth);
            } else {
                lines.push_back(std::move(piece));
            }
            if (!end && all.text[i] == '\r' && i + 1 < all.text.size() && all.text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }

    const std::int64_t lineHeight =
        m.tmHeight + ((format & DT_EXTERNALLEADING) ? m.tmExternalLeading : 0);
    const std::int64_t total = lineHeight * static_cast<std::int64_t>(lines.size());
    std::vector<std::int64_t> widths;
    widths.reserve(lines.size());
    std::int64_t widest = 0;
    for (const TextLine& line : lines) {
        widths.push_back(MeasureRun(*font, line.text, tabWidth));
        widest = std::max(widest, widths.back());
    }
    // Counts the input bytes, including "&" markers and line breaks that are not drawn, and is set
    // for DT_CALCRECT too.
    if (params) params->uiLengthDrawn = static_cast<UINT>(n);

    // Only right and bottom move. With left = 10, a widest line of 120 and margins of 4, right
    // becomes 138.
    if (format & DT_CALCRECT) {
        rect->right = static_cast<LONG>(
            std::min<std::int64_t>(rect->left + widest + leftMargin + rightMargin, INT32_MAX));
        rect->bottom = static_cast<LONG>(std::min<std::int64_t>(rect->top + total, INT32_MAX));
        return static_cast<int>(std::min<std::int64_t>(total, INT32_MAX));
    }

    std::int64_t y = rect->top;
    // Vertical alignment applies to a single line only. In a rectangle from 0 to 30, a line height
    // of 16 centres at y = 7.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER) {
            y = (std::int64_t{rect->top} + rect->bottom - lineHeight) / 2;
        } else if (format & DT_BOTTOM) {
            y = rect->bottom - lineHeight;
        }
    }
    // The clip is in device coordinates, so the rectangle is shifted by dx and dy before
    // intersecting. DT_NOCLIP still leaves the target's own clip in force.
    RECT clip = t.clip;
    if (!(format & DT_NOCLIP)) {
        clip = Intersect(clip, RECT{static_cast<LONG>(rect->left + t.dx),
                                    static_cast<LONG>(rect->top + t.dy),
                                    static_cast<LONG>(rect->right + t.dx),
                                    static_cast<LONG>(rect->bottom + t.dy)});
    }
    const Pen pen = PenOf(*t.dc);
    const std::int64_t left = std::int64_t{rect->left} + leftMargin;
    const std::int64_t right = std::int64_t{rect->right} - rightMargin;
    // An empty clip skips the drawing, yet the height is still returned.
    if (clip.left < clip.right && clip.top < clip.bottom) {
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::int64_t x = left;
            // A line wider than the space gets a negative offset and hangs over both sides: 140 in
            // 100 starts at -20. Centring wins when DT_RIGHT is set as well.
            if (format & DT_CENTER) {
                x = left + (right - left - widths[i]) / 2;
            } else if (format & DT_RIGHT) {
                x = right - widths[i];
            }
            DrawRun(*t.bitmap, clip, *font, x + t.dx,
                    y + lineHeight * static_cast<std::int64_t>(i) + t.dy, lines[i].text, pen,
                    &lines[i].marks, tabWidth);
        }
    }
    // For a vertically aligned line the result runs from the rectangle's top to the bottom of the
    // text: y = 7 plus 16 gives 23, not 16.
    const std::int64_t result = (format & DT_SINGLELINE) && (format & (DT_VCENTER | DT_BOTTOM))
                                    ? y + total - rect->top
                                    : total;
    return static_cast<int>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

int DrawTextA(HDC dc, const char* text, int length, RECT* rect, UINT format) {
    return DrawTextExA(dc, text, length, rect, format, nullptr);
}

} // namespace tavelo::platform::gdi
