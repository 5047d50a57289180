#include "host/DesignerWindow.h"

#include "host/DesignerPrompts.h"
#include "host/FormSession.h"

#include "platform/automation/RuntimeError.h"
#include "platform/com/Registry.h"
#include "platform/control/PageWidgets.h"
#include "platform/control/PropertyDialog.h"
#include "platform/gdi/SysColors.h"
#include "platform/persist/FormFile.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"

#include <algorithm>
#include <cstdlib>

namespace tavelo::host {

namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using gdi::POINT;
using gdi::RECT;

namespace {

// Window client pixels.
constexpr int ToolboxWidth = 34, ToolSize = 28, ToolGap = 2;
constexpr int StatusHeight = 20;
constexpr int BrowserWidth = 240;
constexpr int FormMargin = 8; // around the design form, room for handles and the grip
constexpr int MinimumWidth = 640, MinimumHeight = 420;
constexpr int HandleSize = 6, GripSize = 7;
// A press that moves less than this is a click, not a drag.
constexpr int ClickDistance = 3;
constexpr int Twips = ui::TwipsPerPixel;
constexpr int VK_F12 = ui::VK_F1 + 11;

constexpr gdi::COLORREF Black = 0x000000, White = 0xFFFFFF, GridDot = 0x606060;

// Twips to pixels, rounding down also below zero.
int PixelsOf(std::int64_t twips) noexcept {
    const std::int64_t p = twips >= 0 ? twips / Twips : -((-twips + Twips - 1) / Twips);
    return static_cast<int>(std::clamp<std::int64_t>(p, INT32_MIN / 2, INT32_MAX / 2));
}

bool Inside(const RECT& r, POINT p) noexcept {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

RECT Normalized(POINT a, POINT b) noexcept {
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// The centre of handle `h` of `r` (0 top-left, then clockwise).
POINT HandleCentre(const RECT& r, int h) noexcept {
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    const POINT centres[8] = {{r.left, r.top},    {mx, r.top},         {r.right, r.top},
                              {r.right, my},      {r.right, r.bottom}, {mx, r.bottom},
                              {r.left, r.bottom}, {r.left, my}};
    return centres[h];
}

RECT Square(POINT centre, int size) noexcept {
    return {centre.x - size / 2, centre.y - size / 2, centre.x - size / 2 + size,
            centre.y - size / 2 + size};
}

bool MovesLeft(int h) noexcept {
    return h == 0 || h == 6 || h == 7;
}
bool MovesRight(int h) noexcept {
    return h == 2 || h == 3 || h == 4;
}
bool MovesTop(int h) noexcept {
    return h == 0 || h == 1 || h == 2;
}
bool MovesBottom(int h) noexcept {
    return h == 4 || h == 5 || h == 6;
}

void FillRectangle(gdi::HDC dc, const RECT& r, gdi::COLORREF c) {
    gdi::FillBox(dc, r.left, r.top, r.right - 1, r.bottom - 1, c);
}

} // namespace

// ---- the windows the designer is made of ----

// Holds the design form. It is a plain window, not a control, so the form's controls stay out
// of the designer's tab order: Tab never takes the focus into them.
class DesignerWindow::FormHolder final : public ui::Window {
  public:
    FormHolder() : ui::Window("DesignerFormHolder") {
        SetVisibleFlag(true);
        setContainerScale(ui::ScaleMode::Twips); // as the screen is to a top-level form
    }
    std::uint32_t BackgroundPixel() const noexcept override {
        const std::uint32_t rgb = gdi::GetSysColor(gdi::COLOR_APPWORKSPACE);
        return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
};

// The sheet over the design form: it takes the form's clicks and keys for the designer, and
// draws the selection handles and what a drag would do over the form as it shows.
class DesignerWindow::Overlay final : public ui::Control {
  public:
    explicit Overlay(DesignerWindow& owner) : ui::Control("DesignerOverlay"), owner_(&owner) {}
    bool CanTakeFocus() const noexcept override { return true; }
    bool IsTransparent() const noexcept override { return true; }
    void Paint(gdi::HDC dc) override { owner_->PaintOverlay(dc); }
    void RaiseKeyDown(int& KeyCode, int Shift) override {
        ui::Control::RaiseKeyDown(KeyCode, Shift);
        if (KeyCode != 0) owner_->KeyDown(KeyCode, Shift);
    }

  protected:
    bool WantsDoubleClicks() const noexcept override { return false; }
    void DefaultMouseDown(int Button, int Shift, int x, int y) override {
        if (Button != ui::vbLeftButton) return;
        ui::SetCapture(hWnd());
        owner_->MouseDown(Button, Shift, {x, y});
    }
    void DefaultMouseMove(int Button, int, int x, int y) override {
        if (Button & ui::vbLeftButton) owner_->MouseMove({x, y});
    }
    void DefaultMouseUp(int Button, int, int x, int y) override {
        if (Button != ui::vbLeftButton) return;
        ui::ReleaseCapture();
        owner_->MouseUp({x, y});
    }

  private:
    DesignerWindow* owner_;
};

// A toolbox button: a press arms its tool; dragged onto the form and released there, it
// places the control where it was let go.
class DesignerWindow::ToolButton final : public control::PaintedBox {
  public:
    ToolButton(DesignerWindow& owner, int tool)
        : control::PaintedBox("DesignerToolButton"), owner_(&owner), tool_(tool) {
        OnPaint = [this](gdi::HDC dc, int w, int h) { owner_->PaintTool(dc, w, h, tool_); };
    }

  protected:
    void DefaultMouseDown(int Button, int, int x, int y) override {
        if (Button == ui::vbLeftButton) owner_->PressTool(tool_, Screen(x, y));
    }
    void DefaultMouseMove(int Button, int, int x, int y) override {
        if (Button & ui::vbLeftButton) owner_->DragTool(Screen(x, y));
    }
    void DefaultMouseUp(int Button, int, int x, int y) override {
        if (Button == ui::vbLeftButton) owner_->ReleaseTool(Screen(x, y));
    }

  private:
    POINT Screen(int x, int y) const noexcept {
        const POINT o = ClientOriginOnScreen();
        return {o.x + x, o.y + y};
    }
    DesignerWindow* owner_;
    int tool_;
};

// ---- building ----

DesignerWindow::DesignerWindow(fs::path file, DesignerOptions options)
    : file_(std::move(file)), options_(options), form_(std::make_unique<control::Container>()) {
    // The controls come up in design mode, not switched to it after a start in run mode.
    form_->SetUserMode(false);
    std::error_code ec;
    if (fs::exists(file_, ec)) form_->LoadFile(file_);
    designer_ = std::make_unique<Designer>(*form_);

    window_ = std::make_shared<ui::Form>();
    window_->setBorderStyle(1);
    window_->setScaleMode(ui::ScaleMode::Pixels);
    holder_ = &window_->Add<FormHolder>();
    ui::Form& design = form_->Form();
    holder_->AdoptChild(design.shared_from_this());
    design.setBorderStyle(0);
    design.Move(FormMargin * Twips, FormMargin * Twips, design.Width(), design.Height());
    design.setVisible(true);
    design.OnResize = [this] { DrawGrid(); };
    overlay_ = &window_->Add<Overlay>(*this);
    statusLine_ = &control::PlaceLabel(*window_, "lblStatus", "", 0, 0, 0, 0);
    statusLine_->setUseMnemonic(false);
    statusLine_->setWordWrap(false);
    BuildToolbox();

    window_->OnResize = [this] { Layout(); };
    window_->OnUnload = [this](int& cancel) {
        if (running_) {
            cancel = 1;
            return;
        }
        if (!designer_->Modified()) return;
        switch (AskSaveChanges(*window_, file_.filename().string())) {
        case SaveAnswer::Yes:
            if (!Save()) cancel = 1;
            break;
        case SaveAnswer::No:
            break;
        case SaveAnswer::Cancel:
            cancel = 1;
            break;
        }
    };

    FitWindow(true);
    window_->setCaption(Title());
}

DesignerWindow::~DesignerWindow() {
    window_->OnUnload = {};
    window_->OnResize = {};
    form_->Form().OnResize = {};
    window_->Unload();
    holder_->RemoveChild(form_->Form());
    for (const Tool& t : tools_)
        if (t.bitmap) gdi::DeleteObject(t.bitmap);
}

void DesignerWindow::BuildToolbox() {
    pointer_ = &window_->Add<ToolButton>(*this, -1);
    if (!options_.types) return;
    for (const auto& cls : options_.types->CoClasses()) {
        if (!cls->IsControl()) continue;
        const std::string progId = options_.types->Name() + "." + cls->Name();
        const auto record = com::FindClass(progId);
        if (!record) continue; // not registered: nothing to place
        Tool tool{progId, {}, nullptr};
        try {
            tool.bitmap = com::LoadToolboxBitmap(*record);
        } catch (const std::exception&) {
            // The button shows the class's initial instead.
        }
        tool.button = &window_->Add<ToolButton>(*this, static_cast<int>(tools_.size()));
        tools_.push_back(std::move(tool));
    }
}

void DesignerWindow::Layout() {
    const RECT c = window_->ClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    auto placeTool = [](ToolButton* b, int slot) {
        b->Move(3, 3 + slot * (ToolSize + ToolGap), ToolSize, ToolSize);
    };
    placeTool(pointer_, 0);
    for (std::size_t i = 0; i < tools_.size(); ++i)
        placeTool(tools_[i].button, static_cast<int>(i) + 1);
    const int right = std::max(ToolboxWidth, w - BrowserWidth);
    const int bottom = std::max(0, h - StatusHeight);
    holder_->SetWindowPixels(ToolboxWidth, 0, right - ToolboxWidth, bottom);
    overlay_->Move(ToolboxWidth, 0, right - ToolboxWidth, bottom);
    statusLine_->Move(4, bottom + 3, std::max(0, w - 8), StatusHeight - 4);
    if (OnBrowserAreaChanged) {
        auto tell = OnBrowserAreaChanged;
        tell(BrowserArea());
    }
}

void DesignerWindow::FitWindow(bool centre) {
    // Room for the toolbox, the form with its margins and grip, the pane and the status line,
    // as far as the screen allows; a form grown by its grip grows the window with it.
    const RECT c = window_->ClientRect();
    const int frameWidth = window_->PixelWidth() - (c.right - c.left);
    const int frameHeight = window_->PixelHeight() - (c.bottom - c.top);
    const int toolsHeight = static_cast<int>(tools_.size() + 1) * (ToolSize + ToolGap) + 8;
    int width = ToolboxWidth + 2 * FormMargin + GripSize + PixelsOf(form_->WidthTwips()) +
                BrowserWidth + frameWidth;
    int height = std::max(toolsHeight, 2 * FormMargin + GripSize + PixelsOf(form_->HeightTwips())) +
                 StatusHeight + frameHeight;
    width = std::max(width, MinimumWidth);
    height = std::max(height, MinimumHeight);
    if (!centre) {
        width = std::max(width, window_->PixelWidth());
        height = std::max(height, window_->PixelHeight());
    }
    const int screenWidth = ui::ScreenWidthPixels(), screenHeight = ui::ScreenHeightPixels();
    width = std::min(width, std::max(MinimumWidth, screenWidth));
    height = std::min(height, std::max(MinimumHeight, screenHeight));
    if (!centre && width == window_->PixelWidth() && height == window_->PixelHeight()) return;
    const int left =
        centre ? (screenWidth - width) / 2 : std::min(window_->X(), screenWidth - width);
    const int top =
        centre ? (screenHeight - height) / 2 : std::min(window_->Y(), screenHeight - height);
    window_->Move(std::max(0, left) * Twips, std::max(0, top) * Twips, width * Twips,
                  height * Twips);
    Layout();
}

RECT DesignerWindow::BrowserArea() const noexcept {
    const RECT c = window_->ClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    return {std::max(ToolboxWidth, w - BrowserWidth), 0, w, std::max(0, h - StatusHeight)};
}

void DesignerWindow::Show() {
    window_->Show();
    DrawGrid();
    if (overlay_->CanFocusNow()) ui::SetFocus(overlay_->hWnd());
    Changed();
    ui::DoEvents();
}

void DesignerWindow::RunUntilClosed() {
    ui::RunModalLoop([this] { return !window_->IsLoaded(); });
}

// ---- drawing ----

void DesignerWindow::DrawGrid() {
    ui::Form& design = form_->Form();
    if (!design.IsCreated()) return;
    design.Cls();
    const gdi::HDC dc = design.hDC();
    const int step = Designer::Grid / Twips;
    for (int y = 0; y < design.PixelHeight(); y += step)
        for (int x = 0; x < design.PixelWidth(); x += step)
            gdi::SetPixel(dc, x, y, GridDot);
    design.Invalidate();
}

void DesignerWindow::PaintTool(gdi::HDC dc, int w, int h, int tool) {
    const bool armed = tool == armed_;
    const gdi::COLORREF light = gdi::GetSysColor(gdi::COLOR_BTNHIGHLIGHT);
    const gdi::COLORREF dark = gdi::GetSysColor(gdi::COLOR_BTNSHADOW);
    if (armed) FillRectangle(dc, {1, 1, w - 1, h - 1}, light);
    gdi::DrawLine(dc, 0, 0, w - 1, 0, armed ? dark : light);
    gdi::DrawLine(dc, 0, 0, 0, h - 1, armed ? dark : light);
    gdi::DrawLine(dc, w - 1, 0, w - 1, h, armed ? light : dark);
    gdi::DrawLine(dc, 0, h - 1, w, h - 1, armed ? light : dark);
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
        gdi::SelectObject(memory, old);
        gdi::DeleteDC(memory);
        return;
    }
    const auto dot = t.progId.rfind('.');
    const std::string initial = t.progId.substr(dot == std::string::npos ? 0 : dot + 1, 1);
    RECT r{0, 0, w, h};
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::SetTextColor(dc, Black);
    gdi::DrawTextExA(dc, initial.c_str(), -1, &r,
                     gdi::DT_CENTER | gdi::DT_VCENTER | gdi::DT_SINGLELINE, nullptr);
}

void DesignerWindow::PaintOverlay(gdi::HDC dc) {
    try {
        const RECT formRect = FormRect();
        const RECT grip =
            Square({formRect.right + GripSize / 2, formRect.bottom + GripSize / 2}, GripSize);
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
            const std::int32_t x = Designer::Snap(TwipsX(drag_.now.x));
            const std::int32_t y = Designer::Snap(TwipsY(drag_.now.y));
            outline({x, y, x + tool.width, y + tool.height});
            break;
        }
        case DragKind::Move:
            if (!drag_.moved) break;
            for (const auto& id : selection) {
                const Designer::Rect b = designer_->Bounds(id);
                const std::int32_t left = Designer::Snap(b.left + dx);
                const std::int32_t top = Designer::Snap(b.top + dy);
                outline({left, top, left + (b.right - b.left), top + (b.bottom - b.top)});
            }
            break;
        case DragKind::Size:
            if (!drag_.moved) break;
            for (const auto& id : selection) {
                Designer::Rect b = designer_->Bounds(id);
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
            const RECT r = Normalized(drag_.start, drag_.now);
            gdi::DrawFocusRect(dc, &r);
            break;
        }
        case DragKind::FormSize:
            outline({0, 0, std::max(Designer::Grid, form_->WidthTwips() + dx),
                     std::max(Designer::Grid, form_->HeightTwips() + dy)});
            break;
        case DragKind::None:
            break;
        }
    } catch (const std::exception&) {
        // Drawing shows what the model holds; a control gone meanwhile is simply not drawn.
    }
}

// ---- coordinates ----

POINT DesignerWindow::FormOrigin() const noexcept {
    const ui::Form& design = form_->Form();
    return {design.X(), design.Y()}; // borderless: the client area is the window
}

POINT DesignerWindow::ToOverlay(POINT screen) const noexcept {
    const POINT o = overlay_->ClientOriginOnScreen();
    return {screen.x - o.x, screen.y - o.y};
}

bool DesignerWindow::OverOverlay(POINT screen) const noexcept {
    return Inside(overlay_->ScreenRect(), screen);
}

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

RECT DesignerWindow::FormRect() const noexcept {
    const POINT o = FormOrigin();
    return {o.x, o.y, o.x + PixelsOf(form_->WidthTwips()), o.y + PixelsOf(form_->HeightTwips())};
}

bool DesignerWindow::OnFormGrip(POINT at) const noexcept {
    const POINT o = FormOrigin();
    const POINT corner{o.x + PixelsOf(form_->WidthTwips()), o.y + PixelsOf(form_->HeightTwips())};
    return Inside(Square({corner.x + GripSize / 2, corner.y + GripSize / 2}, GripSize + 2), at);
}

std::vector<std::string> DesignerWindow::ToolboxClasses() const {
    std::vector<std::string> out;
    for (const Tool& t : tools_)
        out.push_back(t.progId);
    return out;
}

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

// ---- the toolbox ----

void DesignerWindow::ArmTool(int tool) {
    armed_ = tool;
    pointer_->Invalidate();
    for (const Tool& t : tools_)
        t.button->Invalidate();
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

void DesignerWindow::DragTool(POINT screen) {
    if (armed_ < 0) return;
    const POINT at = ToOverlay(screen);
    if (OverOverlay(screen))
        drag_ = {DragKind::Place, -1, armed_, at, at, false, true};
    else
        drag_ = {};
    overlay_->Invalidate();
}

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
    if (armed_ >= 0) {
        drag_.kind = DragKind::Place;
        drag_.tool = armed_;
        return;
    }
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
    const auto hit =
        Inside(FormRect(), at) ? designer_->ControlAt(TwipsX(at.x), TwipsY(at.y)) : std::nullopt;
    if (hit) {
        const auto& selection = designer_->Selection();
        const bool selected =
            std::find(selection.begin(), selection.end(), *hit) != selection.end();
        if (extend) {
            Act([&] { designer_->Select(*hit, true); });
            return;
        }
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
    if (std::abs(at.x - drag_.start.x) >= ClickDistance ||
        std::abs(at.y - drag_.start.y) >= ClickDistance)
        drag_.moved = true;
    overlay_->Invalidate();
}

void DesignerWindow::MouseUp(POINT at) {
    if (drag_.kind == DragKind::None) return;
    MouseMove(at);
    const Drag drag = drag_;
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
        ArmTool(-1);
        Act([&] {
            const auto id = designer_->Place(progId, x, y);
            const Designer::Rect placed = designer_->Bounds(id);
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
                designer_->Resize(MovesLeft(d.handle) ? dx : 0, MovesTop(d.handle) ? dy : 0,
                                  MovesRight(d.handle) ? dx : 0, MovesBottom(d.handle) ? dy : 0);
            });
        break;
    case DragKind::Band:
        if (d.moved)
            Act([&] {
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

// ---- keys ----

void DesignerWindow::KeyDown(int& key, int shift) {
    if (running_) {
        key = 0;
        return;
    }
    const bool ctrl = (shift & ui::vbCtrlMask) != 0;
    const bool withShift = (shift & ui::vbShiftMask) != 0;
    const bool alt = (shift & ui::vbAltMask) != 0;
    bool handled = true;
    if (alt) {
        if (key == ui::VK_F4 && !ctrl)
            Close();
        else
            handled = false;
    } else if (ctrl) {
        switch (key) {
        case 'Z':
            Act([&] { withShift ? designer_->Redo() : designer_->Undo(); });
            break;
        case 'Y':
            Act([&] { designer_->Redo(); });
            break;
        case 'C':
            Act([&] { designer_->Copy(); });
            break;
        case 'X':
            Act([&] {
                designer_->Copy();
                designer_->Delete();
            });
            break;
        case 'V':
            Act([&] { designer_->Paste(); });
            break;
        case 'A':
            Act([&] { designer_->SelectAll(); });
            break;
        case 'S':
            withShift ? SaveAs() : Save();
            break;
        default:
            handled = false;
        }
    } else {
        switch (key) {
        case ui::VK_DELETE:
            Act([&] { designer_->Delete(); });
            break;
        case ui::VK_F5:
            Run();
            break;
        case ui::VK_F4:
            if (withShift)
                ShowPropertyDialog();
            else
                handled = false;
            break;
        case VK_F12:
            SaveAs();
            break;
        case ui::VK_ESCAPE:
            if (drag_.kind != DragKind::None)
                drag_ = {};
            else if (armed_ >= 0)
                ArmTool(-1);
            else
                Act([&] { designer_->ClearSelection(); });
            overlay_->Invalidate();
            break;
        case ui::VK_LEFT:
        case ui::VK_RIGHT:
        case ui::VK_UP:
        case ui::VK_DOWN:
            if (drag_.kind == DragKind::None) Act([&] { designer_->Key(key, withShift); });
            break;
        default:
            handled = false;
        }
    }
    if (handled) key = 0;
}

// ---- commands ----

template <class F> void DesignerWindow::Act(F action) {
    try {
        action();
    } catch (const platform::automation::RuntimeError& e) {
        SetStatus("Run-time error " + std::to_string(e.number()) + ": " + e.what());
    } catch (const std::exception& e) {
        SetStatus(e.what());
    }
    Changed();
}

void DesignerWindow::Changed() {
    if (window_->IsLoaded()) FitWindow(false);
    Refresh();
    if (OnSelectionChanged) {
        auto notify = OnSelectionChanged; // it may replace itself
        notify();
    }
}

void DesignerWindow::Refresh() {
    overlay_->Invalidate();
    window_->setCaption(Title());
}

std::string DesignerWindow::Title() const {
    return file_.filename().string() + (designer_->Modified() ? "*" : "") + " - tavelo-host design";
}

void DesignerWindow::SetStatus(std::string text) {
    status_ = std::move(text);
    statusLine_->setCaption(status_);
    if (OnStatus) {
        auto tell = OnStatus;
        tell(status_);
    }
}

bool DesignerWindow::Save() {
    bool saved = false;
    Act([&] {
        try {
            designer_->Save(file_);
        } catch (const std::exception& e) {
            SetStatus("Not saved: " + std::string(e.what()));
            return;
        }
        saved = true;
        SetStatus("Saved " + file_.string());
    });
    return saved;
}

bool DesignerWindow::SaveAs() {
    const auto name = AskFileName(*window_, file_.string());
    if (!name) return false;
    const fs::path previous = file_;
    file_ = *name;
    if (Save()) return true;
    file_ = previous;
    Refresh();
    return false;
}

void DesignerWindow::Run() {
    if (running_) return;
    // Saves nothing: the copy is made from the form's text, and its own container goes with it.
    Act([&] {
        const persist::FormRecord copy = persist::ParseForm(designer_->Text());
        fs::path script = file_;
        script.replace_extension(".lua");
        std::error_code ec;
        RunReport report;
        report.script = fs::is_regular_file(script, ec);
        // The designer takes no input while the copy runs; the idle hook a headless caller set
        // is its again afterwards (the session sets one of its own).
        struct Running {
            DesignerWindow& w;
            ui::IdleHook hook;
            explicit Running(DesignerWindow& owner) : w(owner), hook(ui::SetIdleHook({})) {
                w.running_ = true;
                w.window_->setEnabled(false);
            }
            ~Running() {
                w.running_ = false;
                ui::SetIdleHook(std::move(hook));
                if (w.window_->IsLoaded()) {
                    w.window_->setEnabled(true);
                    ui::SetActiveWindow(w.window_->hWnd());
                    if (w.overlay_->CanFocusNow()) ui::SetFocus(w.overlay_->hWnd());
                }
            }
        } running(*this);
        {
            FormSession session({options_.headless, false, options_.types});
            session.Open(copy);
            if (report.script) session.RunFormScript(script);
            if (!options_.headless) session.RunUntilClosed();
            report.ran = true;
            report.failures = session.Failures();
            report.checksPassed = session.ChecksPassed();
            report.events = session.EventLog();
        }
        lastRun_ = std::move(report);
        SetStatus(lastRun_.failures ? "Run ended with " + std::to_string(lastRun_.failures) +
                                          " script errors or failed checks"
                                    : "Run ended");
    });
}

void DesignerWindow::ShowPropertyDialog() {
    Act([&] {
        std::vector<com::DispatchPtr> selection;
        for (const auto& id : designer_->Selection()) {
            control::SitedControl* c =
                id.index ? form_->Find(id.name, *id.index) : form_->Find(id.name);
            if (c) selection.push_back(c->ObjectPtr());
        }
        if (selection.empty()) {
            SetStatus("Select a control first");
            return;
        }
        control::PropertyDialog dialog(std::move(selection));
        designer_->Apply([&] { dialog.Show(); });
    });
}

void DesignerWindow::Close() {
    window_->Unload();
}

} // namespace tavelo::host
