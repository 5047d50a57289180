// The standard font object.
#include "platform/gdi/Font.h"

#include "platform/automation/RuntimeError.h"
#include "platform/gdi/CodePage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace tavelo::platform::gdi {

using automation::ErrorNumber;
using automation::Raise;

namespace {
// Keeps a font's attributes as a value, turns them into a logical font and, on demand, a cached
// handle, and tells listeners about changes. A setter returns early when nothing changes;
// otherwise it stores the value and calls Changed, which drops the handle before running the
// listeners. A listener that asks for Handle therefore gets one built from the new attributes.
// TextWidth borrows that handle in a temporary memory context.
std::int64_t ToTenThousandths(double points) {
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(points > 0) || points > 2048) Raise(ErrorNumber::InvalidPropertyValue, "font size");
    // 8.25 points become 82500, so later equality tests compare integers rather than doubles.
    return std::llround(points * 10000.0);
}
bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}
} // namespace

StdFont::StdFont() : name_("MS Sans Serif"), sizeTenThousandths_(82500) {}

StdFont::StdFont(std::string name, double size, bool bold, bool italic)
    : name_(std::move(name)), sizeTenThousandths_(ToTenThousandths(size)),
      weight_(bold ? 700 : 400), italic_(italic) {
    // Tests the member because the parameter has already been moved from.
    if (name_.empty()) Raise(ErrorNumber::InvalidPropertyValue, "font name");
}

// The handle stays null in the copy: each object deletes its own handle, so sharing one would
// delete it twice.
StdFont::StdFont(const StdFont& other)
    : name_(other.name_), sizeTenThousandths_(other.sizeTenThousandths_), weight_(other.weight_),
      charset_(other.charset_), italic_(other.italic_), underline_(other.underline_),
      strikethrough_(other.strikethrough_) {}

StdFont& StdFont::operator=(const StdFont& other) {
    if (this == &other) return *this;
    const StdFont before(*this);
    name_ = other.name_;
    sizeTenThousandths_ = other.sizeTenThousandths_;
    weight_ = other.weight_;
    charset_ = other.charset_;
    italic_ = other.italic_;
    underline_ = other.underline_;
    strikethrough_ = other.strikethrough_;
    // Notifications start only after all attributes are stored, so a listener sees the complete
    // new font. It is called once for each attribute that differs, and a change of boldness
    // arrives here as "Weight".
    if (before.name_ != name_) Changed("Name");
    if (before.sizeTenThousandths_ != sizeTenThousandths_) Changed("Size");
    if (before.weight_ != weight_) Changed("Weight");
    if (before.charset_ != charset_) Changed("Charset");
    if (before.italic_ != italic_) Changed("Italic");
    if (before.underline_ != underline_) Changed("Underline");
    if (before.strikethrough_ != strikethrough_) Changed("Strikethrough");
    return *this;
}

StdFont::~StdFont() {
    DropHandle();
}

void StdFont::setName(std::string name) {
    if (name.empty()) Raise(ErrorNumber::InvalidPropertyValue, "font name");
    if (name == name_) return;
    name_ = std::move(name);
    Changed("Name");
}

void StdFont::setSize(double points) {
    const std::int64_t v = ToTenThousandths(points);
    if (v == sizeTenThousandths_) return;
    sizeTenThousandths_ = v;
    Changed("Size");
}

void StdFont::setBold(bool bold) {
    // Compares the derived state, not the weight: setBold(true) on a font of weight 650 changes
    // nothing and leaves 650.
    if (Bold() == bold) return;
    weight_ = bold ? 700 : 400;
    Changed("Bold");
}

void StdFont::setItalic(bool italic) {
    if (italic_ == italic) return;
    italic_ = italic;
    Changed("Italic");
}

void StdFont::setUnderline(bool underline) {
    if (underline_ == underline) return;
    underline_ = underline;
    Changed("Underline");
}

void StdFont::setStrikethrough(bool strikethrough) {
    if (strikethrough_ == strikethrough) return;
    strikethrough_ = strikethrough;
    Changed("Strikethrough");
}

void StdFont::setWeight(short weight) {
    // Clamped before the comparison, so asking for 1200 when the weight is already 1000 notifies
    // nobody.
    weight = std::clamp<short>(weight, 0, 1000);
    if (weight == weight_) return;
    weight_ = weight;
    Changed("Weight");
}

void StdFont::setCharset(short charset) {
    if (charset == charset_) return;
    charset_ = charset;
    Changed("Charset");
}

bool StdFont::operator==(const StdFont& o) const {
    return SameName(name_, o.name_) && sizeTenThousandths_ == o.sizeTenThousandths_ &&
           weight_ == o.weight_ && charset_ == o.charset_ && italic_ == o.italic_ &&
           underline_ == o.underline_ && strikethrough_ == o.strikethrough_;
}

LOGFONTA StdFont::ToLogFont(int pixelsPerInch) const {
    LOGFONTA lf;
    // The negative sign asks for a character height rather than a cell height. At 96 pixels per
    // inch, 8.25 points give 8.25 * 96 / 72 = 11, stored as -11.
    lf.lfHeight = -static_cast<LONG>(std::lround(Size() * pixelsPerInch / 72.0));
    lf.lfWeight = weight_;
    lf.lfItalic = italic_ ? 1 : 0;
    lf.lfUnderline = underline_ ? 1 : 0;
    lf.lfStrikeOut = strikethrough_ ? 1 : 0;
    lf.lfCharSet = static_cast<BYTE>(charset_);
    const std::string ansi = Utf8ToSystemCodePage(name_);
    // strncpy adds no terminator when the name fills the space, so the last byte is set
    // separately.
    std::strncpy(lf.lfFaceName, ansi.c_str(), LF_FACESIZE - 1);
    lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return lf;
}

HFONT StdFont::Handle() const {
    // A failed creation leaves the handle null, so the next call tries again.
    if (!handle_) {
        const LOGFONTA lf = ToLogFont();
        handle_ = CreateFontIndirectA(&lf);
    }
    return handle_;
}

void StdFont::DropHandle() const {
    if (handle_) DeleteObject(handle_);
    handle_ = HFONT{};
}

int StdFont::Subscribe(Listener listener) {
    const int token = nextToken_++;
    listeners_.emplace_back(token, std::move(listener));
    return token;
}

void StdFont::Unsubscribe(int token) {
    std::erase_if(listeners_, [token](const auto& entry) { return entry.first == token; });
}

void StdFont::Changed(const char* property) {
    DropHandle();
    // A listener may unsubscribe itself (or others) while being told: walk a copy.
    const auto listeners = listeners_;
    // A listener removed during this walk is still in the copy and hears this change once more.
    for (const auto& [token, listener] : listeners) {
        if (listener) listener(property);
    }
}

int TextWidth(const StdFont& font, std::string_view text) {
    const HDC dc = CreateCompatibleDC(HDC{});
    const HGDIOBJ old = SelectObject(dc, font.Handle());
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    // Puts the previous font back first, so the context is not deleted with the font's own handle
    // still selected.
    SelectObject(dc, old);
    DeleteDC(dc);
    return static_cast<int>(size.cx);
}

} // namespace tavelo::platform::gdi
