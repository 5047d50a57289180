// The designer window's mouse: from screen pixels to the form's twips, the toolbox, and the
// presses and drags on the form that select, place, move and size.
#include "host/DesignerGeometry.h"
#include "host/DesignerWindow.h"

#include "platform/automation/RuntimeError.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <string>

namespace tavelo::host {

namespace com = platform::com;
namespace gdi = platform::gdi;
namespace ui = platform::ui;
using gdi::POINT;
using gdi::RECT;
using namespace designer;

// ---- coordinates ----

POINT DesignerWindow::FormOrigin() const noexcept {
    // The form is shown with the frame and caption it has when run, so that its client area,
    // where the controls lie, is as large here as it will be then.
    const ui::Form& design = form_->Form();
    // X and Y place the frame, so the client offsets are added to get past border and caption: a
    // form at X 8 whose client area starts at 4 has its origin at 12.
    const RECT c = design.ClientRect();
    return {design.X() + c.left, design.Y() + c.top};
}

POINT DesignerWindow::FormCorner() const noexcept {
    const ui::Form& design = form_->Form();
    return {design.X() + design.PixelWidth(), design.Y() + design.PixelHeight()};
}

// The toolbox handlers get screen points, while the handlers for the form work in overlay pixels;
// this bridges the two.
POINT DesignerWindow::ToOverlay(POINT screen) const noexcept {
    const POINT o = overlay_->ClientOriginOnScreen();
    return {screen.x - o.x, screen.y - o.y};
}

bool DesignerWindow::OverOverlay(POINT screen) const noexcept {
    return Inside(overlay_->ScreenRect(), screen);
}

// Counted from the form's client area, so a point left of it comes out negative. With the origin
// at 12, overlay x 20 gives 8 * Twips.
std::int32_t DesignerWindow::TwipsX(int overlayX) const noexcept {
    return (overlayX - FormOrigin().x) * Twips;
}

std::int32_t DesignerWindow::TwipsY(int overlayY) const noexcept {
    return (overlayY - FormOrigin().y) * Twips;
}

RECT DesignerWindow::OverlayRect(const Designer::Rect& t) const noexcept {
    const POINT o = FormOrigin();
    return {o.x + PixelsOf(t.left), o.y + PixelsOf(t.top), o.x + PixelsOf(t.right),
            o.y + PixelsOf(t.bottom)};
}

// The first hit wins, in selection order and then by handle number, so overlapping handles go to
// the control selected earlier. The square tested is a little larger than the one PaintOverlay
// draws. Bounds can raise, and an exception leaving a noexcept method would end the program, hence
// the catch.
int DesignerWindow::HandleAt(POINT at) const noexcept {
    try {
        for (const auto& id : designer_->Selection()) {
            const RECT r = OverlayRect(designer_->Bounds(id));
            for (int h = 0; h < 8; ++h)
                if (Inside(Square(HandleCentre(r, h), HandleSize + 2), at)) return h;
        }
    } catch (const std::exception&) {
        // A selected control that is gone has no handles.
    }
    return -1;
}

// Frame and caption are left out, so a press on them neither hits a control nor places one.
RECT DesignerWindow::FormRect() const noexcept {
    const POINT o = FormOrigin();
    const RECT c = form_->Form().ClientRect();
    return {o.x, o.y, o.x + (c.right - c.left), o.y + (c.bottom - c.top)};
}

// The grip's centre lies half a GripSize beyond the frame's corner both ways. PaintOverlay uses
// the same centre; change them together.
bool DesignerWindow::OnFormGrip(POINT at) const noexcept {
    const POINT corner = FormCorner();
    return Inside(Square({corner.x + GripSize / 2, corner.y + GripSize / 2}, GripSize + 2), at);
}

std::vector<std::string> DesignerWindow::ToolboxClasses() const {
    std::vector<std::string> out;
    for (const Tool& t : tools_)
        out.push_back(t.progId);
    return out;
}

// Compares without regard to case, and raises when no button has that class.
POINT DesignerWindow::ToolButtonPoint(std::string_view progId) const {
    for (const Tool& t : tools_)
        if (com::EqualsNoCase(t.progId, progId)) {
            const RECT r = t.button->ScreenRect();
            return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        }
    throw platform::automation::RuntimeError(
        platform::automation::ErrorNumber::InvalidProcedureCall,
        "no toolbox button for " + std::string(progId));
}

POINT DesignerWindow::FormPoint(std::int32_t xTwips, std::int32_t yTwips) const {
    const POINT o = overlay_->ClientOriginOnScreen();
    const POINT f = FormOrigin();
    return {o.x + f.x + PixelsOf(xTwips), o.y + f.y + PixelsOf(yTwips)};
}

POINT DesignerWindow::FormCornerPoint() const {
    const POINT o = overlay_->ClientOriginOnScreen();
    const POINT c = FormCorner();
    return {o.x + c.x, o.y + c.y};
}

// ---- the toolbox ----

void DesignerWindow::ArmTool(int tool) {
    armed_ = tool;
    // PaintTool compares each button with armed_, so the button that loses the tool needs
    // repainting as much as the one that gains it.
    pointer_->Invalidate();
    for (const Tool& t : tools_)
        t.button->Invalidate();
    // The pointer (-1) has no entry in tools_, so it must leave before the index below.
    if (tool < 0) return;
    const std::string& progId = tools_[static_cast<std::size_t>(tool)].progId;
    const auto dot = progId.rfind('.');
    SetStatus("Click the form to place a " +
              (dot == std::string::npos ? progId : progId.substr(dot + 1)));
}

void DesignerWindow::PressTool(int tool, POINT) {
    if (running_) return;
    drag_ = {};
    ArmTool(tool);
}

// Rebuilds the drag from nothing at each move, already marked as moved. Off the sheet it is
// emptied, which takes the outline away and makes a release there place nothing.
void DesignerWindow::DragTool(POINT screen) {
    if (armed_ < 0) return;
    const POINT at = ToOverlay(screen);
    if (OverOverlay(screen))
        drag_ = {DragKind::Place, -1, armed_, at, at, false, true};
    else
        drag_ = {};
    overlay_->Invalidate();
}

// The release point has the last word, so DragTool runs once more. After a plain click on the
// button the drag is empty, Finish is skipped and the tool stays armed for a click on the form.
void DesignerWindow::ReleaseTool(POINT screen) {
    DragTool(screen);
    const Drag drag = drag_;
    drag_ = {};
    if (drag.kind == DragKind::Place) Finish(drag);
    overlay_->Invalidate();
}

// ---- the mouse on the form ----

void DesignerWindow::MouseDown(int, int shift, POINT at) {
    if (running_) return;
    const bool extend = (shift & (ui::vbShiftMask | ui::vbCtrlMask)) != 0;
    drag_ = {};
    drag_.start = drag_.now = at;
    // An armed tool goes before handles and controls, so a control can be placed on top of a
    // selected one.
    if (armed_ >= 0) {
        drag_.kind = DragKind::Place;
        drag_.tool = armed_;
        return;
    }
    // With Shift or Ctrl held, handles and grip are passed over and the press reaches the control
    // or empty space beneath.
    if (!extend) {
        if (const int h = HandleAt(at); h >= 0) {
            drag_.kind = DragKind::Size;
            drag_.handle = h;
            return;
        }
        if (OnFormGrip(at)) {
            drag_.kind = DragKind::FormSize;
            return;
        }
    }
    // Points off the client area are sorted out first, so ControlAt is not asked about the caption
    // or the space around the form.
    const auto hit =
        Inside(FormRect(), at) ? designer_->ControlAt(TwipsX(at.x), TwipsY(at.y)) : std::nullopt;
    if (hit) {
        const auto& selection = designer_->Selection();
        const bool selected =
            std::find(selection.begin(), selection.end(), *hit) != selection.end();
        // Leaves the drag kind at None, so moving on with the key held drags nothing and MouseUp
        // returns at once.
        if (extend) {
            Act([&] { designer_->Select(*hit, true); });
            return;
        }
        // A press on a control already selected keeps the whole selection, so that the drag moves
        // all of it.
        if (!selected) Act([&] { designer_->Select(*hit); });
        drag_.kind = DragKind::Move;
        return;
    }
    if (!extend && !designer_->Selection().empty()) Act([&] { designer_->ClearSelection(); });
    drag_.kind = DragKind::Band;
    drag_.extend = extend;
}

void DesignerWindow::MouseMove(POINT at) {
    if (drag_.kind == DragKind::None) return;
    drag_.now = at;
    // Once set, moved stays set: a drag out and back to its start still counts as a drag, not a
    // click.
    if (std::abs(at.x - drag_.start.x) >= ClickDistance ||
        std::abs(at.y - drag_.start.y) >= ClickDistance)
        drag_.moved = true;
    overlay_->Invalidate();
}

void DesignerWindow::MouseUp(POINT at) {
    if (drag_.kind == DragKind::None) return;
    // Takes in the release point, which also makes a drag of a press and release with no move
    // reported between them.
    MouseMove(at);
    const Drag drag = drag_;
    // Emptied before Finish, so a repaint during the edit no longer draws the outline.
    drag_ = {};
    Finish(drag);
    overlay_->Invalidate();
}

void DesignerWindow::Finish(const Drag& d) {
    const std::int32_t dx = (d.now.x - d.start.x) * Twips;
    const std::int32_t dy = (d.now.y - d.start.y) * Twips;
    switch (d.kind) {
    case DragKind::Place: {
        if (!Inside(FormRect(), d.now)) {
            // Let go beside the form: the tool stays in hand.
            SetStatus("Place controls on the form");
            break;
        }
        Tool& tool = tools_.at(static_cast<std::size_t>(d.tool));
        const std::string progId = tool.progId;
        const std::int32_t x = TwipsX(d.now.x), y = TwipsY(d.now.y);
        // The tool is put down before the edit, so it is out of hand even when Place raises.
        // ArmTool leaves tools_ itself alone, and the reference `tool` stays valid.
        ArmTool(-1);
        Act([&] {
            const auto id = designer_->Place(progId, x, y);
            const Designer::Rect placed = designer_->Bounds(id);
            // Keeps the real size, which the next drag of this class shows instead of the four by
            // two grid cells it began with.
            tool.width = placed.right - placed.left;
            tool.height = placed.bottom - placed.top;
            SetStatus("Placed " + id.name);
        });
        break;
    }
    case DragKind::Move:
        if (d.moved) Act([&] { designer_->Move(dx, dy); });
        break;
    case DragKind::Size:
        if (d.moved)
            Act([&] {
                // The arguments are the shifts of the left, top, right and bottom edges: handle 1
                // passes (0, dy, 0, 0), handle 4 passes (0, 0, dx, dy).
                designer_->Resize(MovesLeft(d.handle) ? dx : 0, MovesTop(d.handle) ? dy : 0,
                                  MovesRight(d.handle) ? dx : 0, MovesBottom(d.handle) ? dy : 0);
            });
        break;
    case DragKind::Band:
        if (d.moved)
            Act([&] {
                // A band may be drawn up or to the left, which puts its end before its start, so
                // the corners are put in order first.
                const RECT r = Normalized(d.start, d.now);
                designer_->SelectArea(
                    {TwipsX(r.left), TwipsY(r.top), TwipsX(r.right), TwipsY(r.bottom)}, d.extend);
            });
        break;
    case DragKind::FormSize:
        if (d.moved)
            Act([&] { designer_->SizeForm(form_->WidthTwips() + dx, form_->HeightTwips() + dy); });
        break;
    case DragKind::None:
        break;
    }
}

} // namespace tavelo::host
