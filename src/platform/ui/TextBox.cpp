// The one-line text box: editing, selection, painting.
#include "platform/ui/TextBox.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/TextPaint.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>

namespace tavelo::platform::ui {

namespace {

// Keeps one line of text with a selection, and turns keys, mouse moves and property calls into
// changes of the two. Typing, deleting, cutting, pasting and setSelText meet in ReplaceSelection,
// which applies the length limit and passes the result to ChangeText; setText stores its text
// itself. Both raise OnChange last, so a handler already finds the new text and caret. Positions
// are byte offsets into text_, and anchor_ marks the end that stays put while Shift or the mouse
// moves the other. Mouse hits and painting share CaretX, so a click is measured against the text
// as drawn.
int TextWidth(HDC dc, const std::string& text, int from, int count) {
    if (count <= 0) return 0;
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc, text.data() + from, count, &size);
    return size.cx;
}

} // namespace

TextBox::TextBox() : Control("TextBox") {
    setBackColor(automation::SystemColor(gdi::COLOR_WINDOW));
    setForeColor(automation::SystemColor(gdi::COLOR_WINDOWTEXT));
}

// The caret returns to the start even when the text is the same; only OnChange depends on a
// difference. The limit is applied before the comparison, so setting "abcdef" over "abc" with
// MaxLength 3 raises nothing.
void TextBox::setText(std::string text) {
    if (maxLength_ > 0 && static_cast<int>(text.size()) > maxLength_) text.resize(maxLength_);
    selStart_ = selLength_ = anchor_ = 0;
    Invalidate();
    if (text == text_) return;
    text_ = std::move(text);
    RaiseChange();
}

void TextBox::ChangeText(std::string text, int caret) {
    const bool changed = text != text_;
    text_ = std::move(text);
    selStart_ = anchor_ = std::clamp(caret, 0, static_cast<int>(text_.size()));
    selLength_ = 0;
    Invalidate();
    if (changed) RaiseChange();
}

void TextBox::setSelStart(int start) {
    if (start < 0) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    selStart_ = anchor_ = std::min(start, static_cast<int>(text_.size()));
    selLength_ = 0;
    Invalidate();
}

// Limited to what follows selStart_: with 10 characters and a start of 7, asking for 5 selects 3.
// The anchor goes to the start, so Shift with an arrow then moves the right end.
void TextBox::setSelLength(int length) {
    if (length < 0) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    selLength_ = std::min(length, static_cast<int>(text_.size()) - selStart_);
    anchor_ = selStart_;
    Invalidate();
}

std::string TextBox::SelText() const {
    return text_.substr(static_cast<std::size_t>(selStart_), static_cast<std::size_t>(selLength_));
}

// Locked does not stop this call, since only the key handlers test it; MaxLength still limits what
// goes in.
void TextBox::setSelText(std::string text) {
    ReplaceSelection(text);
}

// Text already longer than the new limit stays as it is; the limit takes effect at the next
// setText or insertion.
void TextBox::setMaxLength(int n) {
    if (n < 0) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    maxLength_ = n;
}

void TextBox::setAlignment(int a) {
    if (a < 0 || a > 2) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    alignment_ = a;
    Invalidate();
}

void TextBox::setBorderStyle(int s) {
    if (s < 0 || s > 1) automation::Raise(automation::ErrorNumber::InvalidPropertyValue);
    borderStyle_ = s;
    Invalidate();
}

void TextBox::RaiseChange() {
    Fire(OnChange);
}

// What does not fit is cut from the inserted text, not from the text around it. With "abcdef",
// "cd" selected and MaxLength 5, inserting "XYZ" keeps 4 characters, leaves room for 1 and gives
// "abXef" with the caret at 3. If the kept text alone exceeds the limit, the min makes the room 0
// instead of letting the unsigned subtraction wrap.
void TextBox::ReplaceSelection(const std::string& with) {
    std::string inserted = with;
    const std::size_t keep = text_.size() - static_cast<std::size_t>(selLength_);
    if (maxLength_ > 0 && keep + inserted.size() > static_cast<std::size_t>(maxLength_))
        inserted.resize(static_cast<std::size_t>(maxLength_) -
                        std::min<std::size_t>(keep, maxLength_));
    std::string next = text_.substr(0, static_cast<std::size_t>(selStart_)) + inserted +
                       text_.substr(static_cast<std::size_t>(selStart_ + selLength_));
    ChangeText(std::move(next), selStart_ + static_cast<int>(inserted.size()));
}

// The caret may lie on either side of the anchor: anchor 5 and caret 2 give a start of 2 and a
// length of 3, with anchor_ still 5.
void TextBox::SetSelection(int anchor, int caret) {
    const int n = static_cast<int>(text_.size());
    anchor_ = std::clamp(anchor, 0, n);
    caret = std::clamp(caret, 0, n);
    selStart_ = std::min(anchor_, caret);
    selLength_ = std::abs(caret - anchor_);
    Invalidate();
}

void TextBox::DefaultKeyDown(int KeyCode, int Shift) {
    const int n = static_cast<int>(text_.size());
    // The moving end of the selection: the side away from the anchor.
    const int caret = selStart_ == anchor_ ? selStart_ + selLength_ : selStart_;
    const bool extend = (Shift & vbShiftMask) != 0;
    auto moveTo = [&](int to) {
        if (extend)
            SetSelection(anchor_, to);
        else
            SetSelection(to, to);
    };
    switch (KeyCode) {
    case VK_LEFT:
    case VK_UP:
        // Without Shift, an arrow first collapses a selection to its edge on that side and moves
        // no further.
        if (!extend && selLength_ > 0)
            moveTo(selStart_);
        else
            moveTo(caret - 1);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        if (!extend && selLength_ > 0)
            moveTo(selStart_ + selLength_);
        else
            moveTo(caret + 1);
        break;
    case VK_HOME:
        moveTo(0);
        break;
    case VK_END:
        moveTo(n);
        break;
    case VK_DELETE:
        if (locked_) break;
        // With nothing selected, Delete selects the character after the caret and removes it as a
        // selection; at the end of the text it does nothing.
        if (selLength_ == 0 && selStart_ < n) selLength_ = 1;
        if (selLength_ > 0) ReplaceSelection("");
        break;
    default:
        break;
    }
}

void TextBox::DefaultKeyPress(int KeyAscii) {
    // Ctrl+C, Ctrl+X and Ctrl+V arrive as their control characters, so an owner that filters
    // KeyPress decides what reaches the clipboard.
    constexpr int kCopy = 3, kPaste = 22, kCut = 24;
    // Copying comes before the Locked test, so a locked box can still be copied from; there Ctrl+X
    // only copies.
    if ((KeyAscii == kCopy || KeyAscii == kCut) && selLength_ > 0) SetClipboardText(SelText());
    if (locked_) return;
    if (KeyAscii == kCut && selLength_ > 0) {
        ReplaceSelection("");
        return;
    }
    if (KeyAscii == kPaste) {
        // One line: what follows the first line break stays on the clipboard.
        std::string text = GetClipboardText();
        // Without a line break find_first_of gives npos, the largest size, and the min keeps the
        // whole text.
        text.resize(std::min(text.size(), text.find_first_of("\r\n")));
        std::erase(text, '\0');
        // When nothing is left to paste, the selection stays instead of being deleted.
        if (!text.empty()) ReplaceSelection(text);
        return;
    }
    if (KeyAscii == 8) {
        // Backspace widens an empty selection one character to the left, then deletes it; at the
        // start of the text there is nothing to take.
        if (selLength_ == 0 && selStart_ > 0) {
            --selStart_;
            selLength_ = 1;
        }
        if (selLength_ > 0) ReplaceSelection("");
        return;
    }
    if (KeyAscii < 32 || KeyAscii == 127) return; // Enter, Escape, Tab: not text here
    ReplaceSelection(std::string(1, static_cast<char>(KeyAscii)));
}

void TextBox::DefaultMouseDown(int Button, int, int x, int) {
    if (Button != vbLeftButton) return;
    const int at = BoundaryAt(x);
    SetSelection(at, at);
    dragging_ = true;
}

// A drag ends at the first move that arrives without the left button. Until then the anchor set by
// the press stays and the caret follows the mouse.
void TextBox::DefaultMouseMove(int Button, int, int x, int) {
    if (!(Button & vbLeftButton)) {
        dragging_ = false;
        return;
    }
    if (dragging_) SetSelection(anchor_, BoundaryAt(x));
}

static int Inset(int borderStyle) {
    return borderStyle ? 3 : 0;
}

// Measures the text from its start up to i and adds the alignment's origin. In a box 100 pixels
// wide with a border, 94 are available; a text 40 wide starts at 57 when right-aligned and at 30
// when centred. Without a window there is no DC and the result is 0.
int TextBox::CaretX(int i) {
    const HDC dc = hDC();
    if (!dc) return 0;
    FontScope font(dc, Font());
    const int n = static_cast<int>(text_.size());
    i = std::clamp(i, 0, n);
    const int inset = Inset(borderStyle_);
    const int avail = PixelWidth() - 2 * inset;
    const int total = TextWidth(dc, text_, 0, n);
    int origin = inset;
    if (alignment_ == 1)
        origin = inset + avail - total;
    else if (alignment_ == 2)
        origin = inset + (avail - total) / 2;
    return origin + TextWidth(dc, text_, 0, i);
}

// Tries each boundary and keeps the lower one on a tie. With boundaries at 3, 13 and 23, x = 9
// gives 1, while x = 8 is 5 away from both of the first two and gives 0.
int TextBox::BoundaryAt(int x) {
    const int n = static_cast<int>(text_.size());
    int best = 0, bestDistance = std::abs(x - CaretX(0));
    for (int i = 1; i <= n; ++i) {
        const int d = std::abs(x - CaretX(i));
        if (d < bestDistance) {
            best = i;
            bestDistance = d;
        }
    }
    return best;
}

void TextBox::Paint(HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    FillSurface(*this, RECT{0, 0, w, h}, BackColor());
    if (borderStyle_) DrawEdge3D(*this, RECT{0, 0, w, h}, true);
    if (!dc) return;
    const int inset = Inset(borderStyle_);
    // The max calls keep the rectangle from turning inside out in a box smaller than its border.
    const RECT clip{inset, inset > 0 ? 2 : 0, std::max(inset, w - inset),
                    std::max(inset, h - (inset > 0 ? 2 : 0))};
    gdi::SetClipRect(dc, &clip);
    const int n = static_cast<int>(text_.size());
    const int top = inset > 0 ? 2 : 0;
    const bool focused = HasFocus();
    // Without the focus both ends are 0, so the last segment draws the whole text in the normal
    // colour.
    const int s0 = focused ? selStart_ : 0, s1 = focused ? selStart_ + selLength_ : 0;
    const std::uint32_t fore =
        IsEnabledForInput() ? ForeColor() : automation::SystemColor(gdi::COLOR_GRAYTEXT);
    {
        FontScope font(dc, Font());
        gdi::TEXTMETRICA tm{};
        gdi::GetTextMetricsA(dc, &tm);
        gdi::SetBkMode(dc, gdi::TRANSPARENT);
        const int x0 = CaretX(0);
        auto segment = [&](int from, int to, std::uint32_t colour) {
            if (to <= from) return;
            gdi::SetTextColor(dc, colour);
            gdi::TextOutA(dc, x0 + TextWidth(dc, text_, 0, from), top, text_.data() + from,
                          to - from);
        };
        segment(0, s0, fore);
        // The highlight is filled before its text is drawn, as the text is transparent and would
        // otherwise be covered.
        if (s1 > s0) {
            const int left = CaretX(s0), right = CaretX(s1);
            FillSurface(*this, RECT{left, top, right, std::min(h, top + tm.tmHeight)},
                        automation::SystemColor(gdi::COLOR_HIGHLIGHT));
            segment(s0, s1, automation::SystemColor(gdi::COLOR_HIGHLIGHTTEXT));
        }
        segment(s1, n, fore);
        if (focused && !caretHidden_ && selLength_ == 0) {
            const int x = CaretX(selStart_);
            FillSurface(*this, RECT{x, top, x + 1, std::min(h, top + tm.tmHeight)}, ForeColor());
        }
    }
    // The window keeps its DC between paints, so the clip must not stay behind for later drawing.
    gdi::SetClipRect(dc, nullptr);
}

// The flag is cleared before the base class handles the message, so a HideCaret made during that
// handling lasts.
LRESULT TextBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS) caretHidden_ = false; // a new caret each time
    return Control::WindowProc(msg, wParam, lParam);
}

void TextBox::CopyPropertiesFrom(const Control& other) {
    Control::CopyPropertiesFrom(other);
    // The text is assigned directly, not through setText, so copying it raises no OnChange. A
    // source of another type passes on only what Control copies.
    if (auto* o = dynamic_cast<const TextBox*>(&other)) {
        text_ = o->text_;
        locked_ = o->locked_;
        maxLength_ = o->maxLength_;
        alignment_ = o->alignment_;
        borderStyle_ = o->borderStyle_;
        OnChange = o->OnChange;
    }
}

} // namespace tavelo::platform::ui
