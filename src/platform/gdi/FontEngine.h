#pragma once
// Internal to the gdi module: fonts realised from a logical font record. A face name is
// mapped to a family (the classic sans names to DejaVu Sans, the classic fixed-pitch names
// to a monospace family, "Marlett" to built-in symbol glyphs, unknown names to sans), found
// through fontconfig and rasterised by FreeType, hinted. Each realised font keeps its glyphs
// per code-page byte and rendering mode, so text is rasterised once.
#include "platform/gdi/Gdi.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tavelo::platform::gdi::detail {

// Initialises fontconfig once (released at exit); false when it cannot start.
bool FontconfigReady();

struct Glyph {
    int advance = 0;
    int left = 0; // from the pen position to the image's left column
    int top = 0;  // from the baseline up to the image's top row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage; // rows x width, 0..255
};

class RealizedFont {
  public:
    // Null when no face can be opened at all.
    static std::shared_ptr<RealizedFont> Realize(const LOGFONTA& logFont);
    virtual ~RealizedFont() = default;

    const TEXTMETRICA& Metrics() const { return metrics_; }
    // The glyph of a code-page byte, rasterised on first use in that mode.
    const Glyph& GlyphFor(unsigned char c, bool antialias);
    int Advance(unsigned char c) { return GlyphFor(c, defaultAntialias()).advance; }
    // The rendering mode for this font: its quality field, else the global setting.
    bool defaultAntialias() const;

    bool underline = false, strikeOut = false;
    int underlineOffset = 1; // below the baseline
    int underlineThickness = 1;
    int strikeOffset = 3; // above the baseline
    int strikeThickness = 1;

  protected:
    RealizedFont() = default;
    virtual void Rasterise(unsigned char c, bool antialias, Glyph& out) = 0;
    // The metrics and flags every kind of font takes from the logical font as they are.
    void TakeCommonAttributes(const LOGFONTA& logFont);

    TEXTMETRICA metrics_;
    BYTE quality_ = 0;

  private:
    std::array<std::optional<Glyph>, 256> glyphs_[2];
};

void CountGlyphLookup();
void CountGlyphRasterised();
bool GlobalAntialias();

} // namespace tavelo::platform::gdi::detail
