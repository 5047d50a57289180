/*
 * Implements the owner-drawn controls of the property pages and the modal error message. A
 * control's constructor installs OnPaint and OnPress; PaintedBox fills the background before
 * calling the first and turns left presses into the second. In the list and the tabs, input ends
 * in a setter that stores the new index, invalidates and raises OnSelect last, so handlers read
 * the new state. Drawing and hit-testing share their geometry (LineHeight(), TabRect(),
 * SwatchRect()), so changing one of these moves both.
 */
#include "platform/control/PageWidgets.h"

#include "platform/gdi/SysColors.h"
#include "platform/ui/CommandButton.h"
#include "platform/ui/Messages.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace tavelo::platform::control {

namespace {

// The four-iterator std::equal also compares lengths, so "Font" and "FontSize" differ. Only A to Z
// are folded; other bytes, such as accented letters, must match exactly.
bool SameText(const std::string& a, const std::string& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
        return lower(x) == lower(y);
    });
}

void Frame3D(gdi::HDC dc, int w, int h) {
    gdi::DrawBox(dc, 0, 0, w - 1, h - 1, gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
}

// Twips: the message's margin and its button.
constexpr double Margin = 120, ButtonWidth = 1095, ButtonHeight = 375;

class MessageForm final : public ui::Form {
  public:
    MessageForm(const std::string& caption, const std::string& text)
        : lblMessage(PlaceLabel(*this, "lblMessage", text, Margin, Margin, 4200, 900)),
          cmdOK(PlaceOn<ui::CommandButton>(*this, "cmdOK", 1800, 1140, ButtonWidth, ButtonHeight)) {
        setCaption(caption);
        setBorderStyle(1);
        // Key preview lets the form's OnKeyDown see Enter and Escape while cmdOK has the focus;
        // zeroing KeyCode there keeps the key from being handled again.
        setKeyPreview(true);
        cmdOK.setCaption("OK");
        cmdOK.OnClick = [this] { Unload(); };
        OnKeyDown = [this](int& KeyCode, int) {
            if (KeyCode == ui::VK_RETURN || KeyCode == ui::VK_ESCAPE) {
                KeyCode = 0;
                Unload();
            }
        };
    }
    ui::Label& lblMessage;
    ui::CommandButton& cmdOK;
};

} // namespace

// Finds the frame by measuring: after the first Move() the outer size less the client size is the
// frame, and the second Move() adds it. With 300 pixels outside and 294 inside, width grows by 6
// pixels in twips. Set the border style first, since the frame depends on it.
void SizeClientArea(ui::Form& form, double left, double top, double width, double height) {
    form.Move(left, top, width, height);
    const ui::RECT c = form.ClientRect();
    const double extraX = (form.PixelWidth() - (c.right - c.left)) * ui::TwipsPerPixel;
    const double extraY = (form.PixelHeight() - (c.bottom - c.top)) * ui::TwipsPerPixel;
    form.Move(left, top, width + extraX, height + extraY);
}

std::string RuntimeErrorMessage(const automation::RuntimeError& error) {
    return "Run-time error '" + std::to_string(error.number()) + "':\n\n" + error.what();
}

void ShowMessageBox(const ui::Form& owner, const std::string& caption, const std::string& text) {
    auto message = std::make_shared<MessageForm>(caption, text);
    SizeClientArea(*message, owner.Left() + 600, owner.Top() + 900, 4440, 1635);
    message->Show(ui::vbModal);
    message->Unload();
}

ui::Label& PlaceLabel(ui::Window& parent, std::string name, std::string caption, double left,
                      double top, double width, double height) {
    auto& l = PlaceOn<ui::Label>(parent, std::move(name), left, top, width, height);
    l.setCaption(std::move(caption));
    return l;
}

// A current of -1 (no selection) needs no special case: Down gives 0, Page Down with a page of 5
// gives 4. Without rows the result is 0 or -1, so the caller must range-check it, as
// setListIndex() does.
std::optional<int> RowAfterKey(int KeyCode, int current, int count, int page) noexcept {
    const int last = count - 1;
    switch (KeyCode) {
    case ui::VK_UP:
        return std::max(0, current - 1);
    case ui::VK_DOWN:
        return std::min(last, current + 1);
    case ui::VK_PRIOR:
        return std::max(0, current - page);
    case ui::VK_NEXT:
        return std::min(last, current + page);
    case ui::VK_HOME:
        return 0;
    case ui::VK_END:
        return last;
    default:
        return std::nullopt;
    }
}

// With top 3 and page 5, rows 3 to 7 show; row 12 gives 12 - 5 + 1 = 8 and becomes the bottom row.
// A row above the view becomes the top one.
int TopToShow(int row, int top, int page) noexcept {
    if (row < 0) return top;
    if (row < top) return row;
    if (row >= top + page) return row - page + 1;
    return top;
}

// ---- PaintedBox ----

PaintedBox::PaintedBox(std::string className, bool takesFocus)
    : ui::Control(std::move(className)), takesFocus_(takesFocus) {}

void PaintedBox::Paint(gdi::HDC dc) {
    const int w = PixelWidth(), h = PixelHeight();
    gdi::FillBox(dc, 0, 0, w - 1, h - 1, gdi::ResolveColor(BackColor()));
    if (OnPaint) OnPaint(dc, w, h);
}

void PaintedBox::DefaultMouseDown(int Button, int Shift, int x, int y) {
    ui::Control::DefaultMouseDown(Button, Shift, x, y);
    if (Button == 1 && OnPress) {
        auto press = OnPress; // the handler may replace itself
        press(x, y);
    }
}

// The transparent mode lets a selected row's highlight show behind the letters. DT_VCENTER works
// only with DT_SINGLELINE, and DT_NOPREFIX draws an ampersand as it is instead of underlining the
// next letter.
void PaintedBox::DrawLabel(gdi::HDC dc, const std::string& text, gdi::RECT r, std::uint32_t rgb,
                           gdi::UINT align) {
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, Font().Handle());
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, rgb);
    gdi::DrawTextExA(dc, text.c_str(), -1, &r,
                     align | gdi::DT_VCENTER | gdi::DT_SINGLELINE | gdi::DT_NOPREFIX, nullptr);
    if (old) gdi::SelectObject(dc, old);
}

// Measures on a memory DC, so it works outside painting too. If the metrics call fails, tm stays
// zero and the result is 2; it is never below 1, so ItemList can divide by it.
int PaintedBox::LineHeight() {
    const gdi::HDC dc = gdi::CreateCompatibleDC(gdi::HDC{});
    const gdi::HGDIOBJ old = gdi::SelectObject(dc, Font().Handle());
    gdi::TEXTMETRICA tm{};
    gdi::GetTextMetricsA(dc, &tm);
    gdi::SelectObject(dc, old);
    gdi::DeleteDC(dc);
    return std::max(1, static_cast<int>(tm.tmHeight) + 2);
}

// ---- ItemList ----

ItemList::ItemList() : ScrolledRows("ItemList", true) {
    // The high bit marks a system colour index instead of an RGB value; Paint() resolves it each
    // time.
    setBackColor(0x80000000u | gdi::COLOR_WINDOW);
    OnPaint = [this](gdi::HDC dc, int w, int h) { Draw(dc, w, h); };
    OnPress = [this](int, int y) {
        // Rows start at y = 1, inside the frame. With 15-pixel rows and top index 4, y = 31 gives
        // 4 + 30 / 15 = row 6. A press below the last row keeps the selection.
        if (y < 1) return;
        const int row = TopIndex() + (y - 1) / LineHeight();
        if (row < static_cast<int>(items_.size())) setListIndex(row);
    };
}

// Resets index_ directly, so OnSelect is not raised. The items are stored before setTopIndex(),
// which clamps against the new row count.
void ItemList::setItems(std::vector<std::string> items) {
    items_ = std::move(items);
    index_ = -1;
    setTopIndex(0);
    Invalidate();
}

int ItemList::RowCount() const noexcept {
    return static_cast<int>(std::min<std::size_t>(items_.size(), INT_MAX));
}

// An index outside the items becomes -1 before the comparison, so clearing an empty selection does
// nothing, while going from a row to none raises OnSelect. Text() relies on index_ being -1 or a
// valid position.
void ItemList::setListIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) index = -1;
    if (index == index_) return;
    index_ = index;
    ShowRow(index_);
    Invalidate();
    if (OnSelect) {
        // Called through a copy: a handler that assigns OnSelect would otherwise destroy the
        // closure it is running in.
        auto select = OnSelect;
        select();
    }
}

std::string ItemList::Text() const {
    return index_ < 0 ? std::string() : items_[static_cast<std::size_t>(index_)];
}

// A match that is already selected returns true without raising OnSelect; no match leaves the
// selection alone.
bool ItemList::Select(const std::string& text) {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (SameText(items_[i], text)) {
            setListIndex(static_cast<int>(i));
            return true;
        }
    return false;
}

void ItemList::DefaultKeyDown(int KeyCode, int Shift) {
    if (const auto row =
            RowAfterKey(KeyCode, index_, static_cast<int>(items_.size()), VisibleRows()))
        setListIndex(*row);
    else
        PaintedBox::DefaultKeyDown(KeyCode, Shift);
}

void ItemList::Draw(gdi::HDC dc, int width, int h) {
    // RowsRight() is exclusive, so w - 2 is the last pixel of a row, short of the scroll bar when
    // it shows.
    const int line = LineHeight(), w = RowsRight() + 1;
    for (int row = TopIndex(), y = 1; row < static_cast<int>(items_.size()) && y < h - 1;
         ++row, y += line) {
        const bool selected = row == index_;
        if (selected)
            gdi::FillBox(dc, 1, y, w - 2, y + line - 1, gdi::GetSysColor(gdi::COLOR_HIGHLIGHT));
        DrawLabel(dc, items_[static_cast<std::size_t>(row)], gdi::RECT{4, y, w - 2, y + line},
                  gdi::GetSysColor(selected ? gdi::COLOR_HIGHLIGHTTEXT : gdi::COLOR_WINDOWTEXT));
    }
    DrawScrollBar(dc);
    // Comes last because the loop also draws a bottom row that fits only in part.
    Frame3D(dc, width, h);
}

// ---- TabStrip ----

TabStrip::TabStrip() : PaintedBox("TabStrip") {
    OnPaint = [this](gdi::HDC dc, int w, int h) { Draw(dc, w, h); };
    OnPress = [this](int x, int y) {
        for (int i = 0; i < static_cast<int>(captions_.size()); ++i) {
            const gdi::RECT r = TabRect(i);
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) setCurrent(i);
        }
    };
}

void TabStrip::setCaptions(std::vector<std::string> captions) {
    captions_ = std::move(captions);
    current_ = 0;
    Invalidate();
}

// Unlike in ItemList, an index out of range is ignored and the current tab stays.
void TabStrip::setCurrent(int index) {
    if (index < 0 || index >= static_cast<int>(captions_.size()) || index == current_) return;
    current_ = index;
    Invalidate();
    if (OnSelect) {
        auto select = OnSelect;
        select();
    }
}

gdi::RECT TabStrip::TabRect(int index) {
    // Each tab is as wide as its caption plus a margin.
    int x = 0;
    // Captions 40 and 30 pixels wide give tabs from 0 to 56 and 56 to 102; the right edge is
    // exclusive, so x = 56 hits only the second. An index past the end yields the last tab's
    // rectangle, a negative one an empty rectangle.
    gdi::RECT r{};
    for (int i = 0; i <= index && i < static_cast<int>(captions_.size()); ++i) {
        const int w = gdi::TextWidth(Font(), captions_[static_cast<std::size_t>(i)]);
        r = gdi::RECT{x, 0, x + w + 16, PixelHeight()};
        x = r.right;
    }
    return r;
}

void TabStrip::Draw(gdi::HDC dc, int w, int h) {
    const std::uint32_t shadow = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    const std::uint32_t light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    // The base line goes first so that the current tab's fill covers it and the tab opens onto the
    // page below.
    gdi::DrawLine(dc, 0, h - 1, w, h - 1, light);
    for (int i = 0; i < static_cast<int>(captions_.size()); ++i) {
        gdi::RECT r = TabRect(i);
        const bool current = i == current_;
        const int top = current ? 0 : 2;
        if (current)
            gdi::FillBox(dc, r.left, top, r.right - 1, h - 1, gdi::GetSysColor(gdi::COLOR_BTNFACE));
        gdi::DrawLine(dc, r.left, h - 1, r.left, top, light);
        gdi::DrawLine(dc, r.left, top, r.right - 1, top, light);
        gdi::DrawLine(dc, r.right - 1, top, r.right - 1, h - (current ? 0 : 1), shadow);
        r.top = top;
        DrawLabel(dc, captions_[static_cast<std::size_t>(i)], r,
                  gdi::GetSysColor(gdi::COLOR_BTNTEXT), gdi::DT_CENTER);
    }
}

// ---- ColorGrid ----

ColorGrid::ColorGrid() : PaintedBox("ColorGrid") {
    OnPaint = [this](gdi::HDC dc, int, int) {
        const auto& palette = Palette();
        for (int i = 0; i < Columns * Rows; ++i) {
            const gdi::RECT r = SwatchRect(i);
            gdi::FillBox(dc, r.left, r.top, r.right - 1, r.bottom - 1,
                         palette[static_cast<std::size_t>(i)]);
            // The 64-bit picked_ starts at -1, which equals no palette colour, so no swatch is
            // marked before the first pick. The outline lies in the gap, one pixel outside the
            // swatch.
            const bool picked = picked_ == palette[static_cast<std::size_t>(i)];
            gdi::DrawBox(dc, r.left - 1, r.top - 1, r.right, r.bottom,
                         picked ? gdi::GetSysColor(gdi::COLOR_HIGHLIGHT)
                                : gdi::GetSysColor(gdi::COLOR_BTNSHADOW));
        }
    };
    OnPress = [this](int x, int y) {
        for (int i = 0; i < Columns * Rows; ++i) {
            const gdi::RECT r = SwatchRect(i);
            if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
            picked_ = Palette()[static_cast<std::size_t>(i)];
            Invalidate();
            if (OnPick) {
                auto pick = OnPick;
                pick(static_cast<std::uint32_t>(picked_));
            }
        }
    };
}

const std::vector<std::uint32_t>& ColorGrid::Palette() {
    // Six rows: greys, then five lightnesses of eight hues (red, orange, yellow, green,
    // cyan, blue, violet, magenta).
    static const std::vector<std::uint32_t> palette = [] {
        std::vector<std::uint32_t> p;
        for (int i = 0; i < Columns; ++i) {
            const std::uint32_t g = static_cast<std::uint32_t>(255 * i / (Columns - 1));
            p.push_back(g | g << 8 | g << 16);
        }
        static constexpr std::uint32_t hues[Columns] = {0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00,
                                                        0xFFFF00, 0xFF0000, 0xFF0080, 0xFF00FF};
        static constexpr int levels[Rows - 1] = {64, 128, 255, 384, 448}; // of 512: dark to pale
        for (int level : levels)
            for (std::uint32_t hue : hues) {
                std::uint32_t c = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    const int v = static_cast<int>((hue >> shift) & 255);
                    // Up to 255 the level scales a channel towards black; above that the channel
                    // moves towards white. Red's 255 and 0 become 128 and 0 at level 128, and 255
                    // and 128 at level 384.
                    const int out =
                        level <= 255 ? v * level / 255 : v + (255 - v) * (level - 255) / 256;
                    c |= static_cast<std::uint32_t>(std::clamp(out, 0, 255)) << shift;
                }
                p.push_back(c);
            }
        return p;
    }();
    return palette;
}

// Swatches repeat every 20 pixels: index 10 is column 2, row 1, so x runs from 42 to 58 and y from
// 22 to 38, ends exclusive.
gdi::RECT ColorGrid::SwatchRect(int index) const noexcept {
    constexpr int size = 16, gap = 4;
    const int col = index % Columns, row = index / Columns;
    const int x = 2 + col * (size + gap), y = 2 + row * (size + gap);
    return gdi::RECT{x, y, x + size, y + size};
}

} // namespace tavelo::platform::control
