#include "calendar/PopupSurface.h"

namespace tavelo::calendar {

namespace gdi = platform::gdi;

void PopupFont::CopyFrom(const gdi::StdFont& font) {
    bold_ = font.Bold();
    // Every redraw copies the font again; an unchanged one keeps both faces it has made.
    if (ready_ && copied_ == font && copied_.Name() == font.Name()) return;
    ready_ = true;
    // The attributes in the order the popup has always copied them: Bold before Weight, so
    // a weight between the two named ones survives.
    copied_.setBold(font.Bold());
    copied_.setCharset(font.Charset());
    copied_.setItalic(font.Italic());
    copied_.setName(font.Name());
    copied_.setSize(font.Size());
    copied_.setStrikethrough(font.Strikethrough());
    copied_.setUnderline(font.Underline());
    copied_.setWeight(font.Weight());
    emboldened_ = copied_;
    emboldened_.setBold(true);
}

gdi::HFONT PopupFont::Handle() const {
    return bold_ == copied_.Bold() ? copied_.Handle() : emboldened_.Handle();
}

void PopupSurface::Clear(OLE_COLOR colour) {
    gdi::ClearDC(dc_, colour);
}

void PopupSurface::FillBox(int x1, int y1, int x2, int y2, OLE_COLOR colour) {
    gdi::FillBox(dc_, x1, y1, x2, y2, colour);
}

void PopupSurface::Box(int x1, int y1, int x2, int y2, OLE_COLOR colour) {
    gdi::DrawBox(dc_, x1, y1, x2, y2, colour);
}

void PopupSurface::Line(int x1, int y1, int x2, int y2, OLE_COLOR colour) {
    gdi::DrawLine(dc_, x1, y1, x2, y2, colour);
}

void PopupSurface::SelectFont() {
    gdi::SelectObject(dc_, font_.Handle());
}

void PopupSurface::Text(int x, int y, std::string_view text, OLE_COLOR colour) {
    SelectFont();
    gdi::SetBkMode(dc_, gdi::TRANSPARENT);
    gdi::SetTextColor(dc_, colour);
    gdi::TextOutA(dc_, x, y, text.data(), static_cast<int>(text.size()));
}

double PopupSurface::TextWidth(std::string_view text) {
    SelectFont();
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

double PopupSurface::TextHeight(std::string_view text) {
    SelectFont();
    gdi::SIZE size{};
    gdi::GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(text.size()), &size);
    return size.cy;
}

} // namespace tavelo::calendar
