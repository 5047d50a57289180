// Fonts: face lookup through fontconfig, glyphs through FreeType, built-in symbol glyphs,
// the realised-font and glyph caches, and the font calls of Gdi.h that create objects.
#include "platform/gdi/FontEngine.h"

#include "platform/gdi/CodePage.h"
#include "platform/gdi/GdiObjects.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string_view>
#include <unordered_map>

namespace tavelo::platform::gdi {
namespace detail {

// Turns a logical font into a realised one with metrics and cached glyph images.
// CreateFontIndirectA calls RealizedFont::Realize, which looks in a process-wide cache, then has
// FindFace classify the name and ask fontconfig for a file. FreeType opens that file; the symbol
// face is drawn from geometry instead. GlyphFor rasterises a character on first use and feeds the
// counters behind GetGlyphCacheStats. The caches, counters and antialiasing switch are shared by
// all fonts and used without a lock, so calls must not overlap between threads.
bool FontconfigReady() {
    // Fontconfig's configuration is released at exit, so leak checkers see a clean end.
    static const bool ready = [] {
        // The result is kept in a static, so a failed start is not tried again; the exit handler
        // is registered only after a successful one.
        if (FcInit() != FcTrue) return false;
        std::atexit([] { FcFini(); });
        return true;
    }();
    return ready;
}
namespace {

// Glyph images beyond this size are not useful on a form and would make the cache huge.
constexpr int kMaxPixelSize = 1024;

struct Counters {
    std::uint64_t rasterised = 0, lookups = 0;
    std::size_t entries = 0;
};
Counters& TheCounters() {
    static Counters c;
    return c;
}
bool gAntialias = true;

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Named means the face is not in the table below and must be looked up under its own name.
enum class Family { Sans, Mono, Serif, Symbol, Named };

// The faces a default ambient font and the classic dialogs name, and what stands in for them.
Family Classify(const std::string& lowerName) {
    // Keys must be lower case, because FindFace lowers the name before the lookup. An empty face
    // name counts as Sans.
    static const std::map<std::string, Family, std::less<>> names = {
        {"", Family::Sans},
        {"ms sans serif", Family::Sans},
        {"microsoft sans serif", Family::Sans},
        {"ms shell dlg", Family::Sans},
        {"ms shell dlg 2", Family::Sans},
        {"system", Family::Sans},
        {"arial", Family::Sans},
        {"helvetica", Family::Sans},
        {"tahoma", Family::Sans},
        {"verdana", Family::Sans},
        {"segoe ui", Family::Sans},
        {"sans", Family::Sans},
        {"sans-serif", Family::Sans},
        {"courier new", Family::Mono},
        {"courier", Family::Mono},
        {"lucida console", Family::Mono},
        {"consolas", Family::Mono},
        {"fixedsys", Family::Mono},
        {"terminal", Family::Mono},
        {"monospace", Family::Mono},
        {"times new roman", Family::Serif},
        {"times", Family::Serif},
        {"ms serif", Family::Serif},
        {"georgia", Family::Serif},
        {"serif", Family::Serif},
        {"marlett", Family::Symbol},
    };
    auto it = names.find(lowerName);
    return it == names.end() ? Family::Named : it->second;
}

struct FaceFile {
    std::string path;
    int index = 0;
    bool bold = false;   // the file itself is bold
    bool italic = false; // the file itself is slanted
    bool fixedPitch = false;
    bool found = false;
};

// Asks fontconfig for a family; with exact, only a face of that very family will do.
FaceFile Match(const std::string& family, bool bold, bool italic, bool exact) {
    static const bool ready = FontconfigReady();
    FaceFile result;
    if (!ready) return result;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Setup chooses arbitrary pixel sizes and may shear or thicken the shapes, which needs
    // outlines rather than fixed bitmaps.
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitution steps have to run before FcFontMatch, which expects a completed pattern.
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult status;
    FcPattern* match = FcFontMatch(nullptr, pattern, &status);
    FcPatternDestroy(pattern);
    if (!match) return result;
    // Fontconfig answers with its nearest font even for a family that is not installed. With exact
    // set, one of the match's own family names must therefore equal the request, or the result
    // stays not found.
    bool familyOk = !exact;
    FcChar8* name = nullptr;
    for (int i = 0; exact && FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (Lower(reinterpret_cast<const char*>(name)) == Lower(family)) familyOk = true;
    }
    FcChar8* file = nullptr;
    if (familyOk && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
        // The string belongs to match, so it is copied before match is destroyed below.
        result.path = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &result.index);
        // These defaults stand when the match lacks a property, because a failed get leaves the
        // variable alone.
        int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN, spacing = FC_PROPORTIONAL;
        FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
        FcPatternGetInteger(match, FC_SLANT, 0, &slant);
        FcPatternGetInteger(match, FC_SPACING, 0, &spacing);
        result.bold = weight >= FC_WEIGHT_DEMIBOLD;
        result.italic = slant != FC_SLANT_ROMAN;
        result.fixedPitch = spacing == FC_MONO;
        result.found = true;
    }
    FcPatternDestroy(match);
    return result;
}

// Picks the file for a name and style and also sets family, which the caller needs to choose the
// font class. The cache holds both: bold italic "Arial" has the key "arial|bi". A result with
// found false is cached as well, so each key is resolved once per process.
FaceFile FindFace(const std::string& faceName, bool bold, bool italic, Family& family) {
    static auto& cache = *new std::map<std::string, std::pair<FaceFile, Family>>; // outlives main
    const std::string key = Lower(faceName) + (bold ? "|b" : "|") + (italic ? "i" : "");
    if (auto it = cache.find(key); it != cache.end()) {
        family = it->second.second;
        return it->second.first;
    }
    family = Classify(Lower(faceName));
    FaceFile f;
    switch (family) {
    case Family::Sans:
        f = Match("DejaVu Sans", bold, italic, false);
        break;
    case Family::Mono:
        f = Match("DejaVu Sans Mono", bold, italic, false);
        break;
    case Family::Serif:
        f = Match("DejaVu Serif", bold, italic, false);
        break;
    case Family::Named:
        f = Match(faceName, bold, italic, true);
        if (!f.found) {
            family = Family::Sans; // an unknown face falls back to the default sans face
            f = Match("DejaVu Sans", bold, italic, false);
        }
        break;
    case Family::Symbol:
        break;
    }
    // Last resort when the preferred family gave no file. The symbol face is left out because it
    // needs none.
    if (family != Family::Symbol && !f.found) f = Match("sans-serif", bold, italic, false);
    cache[key] = {f, family};
    return f;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return library;
}

// Converts the requested height to an em size in pixels. A negative height is the em itself; a
// positive one is the whole cell and is scaled down. A height of 16 with 2048 units per em and a
// cell of 2400 units gives 13.65, rounded to 14. The result stays within 1 to kMaxPixelSize.
int EmPixels(const LOGFONTA& lf, double unitsPerEm, double cellUnits) {
    double em;
    if (lf.lfHeight < 0) {
        em = -static_cast<double>(lf.lfHeight);
    } else if (lf.lfHeight > 0) {
        em = std::round(lf.lfHeight * unitsPerEm / cellUnits);
    } else {
        em = std::round(16 * unitsPerEm / cellUnits); // the default: a 16-pixel cell
    }
    return static_cast<int>(std::clamp(em, 1.0, static_cast<double>(kMaxPixelSize)));
}

// Zero means no preference and becomes normal weight; other values are held to 1 to 1000.
LONG Weight(const LOGFONTA& lf) {
    return lf.lfWeight == 0 ? FW_NORMAL : std::clamp<LONG>(lf.lfWeight, 1, 1000);
}

// Owns one FT_Face for its whole life. The pixel size and slant set in Setup are state of that
// face and affect each later glyph load, so a face cannot be shared between fonts of different
// sizes.
class FreeTypeFont : public RealizedFont {
  public:
    static std::shared_ptr<RealizedFont> Open(const LOGFONTA& lf, const FaceFile& file,
                                              Family family) {
        FT_Library lib = Library();
        if (!lib || !file.found) return nullptr;
        FT_Face face = nullptr;
        if (FT_New_Face(lib, file.path.c_str(), file.index, &face) != 0) return nullptr;
        // The constructor is private, which rules out make_shared. Wrapping the face before Setup
        // means the destructor releases it even if Setup throws.
        auto font = std::shared_ptr<FreeTypeFont>(new FreeTypeFont(face));
        font->Setup(lf, file, family);
        return font;
    }
    ~FreeTypeFont() override { FT_Done_Face(face_); }

  private:
    explicit FreeTypeFont(FT_Face face) : face_(face) {}

    // Fixes the face's size and slant, then derives the metrics. The size must be set before
    // Advance is used for the average width, and the bold and italic decisions must precede the
    // widths that depend on them.
    void Setup(const LOGFONTA& lf, const FaceFile& file, Family family) {
        // Faces without scalable outlines report zero units per em, which would otherwise become a
        // divisor.
        const double upem = face_->units_per_EM ? face_->units_per_EM : 2048;
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
        const auto* hhea =
            static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face_, FT_SFNT_HHEA));
        // FreeType gives the descender as a negative number below the baseline; here it becomes a
        // positive depth.
        double ascUnits = face_->ascender, descUnits = -face_->descender;
        // The Windows ascent and descent define the cell height GDI programs expect, so they win
        // over the face's general values. FreeType marks an absent OS/2 table with version 0xFFFF.
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            ascUnits = os2->usWinAscent;
            descUnits = os2->usWinDescent;
        }
        // Keeps the cell height above zero, since EmPixels divides by it.
        if (ascUnits + descUnits <= 0) ascUnits = upem, descUnits = 0;
        const int em = EmPixels(lf, upem, ascUnits + descUnits);
        int xEm = em;
        // A requested width is an average character width, so it sets a separate horizontal em:
        // width 8 with 2048 units per em and an average of 1024 gives 16 pixels.
        if (lf.lfWidth > 0 && os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
            xEm = static_cast<int>(std::clamp(std::round(lf.lfWidth * upem / os2->xAvgCharWidth),
                                              1.0, static_cast<double>(kMaxPixelSize)));
        }
        FT_Set_Pixel_Sizes(face_, static_cast<FT_UInt>(xEm), static_cast<FT_UInt>(em));
        const double scale = em / upem, xScale = xEm / upem;

        const LONG weight = Weight(lf);
        // Bold and slant are imitated only when the file lacks them; otherwise a bold file would
        // be thickened a second time.
        syntheticBold_ = weight >= 600 && !file.bold;
        syntheticItalic_ = lf.lfItalic && !file.italic;
        if (syntheticItalic_) {
            // The matrix is in 16.16 fixed point: 0x366A is about 0.21, so a point 10 pixels above
            // the baseline moves about 2 pixels right.
            FT_Matrix shear{0x10000, 0x0366A, 0, 0x10000}; // about 12 degrees
            FT_Set_Transform(face_, &shear, nullptr);
        }
        // Measured in 64ths of a pixel. An em of 24 gives 64, one full pixel; an em of 11 would
        // give 29 and is raised to 32, half a pixel.
        boldStrength_ = syntheticBold_ ? std::max<FT_Pos>(32, em * 64 / 24) : 0;
        TakeCommonAttributes(lf);

        TEXTMETRICA& m = metrics_;
        m.tmAscent = static_cast<LONG>(std::lround(ascUnits * scale));
        m.tmDescent = static_cast<LONG>(std::lround(descUnits * scale));
        // Summed from the rounded parts, so ascent and descent add up to the height exactly.
        m.tmHeight = m.tmAscent + m.tmDescent;
        m.tmInternalLeading = std::max<LONG>(0, m.tmHeight - em);
        if (hhea) {
            // External leading is whatever the font's own line spacing adds beyond the cell, and
            // is held at zero when the cell is already taller.
            const double lineUnits = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
            m.tmExternalLeading = std::max<LONG>(
                0, static_cast<LONG>(std::lround((lineUnits - ascUnits - descUnits) * scale)));
        }
        // Matches the extra pixel Rasterise adds to each thickened glyph's advance, so the
        // reported widths agree with the drawn ones.
        const int boldExtra = syntheticBold_ ? 1 : 0;
        if (os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0) {
            m.tmAveCharWidth =
                static_cast<LONG>(std::lround(os2->xAvgCharWidth * xScale)) + boldExtra;
        } else {
            m.tmAveCharWidth = Advance('x');
        }
        m.tmMaxCharWidth =
            static_cast<LONG>(std::lround((face_->bbox.xMax - face_->bbox.xMin) * xScale)) +
            boldExtra;
        m.tmDefaultChar = 0x1F;
        const BYTE familyBits = family == Family::Mono    ? 0x30
                                : family == Family::Serif ? 0x10
                                                          : 0x20;
        // The low bit set means variable pitch; 2 = vector, 4 = TrueType.
        m.tmPitchAndFamily = static_cast<BYTE>(familyBits | 0x06 | (file.fixedPitch ? 0 : 1));
        m.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : lf.lfCharSet;

        // FreeType measures upwards, so a position below the baseline is negative and its sign is
        // turned. At least one pixel keeps the line visible at small sizes.
        underlineOffset =
            std::max(1, static_cast<int>(std::lround(-face_->underline_position * scale)));
        underlineThickness =
            std::max(1, static_cast<int>(std::lround(face_->underline_thickness * scale)));
        if (os2 && os2->version != 0xFFFF && os2->yStrikeoutSize > 0) {
            strikeOffset = static_cast<int>(std::lround(os2->yStrikeoutPosition * scale));
            strikeThickness =
                std::max(1, static_cast<int>(std::lround(os2->yStrikeoutSize * scale)));
        } else {
            // Without strikeout data the line sits a third of the ascent above the baseline, and
            // its thickness keeps the default.
            strikeOffset = m.tmAscent / 3;
        }
    }

    // Converts one code page character to 8-bit coverage, one byte per pixel in both modes. A
    // failed load leaves out as it came; a failed render still leaves a valid advance, so
    // following text keeps its place.
    void Rasterise(unsigned char c, bool antialias, Glyph& out) override {
        const FT_ULong code = SystemCodePageToUnicode(c);
        FT_UInt index = FT_Get_Char_Index(face_, code);
        // Symbol-encoded fonts often keep their characters in a private range, so 0x41 is tried
        // again as 0xF041.
        if (index == 0 && face_->charmap && face_->charmap->encoding == FT_ENCODING_MS_SYMBOL) {
            index = FT_Get_Char_Index(face_, 0xF000 + code);
        }
        const FT_Int32 flags =
            FT_LOAD_DEFAULT | (antialias ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO);
        if (FT_Load_Glyph(face_, index, flags) != 0) return;
        FT_GlyphSlot slot = face_->glyph;
        int extra = 0;
        // Thickening works on the outline, so it has to happen between loading and rendering.
        if (syntheticBold_ && slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            FT_Outline_Embolden(&slot->outline, boldStrength_);
            extra = 1;
        }
        // Advances come in 64ths of a pixel, and adding 32 rounds to the nearest: 480, or 7.5
        // pixels, becomes 8.
        out.advance = static_cast<int>((slot->advance.x + 32) >> 6) + extra;
        if (FT_Render_Glyph(slot, antialias ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
            return;
        const FT_Bitmap& bm = slot->bitmap;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = static_cast<int>(bm.width);
        out.rows = static_cast<int>(bm.rows);
        out.coverage.assign(
            static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows), 0);
        for (int y = 0; y < out.rows; ++y) {
            // A negative pitch means the rows are stored bottom first. With 3 rows and a pitch of
            // -4, the top row starts at byte 8 of the buffer.
            const unsigned char* src =
                bm.pitch >= 0
                    ? bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch
                    : bm.buffer + static_cast<std::ptrdiff_t>(out.rows - 1 - y) * -bm.pitch;
            std::uint8_t* dst = out.coverage.data() +
                                static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width);
            for (int x = 0; x < out.width; ++x) {
                if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
                    // Monochrome rows pack eight pixels to a byte, leftmost in the high bit: pixel
                    // 10 is mask 0x20 of byte 1.
                    dst[x] = (src[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                } else {
                    dst[x] = src[x];
                }
            }
        }
    }

    FT_Face face_;
    bool syntheticBold_ = false, syntheticItalic_ = false;
    FT_Pos boldStrength_ = 0;
};

// The symbol face of window decorations and drop-down buttons: square cells with arrows
// drawn from geometry, so no symbol font file is needed. "t"/"5" point up, "u"/"6" down,
// "3" left, "4" right; other characters are blank cells.
class SymbolFont : public RealizedFont {
  public:
    explicit SymbolFont(const LOGFONTA& lf) {
        // With equal em and cell units, heights of 16 and -16 give the same square cell, and a
        // height of 0 gives 16.
        em_ = EmPixels(lf, 1, 1);
        TakeCommonAttributes(lf);
        TEXTMETRICA& m = metrics_;
        m.tmAscent = em_ - em_ / 8;
        m.tmDescent = em_ / 8;
        m.tmHeight = em_;
        m.tmAveCharWidth = em_;
        m.tmMaxCharWidth = em_;
        m.tmDefaultChar = 0x20;
        m.tmPitchAndFamily = 0x50 | 0x06; // decorative, fixed pitch
        m.tmCharSet = SYMBOL_CHARSET;
        strikeOffset = m.tmAscent / 2;
    }

  private:
    // Ignores the antialiasing flag, as its pixels are either 0 or 255. The advance is set before
    // the shape is chosen, so blank characters still take up a full cell.
    void Rasterise(unsigned char c, bool, Glyph& out) override {
        out.advance = em_;
        enum { None, Up, Down, Left, Right } shape = None;
        switch (c) {
        case 't':
        case '5':
            shape = Up;
            break;
        case 'u':
        case '6':
            shape = Down;
            break;
        case '3':
            shape = Left;
            break;
        case '4':
            shape = Right;
            break;
        default:
            break;
        }
        if (shape == None) return;
        // A solid triangle: `half` rows (or columns), the widest 2 * half - 1 pixels,
        // centred in the em square.
        const int half = std::max(1, (em_ + 2) / 4);
        out.width = out.rows = em_;
        out.left = 0;
        out.top = metrics_.tmAscent;
        out.coverage.assign(static_cast<std::size_t>(em_) * static_cast<std::size_t>(em_), 0);
        const int centre = (em_ - 1) / 2;
        const int start = centre - (half - 1) / 2;
        for (int i = 0; i < half; ++i) {
            // Down and right arrows begin at their wide side and narrow to the tip; up and left
            // arrows begin at the tip.
            const int reach = (shape == Down || shape == Right) ? half - 1 - i : i;
            for (int k = -reach; k <= reach; ++k) {
                int x, y;
                if (shape == Up || shape == Down) {
                    x = centre + k;
                    y = start + i;
                } else {
                    x = start + i;
                    y = centre + k;
                }
                if (x >= 0 && x < em_ && y >= 0 && y < em_) {
                    out.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(em_) +
                                 static_cast<std::size_t>(x)] = 255;
                }
            }
        }
    }
    int em_ = 1;
};

// Must include each LOGFONTA field that changes the realised font, or two different fonts would
// share one entry. Values are normalised first, so weights 0 and 400 meet in the same entry.
// strnlen is needed because a caller's name may fill the array without a terminator.
std::string CacheKey(const LOGFONTA& lf) {
    std::string key(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    key = Lower(key);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "|%d|%d|%d|%d|%d|%d|%d|%d", lf.lfHeight, lf.lfWidth,
                  Weight(lf), lf.lfItalic ? 1 : 0, lf.lfUnderline ? 1 : 0, lf.lfStrikeOut ? 1 : 0,
                  lf.lfCharSet, lf.lfQuality);
    return key + buffer;
}

} // namespace

void CountGlyphLookup() {
    ++TheCounters().lookups;
}
void CountGlyphRasterised() {
    ++TheCounters().rasterised;
    ++TheCounters().entries;
}
bool GlobalAntialias() {
    return gAntialias;
}

// Fills in what comes from the request rather than from a font file, so both font classes report
// it alike. The weight is the one asked for, even when the file's own differs.
void RealizedFont::TakeCommonAttributes(const LOGFONTA& lf) {
    quality_ = lf.lfQuality;
    underline = lf.lfUnderline != 0;
    strikeOut = lf.lfStrikeOut != 0;
    TEXTMETRICA& m = metrics_;
    m.tmWeight = Weight(lf);
    m.tmOverhang = 0;
    m.tmDigitizedAspectX = m.tmDigitizedAspectY = kPixelsPerInch;
    m.tmFirstChar = 0x20;
    m.tmLastChar = 0xFF;
    m.tmBreakChar = 0x20;
    m.tmItalic = lf.lfItalic ? 1 : 0;
    m.tmUnderlined = lf.lfUnderline ? 1 : 0;
    m.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
}

// An explicit quality wins over the global switch. The switch is read at each call, so changing it
// also affects fonts already realised.
bool RealizedFont::defaultAntialias() const {
    if (quality_ == NONANTIALIASED_QUALITY) return false;
    if (quality_ == ANTIALIASED_QUALITY) return true;
    return gAntialias;
}

const Glyph& RealizedFont::GlyphFor(unsigned char c, bool antialias) {
    CountGlyphLookup();
    // The two modes have separate slots, so switching antialiasing needs no cache flush.
    std::optional<Glyph>& slot = glyphs_[antialias ? 1 : 0][c];
    if (!slot) {
        // The slot is filled before rasterising, so a character that fails to load is kept as an
        // empty glyph and not tried each time.
        slot.emplace();
        Rasterise(c, antialias, *slot);
        CountGlyphRasterised();
    }
    return *slot;
}

std::shared_ptr<RealizedFont> RealizedFont::Realize(const LOGFONTA& lf) {
    // Realised fonts are kept, so that a font made, used and deleted again (as effects do
    // every frame) finds its glyphs still cached. Unused ones go when the cache grows large.
    static auto& cache =
        *new std::unordered_map<std::string, std::shared_ptr<RealizedFont>>; // outlives main
    const std::string key = CacheKey(lf);
    if (auto it = cache.find(key); it != cache.end()) return it->second;
    if (cache.size() >= 256) {
        for (auto it = cache.begin(); it != cache.end();) {
            // A use count of 1 means only the cache still holds the font. Fonts in use are kept,
            // so the cache can grow past 256.
            it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
        }
    }
    const std::string face(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const bool bold = Weight(lf) >= 600;
    Family family;
    FaceFile file = FindFace(face, bold, lf.lfItalic != 0, family);
    std::shared_ptr<RealizedFont> font;
    if (family == Family::Symbol) {
        font = std::make_shared<SymbolFont>(lf);
    } else {
        font = FreeTypeFont::Open(lf, file, family);
    }
    // Failures are not cached here, so a later request tries to open the font again.
    if (font) cache.emplace(key, font);
    return font;
}

// The first call creates both fonts, whichever is asked for, and later calls return the same
// handles. Any other index gives a null handle.
HFONT StockFont(int which) {
    static const HFONT system = [] {
        LOGFONTA lf;
        lf.lfHeight = 16;
        lf.lfWeight = FW_BOLD;
        std::strcpy(lf.lfFaceName, "System");
        const HFONT f = CreateFontIndirectA(&lf);
        if (Object* o = Find(f.value)) o->stock = true;
        return f;
    }();
    static const HFONT gui = [] {
        LOGFONTA lf;
        lf.lfHeight = -11;
        lf.lfWeight = FW_NORMAL;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        const HFONT f = CreateFontIndirectA(&lf);
        if (Object* o = Find(f.value)) o->stock = true;
        return f;
    }();
    return which == DEFAULT_GUI_FONT ? gui : which == SYSTEM_FONT ? system : HFONT{};
}

} // namespace detail

using namespace detail;

HFONT CreateFontIndirectA(const LOGFONTA* font) {
    if (!font) return HFONT{};
    // Realised before the object is registered, so no handle is given out for a font that cannot
    // be opened. Handles with equal attributes can share one realised font and its glyphs.
    auto realized = RealizedFont::Realize(*font);
    if (!realized) return HFONT{};
    auto object = std::make_unique<FontObj>();
    object->logFont = *font;
    // Ends the name in the stored copy only; the caller's structure is not touched.
    object->logFont.lfFaceName[LF_FACESIZE - 1] = '\0';
    object->realized = std::move(realized);
    return HFONT{Register(std::move(object))};
}

void SetTextAntialiasing(bool on) {
    gAntialias = on;
}
bool GetTextAntialiasing() {
    return gAntialias;
}

GlyphCacheStats GetGlyphCacheStats() {
    const Counters& c = TheCounters();
    return GlyphCacheStats{c.rasterised, c.lookups, c.entries};
}

// The entry count is left alone, because resetting the statistics removes no glyph from the cache.
void ResetGlyphCacheStats() {
    TheCounters().rasterised = 0;
    TheCounters().lookups = 0;
}

} // namespace tavelo::platform::gdi
