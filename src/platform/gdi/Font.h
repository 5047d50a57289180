#pragma once
// The standard font object that controls, ambient properties and property bags pass
// around: Name, Size in points (kept to four decimals, the runtime's currency precision),
// Bold, Italic, Underline, Strikethrough, Weight and Charset. Bold and Weight stay in step
// (Bold sets 700 or 400; a weight of 600 or more reads as bold). A font is a value: copies
// are independent and compare by their attributes; share one through std::shared_ptr where
// reference semantics are wanted. Listeners hear every attribute change by property name.
#include "platform/gdi/Gdi.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::platform::gdi {

class StdFont {
  public:
    // "MS Sans Serif", 8.25 points, weight 400, charset 0, no styles.
    StdFont();
    StdFont(std::string name, double size, bool bold = false, bool italic = false);
    StdFont(const StdFont& other);            // copies attributes, not listeners or handle
    StdFont& operator=(const StdFont& other); // notifies listeners of what changed
    ~StdFont();

    const std::string& Name() const { return name_; }
    void setName(std::string name); // an empty name is refused (RuntimeError 380)
    double Size() const { return static_cast<double>(sizeTenThousandths_) / 10000.0; }
    void setSize(double points); // > 0 and at most 2048; else RuntimeError 380
    bool Bold() const { return weight_ >= 600; }
    void setBold(bool bold);
    bool Italic() const { return italic_; }
    void setItalic(bool italic);
    bool Underline() const { return underline_; }
    void setUnderline(bool underline);
    bool Strikethrough() const { return strikethrough_; }
    void setStrikethrough(bool strikethrough);
    short Weight() const { return weight_; }
    void setWeight(short weight); // clamped to 0..1000
    short Charset() const { return charset_; }
    void setCharset(short charset);

    // Equal attributes (name compared without regard to case).
    bool operator==(const StdFont& other) const;

    // The logical font for a context of the given vertical resolution: character height
    // -(Size * ppi / 72) rounded to whole pixels, weight, styles, charset and the name
    // (at most 31 characters, in the system code page).
    LOGFONTA ToLogFont(int pixelsPerInch = kPixelsPerInch) const;
    // A font handle owned by this object, made on first use and remade after a change.
    // Valid until the next change or the object's end; select it, do not delete it.
    HFONT Handle() const;

    using Listener = std::function<void(const char* property)>;
    int Subscribe(Listener listener); // returns a token for Unsubscribe
    void Unsubscribe(int token);

  private:
    void Changed(const char* property);
    void DropHandle() const;

    std::string name_;
    std::int64_t sizeTenThousandths_;
    short weight_ = 400;
    short charset_ = 0;
    bool italic_ = false, underline_ = false, strikethrough_ = false;
    mutable HFONT handle_;
    std::vector<std::pair<int, Listener>> listeners_;
    int nextToken_ = 1;
};

// The width in pixels of one line of text drawn in a font.
int TextWidth(const StdFont& font, std::string_view text);

// The font families installed (through fontconfig), each once, sorted without regard to case.
std::vector<std::string> FontFamilies();

} // namespace tavelo::platform::gdi
