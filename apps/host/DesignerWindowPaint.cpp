// The designer window's drawing: the grid on the form, the toolbox buttons, and the handles
// and drag outlines on the sheet over the form.
#include "host/DesignerGeometry.h"
#include "host/DesignerWindow.h"

#include "platform/gdi/SysColors.h"

#include <algorithm>
#include <exception>
#include <string>

namespace tavelo::host {

namespace gdi = platform::gdi;
namespace ui = platform::ui;
using gdi::POINT;
using gdi::RECT;
using namespace designer;

// Clears the form before setting the dots, so none remain from an earlier size. Before the form's
// window exists there is nothing to draw on.
void DesignerWindow::DrawGrid() {
    ui::Form& design = form_->Form();
    if (!design.IsCreated()) return;
    design.Cls();
    const gdi::HDC dc = design.hDC();
    // Grid cell in pixels. Grid must not be smaller than Twips: the division would give 0 and the
    // loops below would not end.
    const int step = Designer::Grid / Twips;
    const RECT c = design.ClientRect();
    for (int y = 0; y < c.bottom - c.top; y += step)
        for (int x = 0; x < c.right - c.left; x += step)
            gdi::SetPixel(dc, x, y, GridDot);
    design.Invalidate();
}

// Draws the pointer (tool below 0) and the class buttons alike. An armed button swaps its light
// and dark edges and so looks pressed; the pointer looks pressed while armed_ is -1.
void DesignerWindow::PaintTool(gdi::HDC dc, int w, int h, int tool) {
    const bool armed = tool == armed_;
    const gdi::COLORREF light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    const gdi::COLORREF dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    if (armed) FillRectangle(dc, {1, 1, w - 1, h - 1}, light);
    gdi::DrawLine(dc, 0, 0, w - 1, 0, armed ? dark : light);
    gdi::DrawLine(dc, 0, 0, 0, h - 1, armed ? dark : light);
    gdi::DrawLine(dc, w - 1, 0, w - 1, h, armed ? light : dark);
    gdi::DrawLine(dc, 0, h - 1, w, h - 1, armed ? light : dark);
    // Centres a 16 by 15 picture and shifts it one pixel right and down when armed: on a 24 by 24
    // button it starts at 4, 4, or at 5, 5 when armed.
    const int x = (w - 16) / 2 + (armed ? 1 : 0), y = (h - 15) / 2 + (armed ? 1 : 0);
    if (tool < 0) {
        // The pointer: an arrow.
        for (int i = 0; i < 10; ++i)
            gdi::DrawLine(dc, x + 4, y + 2 + i, x + 4 + std::min(i, 6), y + 2 + i, Black);
        gdi::DrawLine(dc, x + 8, y + 10, x + 11, y + 15, Black);
        return;
    }
    const Tool& t = tools_[static_cast<std::size_t>(tool)];
    if (t.bitmap) {
        const gdi::HDC memory = gdi::CreateCompatibleDC(gdi::HDC{});
        const gdi::HGDIOBJ old = gdi::SelectObject(memory, t.bitmap);
        gdi::BitBlt(dc, x, y, 16, 15, memory, 0, 0, gdi::SRCCOPY);
        // The bitmap must be out of the memory DC before that is deleted, since t.bitmap is drawn
        // again at the next paint.
        gdi::SelectObject(memory, old);
        gdi::DeleteDC(memory);
        return;
    }
    // Without a bitmap the button shows the first letter after the last dot, "T" for
    // "Lib.TextBox", or the id's own first letter when it has no dot.
    const auto dot = t.progId.rfind('.');
    const std::string initial = t.progId.substr(dot == std::string::npos ? 0 : dot + 1, 1);
    RECT r{0, 0, w, h};
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, Black);
    gdi::DrawTextExA(dc, initial.c_str(), -1, &r,
                     gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, nullptr);
}

// Paints grip, handles and then the drag's outline, so the outline lies on top. Outlines are
// previews worked out from drag_; the model changes in Finish. An error from Bounds ends this
// painting early, keeping what was drawn so far.
void DesignerWindow::PaintOverlay(gdi::HDC dc) {
    try {
        const POINT corner = FormCorner();
        const RECT grip = Square({corner.x + GripSize / 2, corner.y + GripSize / 2}, GripSize);
        FillRectangle(dc, grip, White);
        gdi::DrawBox(dc, grip.left, grip.top, grip.right - 1, grip.bottom - 1, Black);

        const auto& selection = designer_->Selection();
        for (std::size_t i = 0; i < selection.size(); ++i) {
            const RECT r = OverlayRect(designer_->Bounds(selection[i]));
            for (int h = 0; h < 8; ++h) {
                const RECT s = Square(HandleCentre(r, h), HandleSize);
                // The first control selected has solid handles, the others hollow ones.
                FillRectangle(dc, s, i == 0 ? Black : White);
                gdi::DrawBox(dc, s.left, s.top, s.right - 1, s.bottom - 1, Black);
            }
        }

        if (drag_.kind == DragKind::None) return;
        const std::int32_t dx = (drag_.now.x - drag_.start.x) * Twips;
        const std::int32_t dy = (drag_.now.y - drag_.start.y) * Twips;
        auto outline = [&](const Designer::Rect& twips) {
            const RECT r = OverlayRect(twips);
            gdi::DrawFocusRect(dc, &r);
        };
        switch (drag_.kind) {
        case DragKind::Place: {
            // Where the new control lands.
            const Tool& tool = tools_.at(static_cast<std::size_t>(drag_.tool));
            // Just the top-left corner is snapped; the size is the one Finish remembered for the
            // class.
            const std::int32_t x = Designer::Snap(TwipsX(drag_.now.x));
            const std::int32_t y = Designer::Snap(TwipsY(drag_.now.y));
            outline({x, y, x + tool.width, y + tool.height});
            break;
        }
        case DragKind::Move:
            // The same test as in Finish, so a click that will move nothing shows no outline.
            if (!drag_.moved) break;
            for (const auto& id : selection) {
                const Designer::Rect b = designer_->Bounds(id);
                // Each control is snapped by itself and keeps its size, so controls lying
                // differently to the grid can shift by different amounts.
                const std::int32_t left = Designer::Snap(b.left + dx);
                const std::int32_t top = Designer::Snap(b.top + dy);
                outline({left, top, left + (b.right - b.left), top + (b.bottom - b.top)});
            }
            break;
        case DragKind::Size:
            if (!drag_.moved) break;
            for (const auto& id : selection) {
                // A copy, so dragging leaves the model as it is.
                Designer::Rect b = designer_->Bounds(id);
                // An edge stops one grid cell short of the opposite one and cannot cross it: with
                // left 1000, right 2000 and dx 5000, left stops at 2000 - Grid. The other three
                // edges follow the same rule.
                if (MovesLeft(drag_.handle))
                    b.left = std::min(b.right - Designer::Grid, b.left + dx);
                if (MovesRight(drag_.handle))
                    b.right = std::max(b.left + Designer::Grid, b.right + dx);
                if (MovesTop(drag_.handle)) b.top = std::min(b.bottom - Designer::Grid, b.top + dy);
                if (MovesBottom(drag_.handle))
                    b.bottom = std::max(b.top + Designer::Grid, b.bottom + dy);
                outline(b);
            }
            break;
        case DragKind::Band: {
            // Both ends are already overlay pixels, so no conversion through twips is needed.
            const RECT r = Normalized(drag_.start, drag_.now);
            gdi::DrawFocusRect(dc, &r);
            break;
        }
        case DragKind::FormSize: {
            // The form's outline, frame included, from its top-left corner.
            const ui::Form& design = form_->Form();
            // The top-left corner stays put, and width and height shrink no further than one grid
            // cell.
            const RECT r{design.X(), design.Y(),
                         design.X() + PixelsOf(std::max(Designer::Grid, form_->WidthTwips() + dx)),
                         design.Y() + PixelsOf(std::max(Designer::Grid, form_->HeightTwips() + dy))};
            gdi::DrawFocusRect(dc, &r);
            break;
        }
        case DragKind::None:
            break;
        }
    } catch (const std::exception&) {
        // Drawing shows what the model holds; a control gone meanwhile is simply not drawn.
    }
}

} // namespace tavelo::host
