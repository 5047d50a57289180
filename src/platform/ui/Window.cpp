// The window object: tree, geometry, style, retained surface, life cycle.
#include "platform/ui/Window.h"

#include "platform/automation/RuntimeError.h"
#include "platform/ui/Control.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>
#include <cstring>

namespace tavelo::platform::ui {

namespace {
// Holds a tree of windows whose parents share ownership of their children, while each child points
// back with a plain pointer. An object can exist without a window: geometry and style are merely
// stored until Create registers a handle and makes the surface, and Destroy undoes that so Create
// can run again. Changes to a live window mark screen areas dirty and deliver messages at once.
// Handlers may destroy the window or alter the tree meanwhile, so the code holds a reference,
// tests hwnd_ again after deliveries and walks copies of the child list where children are created
// or destroyed.
WindowSystem& System() {
    return WindowSystem::Get();
}
} // namespace

Window::Window(std::string className) : className_(std::move(className)) {}

// Does its own teardown instead of calling Destroy: the derived parts are already gone, so the
// window gets no WM_DESTROY and no OnDestroying.
Window::~Window() {
    // Children outlive nothing of ours: destroy their windows and cut them loose (an owner such
    // as a control array may still hold them).
    for (auto& child : children_) {
        // Destroyed while parent_ is still set, because the child's screen position is computed
        // through it and without a parent it would count as top-level.
        child->Destroy();
        child->parent_ = nullptr;
    }
    if (hwnd_) {
        auto& s = System();
        s.WindowGoing(*this);
        s.KillTimersOf(hwnd_);
        s.MarkDirty(ScreenRect());
        ReleaseSurface();
        s.Unregister(*this);
        hwnd_ = HWND{};
        if (!parent_) s.ActivateTopmost();
    }
}

Window* Window::TopLevel() noexcept {
    Window* w = this;
    while (w->parent_)
        w = w->parent_;
    return w;
}

// Ignores null and the window itself. The shared pointer argument keeps the child alive while its
// old parent lets go of it. If this window is not created yet, the child waits and is created
// along with it.
void Window::AdoptChild(std::shared_ptr<Window> child) {
    if (!child || child.get() == this) return;
    if (child->parent_) child->parent_->RemoveChild(*child);
    if (child->hwnd_) child->Destroy(); // a top-level window becoming a child starts afresh
    // Last in the tab order. The count is kept, not taken: a date pattern of many fields
    // adopts one child per field, and counting the siblings each time grew with the square.
    if (auto* c = dynamic_cast<Control*>(child.get())) c->tabIndex_ = controlChildren_++;
    // Must precede Create, which uses the parent to decide whether a native window is needed.
    child->parent_ = this;
    children_.push_back(child);
    if (hwnd_) child->Create();
}

// Destroys the child's window before unlinking it; the object lives on if someone else holds it. A
// window that is not a child of this one is left alone.
void Window::RemoveChild(Window& child) {
    auto it = std::find_if(children_.begin(), children_.end(),
                           [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) return;
    std::shared_ptr<Window> keep = *it; // until we are done with it
    child.Destroy();
    // Searched again because handlers run by Destroy may have changed the list and made the
    // iterator invalid.
    it = std::find_if(children_.begin(), children_.end(),
                      [&](auto& c) { return c.get() == &child; });
    if (it != children_.end()) {
        children_.erase(it);
        if (dynamic_cast<Control*>(&child)) --controlChildren_;
    }
    child.parent_ = nullptr;
    if (auto* removed = dynamic_cast<Control*>(&child)) {
        // Keep the siblings' tab order contiguous.
        std::vector<Control*> order;
        for (auto& s : children_)
            if (auto* c = dynamic_cast<Control*>(s.get())) order.push_back(c);
        std::stable_sort(order.begin(), order.end(),
                         [](Control* a, Control* b) { return a->tabIndex_ < b->tabIndex_; });
        // Numbers the controls from 0 again: indexes 0, 1 and 3 become 0, 1 and 2, so the next
        // adopted control can take the count as its index.
        for (std::size_t i = 0; i < order.size(); ++i)
            order[i]->tabIndex_ = static_cast<int>(i);
        (void)removed;
    }
}

// Does nothing if the window exists or its parent has none yet. The handle and surface are in
// place before WM_CREATE, so a handler can already draw.
void Window::Create() {
    if (hwnd_) return;
    if (parent_ && !parent_->hwnd_) return; // created with its parent
    auto keep = weak_from_this().lock();
    auto& s = System();
    hwnd_ = s.Register(*this);
    // Each creation starts with the standard procedure; one installed during an earlier life is
    // not carried over.
    proc_ = &WindowSystem::StandardWindowProc;
    CreateSurface();
    if (!parent_) s.backend().CreateNativeWindow(hwnd_, ScreenRect());
    s.Invalidate(*this);
    s.MarkDirty(ScreenRect());
    s.Deliver(*this, WM_CREATE, 0, 0);
    // The WM_CREATE handler may have destroyed the window.
    if (!hwnd_) return;
    OnCreated();
    // A copy, since creating a child may run code that changes children_. The test in the loop
    // skips those that have moved to another parent meanwhile.
    const auto children = children_;
    for (auto& c : children)
        if (hwnd_ && c->parent_ == this) c->Create();
}

// Tells the window first, then destroys its children, and only then gives up timers, surface and
// handle. A second call finds no handle and returns.
void Window::Destroy() {
    if (!hwnd_) return;
    auto keep = weak_from_this().lock();
    auto& s = System();
    // Nothing may focus, capture or activate it on the way out.
    struct Going {
        bool& flag;
        explicit Going(bool& f) : flag(f) { flag = true; }
        // Clears the flag on the early returns too, as the object may be created again.
        ~Going() { flag = false; }
    } going(destroying_);
    s.WindowGoing(*this);
    s.MarkDirty(ScreenRect());
    s.Deliver(*this, WM_DESTROY, 0, 0);
    if (!hwnd_) return; // destroyed again from its own WM_DESTROY
    OnDestroying();
    const auto children = children_;
    for (auto& c : children)
        c->Destroy();
    if (!hwnd_) return;
    s.WindowGoing(*this); // in case a handler on the way gave it the focus again
    s.KillTimersOf(hwnd_);
    if (!parent_) s.backend().DestroyNativeWindow(hwnd_);
    // Comes before hwnd_ is cleared, because releasing the DC needs the handle.
    ReleaseSurface();
    s.Unregister(*this);
    hwnd_ = HWND{};
    ++lifetime_;
    if (!parent_) s.ActivateTopmost();
}

RECT Window::WindowRect() const noexcept {
    return RECT{x_, y_, x_ + width_, y_ + height_};
}

RECT Window::ClientRect() const noexcept {
    return RECT{0, 0, width_, height_};
}

POINT Window::ClientOriginOnScreen() const noexcept {
    const RECT c = ClientRect();
    const RECT r = ScreenRect();
    return POINT{r.left + c.left, r.top + c.top};
}

// Adds up the positions of all parents: a child at 10,20 sized 30 by 40 in a top-level window at
// 100,50 gives 110,70,140,110.
RECT Window::ScreenRect() const noexcept {
    int x = x_, y = y_;
    for (const Window* p = parent_; p; p = p->parent_) {
        const RECT c = p->ClientRect();
        x += p->x_ + c.left;
        y += p->y_ + c.top;
    }
    return RECT{x, y, x + width_, y + height_};
}

// Negative sizes become 0, and an unchanged rectangle does nothing. Without a window the values
// are only stored for Create.
void Window::SetWindowPixels(int x, int y, int width, int height) {
    width = std::max(0, width);
    height = std::max(0, height);
    const bool moved = x != x_ || y != y_;
    const bool sized = width != width_ || height != height_;
    if (!moved && !sized) return;
    auto keep = weak_from_this().lock();
    auto& s = System();
    // The area being left is marked before the fields change; the new area is marked further down.
    if (hwnd_) s.MarkDirty(ScreenRect());
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
    if (!hwnd_) return;
    if (sized) {
        // The surface has its new size before WM_SIZE arrives, so a handler can draw at once.
        CreateSurface();
        s.Invalidate(*this);
        for (auto& c : children_)
            s.Invalidate(*c);
    }
    s.MarkDirty(ScreenRect());
    if (!parent_) s.backend().SetNativeWindowRect(hwnd_, ScreenRect());
    if (moved) s.Deliver(*this, WM_MOVE, 0, MAKELPARAM(x, y));
    // A WM_MOVE handler may have destroyed the window, hence the second test of hwnd_.
    if (sized && hwnd_) s.Deliver(*this, WM_SIZE, 0, MAKELPARAM(width, height));
}

// Stores the style and acts on the WS_VISIBLE and WS_DISABLED bits that differ between old and
// new. The handle is tested again after deliveries, as a handler may destroy the window.
void Window::SetStyle(LONG style) {
    const LONG old = style_;
    if (old == style) return;
    auto keep = weak_from_this().lock();
    auto& s = System();
    style_ = style;
    if (!hwnd_) return;
    s.Invalidate(*this);
    s.MarkDirty(ScreenRect());
    if ((old ^ style) & WS_VISIBLE) {
        const bool visible = (style & WS_VISIBLE) != 0;
        if (!visible) {
            // Noted before the focus is taken away, since handlers of that change could activate
            // another window.
            const bool wasActive = !parent_ && s.active == hwnd_;
            // The focus cannot stay in what is no longer shown.
            for (Window* f = s.Lookup(s.focus); f; f = f->parent_)
                if (f == this) {
                    s.SetFocusTo(HWND{});
                    break;
                }
            if (hwnd_ && wasActive) {
                // Cleared before the messages go out, so handlers no longer see this window as
                // active; a successor is chosen afterwards.
                s.active = HWND{};
                s.Deliver(*this, WM_NCACTIVATE, FALSE, 0);
                if (hwnd_) s.Deliver(*this, WM_ACTIVATE, WA_INACTIVE, 0);
                s.ActivateTopmost();
            }
        } else {
            for (auto& c : children_)
                s.Invalidate(*c);
        }
        if (hwnd_) s.Deliver(*this, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
    }
    if (hwnd_ && ((old ^ style) & WS_DISABLED)) {
        const bool enabled = (style & WS_DISABLED) == 0;
        if (!enabled)
            for (Window* f = s.Lookup(s.focus); f; f = f->parent_)
                if (f == this) {
                    s.SetFocusTo(HWND{});
                    break;
                }
        if (hwnd_) s.Deliver(*this, WM_ENABLE, enabled ? TRUE : FALSE, 0);
        // Children count as disabled through their parent and may look different, so they are
        // painted again.
        for (auto& c : children_)
            s.Invalidate(*c);
    }
}

bool Window::IsGoing() const noexcept {
    for (const Window* w = this; w; w = w->parent_)
        if (w->destroying_) return true;
    return false;
}

// Each window up to the top must exist and have its visible bit; one hidden parent hides
// everything below it.
bool Window::IsShownOnScreen() const noexcept {
    for (const Window* w = this; w; w = w->parent_)
        if (!w->hwnd_ || !(w->style_ & WS_VISIBLE)) return false;
    return true;
}

void Window::SetVisibleFlag(bool visible) {
    SetStyle(visible ? (style_ | WS_VISIBLE) : (style_ & ~WS_VISIBLE));
}

bool Window::IsEnabledForInput() const noexcept {
    for (const Window* w = this; w; w = w->parent_)
        if (w->style_ & WS_DISABLED) return false;
    return true;
}

void Window::SetEnabledFlag(bool enabled) {
    SetStyle(enabled ? (style_ & ~WS_DISABLED) : (style_ | WS_DISABLED));
}

// Top-level order is kept by the window system, and children are ordered by their place in
// children_, the last in front. Moving B forward in A, B, C, D gives A, C, D, B; tab order is held
// separately in tabIndex_ and does not change.
void Window::BringToFront() {
    auto& s = System();
    if (!parent_) {
        s.BringToFront(*this);
        return;
    }
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end() || it + 1 == sib.end()) return;
    std::rotate(it, it + 1, sib.end());
    if (hwnd_) s.MarkDirty(ScreenRect());
}

void Window::SendToBack() {
    auto& s = System();
    if (!parent_) {
        s.SendToBack(*this);
        return;
    }
    auto& sib = parent_->children_;
    auto it = std::find_if(sib.begin(), sib.end(), [&](auto& c) { return c.get() == this; });
    if (it == sib.end() || it == sib.begin()) return;
    // Moves this window to the first place and keeps the order of the rest: C in A, B, C, D gives
    // C, A, B, D.
    std::rotate(sib.begin(), it, it + 1);
    if (hwnd_) s.MarkDirty(ScreenRect());
}

LRESULT Window::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_MOUSEWHEEL:
        // Not taken here: the parent may scroll.
        if (parent_ && parent_->IsCreated()) return System().Deliver(*parent_, msg, wParam, lParam);
        return 0;
    case WM_PAINT:
        Paint(hDC());
        return 0;
    case WM_CLOSE:
        Destroy();
        return 0;
    default:
        return 0;
    }
}

std::uint32_t Window::BackgroundPixel() const noexcept {
    return ToPixel(automation::SystemColor(gdi::COLOR_BTNFACE));
}

void Window::Paint(HDC) {
    const RECT c = ClientRect();
    FillSurface(*this, c, static_cast<std::uint32_t>(FromPixel(BackgroundPixel())));
}

// The DC is fetched once and kept until the surface or client area changes. Each call marks the
// window's screen area dirty, as the caller may be about to draw.
HDC Window::hDC() {
    if (!hwnd_) return HDC{};
    if (!windowDC_) windowDC_ = gdi::GetDC(hwnd_);
    System().MarkDirty(ScreenRect());
    return windowDC_;
}

// Drops the kept DC, so the next hDC() call fetches a new one.
void Window::ClientAreaChanged() noexcept {
    if (windowDC_) gdi::ReleaseDC(hwnd_, windowDC_);
    windowDC_ = HDC{};
    Invalidate();
}

void Window::Invalidate() noexcept {
    if (hwnd_)
        System().Invalidate(*this);
    else
        needsPaint_ = true;
}

// A surface is at least 1 by 1, so an empty window still has a bitmap. The old bitmap is released
// only after its pixels are copied.
void Window::CreateSurface() {
    const int w = std::max(1, width_), h = std::max(1, height_);
    if (surfaceBitmap_ && w == surfaceWidth_ && h == surfaceHeight_) return;
    std::uint32_t* px = nullptr;
    HBITMAP bitmap = CreateSurfaceBitmap(w, h, &px);
    std::fill(px, px + static_cast<std::size_t>(w) * h, BackgroundPixel());
    if (surfacePixels_) {
        // Retained drawing survives a resize where it still fits.
        const int cw = std::min(w, surfaceWidth_), ch = std::min(h, surfaceHeight_);
        // Copied row by row because the two widths differ. Going from 100 by 50 to 80 by 60 copies
        // 50 rows of 80 pixels and leaves the last 10 rows in the background colour.
        for (int y = 0; y < ch; ++y)
            std::memcpy(px + static_cast<std::size_t>(y) * w,
                        surfacePixels_ + static_cast<std::size_t>(y) * surfaceWidth_,
                        static_cast<std::size_t>(cw) * sizeof(std::uint32_t));
    }
    ReleaseSurface();
    surfaceBitmap_ = bitmap;
    surfacePixels_ = px;
    surfaceWidth_ = w;
    surfaceHeight_ = h;
}

// Requires hwnd_ to be still set if a DC is held. Calling it with no surface does no harm, as the
// fields are reset after each release.
void Window::ReleaseSurface() {
    if (windowDC_) gdi::ReleaseDC(hwnd_, windowDC_);
    windowDC_ = HDC{};
    if (surfaceBitmap_) gdi::DeleteObject(surfaceBitmap_);
    surfaceBitmap_ = HBITMAP{};
    surfacePixels_ = nullptr;
    surfaceWidth_ = surfaceHeight_ = 0;
}

Window* FromHandle(HWND hwnd) noexcept {
    return System().Lookup(hwnd);
}

} // namespace tavelo::platform::ui
