// Painting and composition: invalid windows repaint into their retained surfaces; the dirty
// part of the screen is rebuilt from the surfaces, bottom to top, each child clipped to its
// parent's client area; transparent windows paint over a copy of what lies beneath them.
#include "platform/ui/Screen.h"

#include "platform/automation/OleColor.h"
#include "platform/automation/RuntimeError.h"
#include "platform/gdi/Png.h"
#include "platform/ui/WindowSystemState.h"

#include <algorithm>
#include <cstring>

namespace tavelo::platform::ui {

namespace {

RECT Intersect(const RECT& a, const RECT& b) {
    // Rectangles that do not overlap give an empty result, not an inverted one: spans 0..10 and
    // 20..30 first give 20..10, then 20..20. Callers can therefore use the width or height as a
    // loop bound or byte count.
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
    return r;
}

bool IsEmpty(const RECT& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

RECT Union(const RECT& a, const RECT& b) {
    // An empty rectangle is ignored; otherwise its corner would stretch the bounding box.
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

} // namespace

std::uint32_t ToPixel(std::uint32_t colour) noexcept {
    const std::uint32_t rgb = gdi::ResolveColor(colour);
    // Colours hold red in the low byte while pixels hold blue there, so the outer bytes swap and
    // green stays: 0x0000FF becomes 0xFF0000.
    return ((rgb & 0xFFu) << 16) | (rgb & 0xFF00u) | ((rgb >> 16) & 0xFFu);
}

std::int32_t FromPixel(std::uint32_t pixel) noexcept {
    // The reverse swap. The top byte is dropped, so the result is never negative and cannot be
    // confused with the -1 of ScreenPixel and WindowPixel.
    return static_cast<std::int32_t>(((pixel >> 16) & 0xFFu) | (pixel & 0xFF00u) |
                                     ((pixel & 0xFFu) << 16));
}

void FillSurface(Window& w, RECT r, std::uint32_t colour) {
    std::uint32_t* px = w.SurfacePixels();
    if (!px) return;
    // The fill below writes through a raw pointer, so this clip is what keeps it inside the
    // surface, for negative coordinates too.
    r = Intersect(r, RECT{0, 0, w.SurfaceWidth(), w.SurfaceHeight()});
    const std::uint32_t p = ToPixel(colour);
    for (int y = r.top; y < r.bottom; ++y)
        std::fill(px + static_cast<std::size_t>(y) * w.SurfaceWidth() + r.left,
                  px + static_cast<std::size_t>(y) * w.SurfaceWidth() + r.right, p);
    // The whole window is marked, however small the fill.
    WindowSystem::Get().MarkDirty(w.ScreenRect());
}

static void Edge(Window& w, RECT r, std::uint32_t topLeft, std::uint32_t bottomRight) {
    // The bottom and right strips are drawn last, so they own the bottom-left and top-right
    // corners.
    FillSurface(w, RECT{r.left, r.top, r.right, r.top + 1}, topLeft);
    FillSurface(w, RECT{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    FillSurface(w, RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    FillSurface(w, RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
}

void DrawEdge3D(Window& w, RECT r, bool sunken) {
    using namespace automation;
    const OLE_COLOR shadow = SystemColor(gdi::COLOR_BTNSHADOW);
    const OLE_COLOR highlight = SystemColor(gdi::COLOR_BTNHIGHLIGHT);
    const OLE_COLOR dark = SystemColor(gdi::COLOR_3DDKSHADOW);
    const OLE_COLOR light = SystemColor(gdi::COLOR_3DLIGHT);
    // The border is two rings, each one pixel wide, the second inset by one: for 0,0,20,10 the
    // inner ring is 1,1,19,9. Swapping the colours between the two corners turns raised into
    // sunken.
    if (sunken) {
        Edge(w, r, shadow, highlight);
        Edge(w, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, dark, light);
    } else {
        Edge(w, r, light, dark);
        Edge(w, RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}, highlight, shadow);
    }
}

// The caller owns the returned bitmap and deletes it with DeleteObject, as SaveWindowPng does. The
// pixel pointer is good only as long as the bitmap lives.
HBITMAP CreateSurfaceBitmap(int width, int height, std::uint32_t** pixels) {
    gdi::BITMAPINFO info{};
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row y starts at y * width; at 32 bits a
    // pixel, rows need no padding.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = gdi::CreateDIBSection(HDC{}, &info, gdi::DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!bitmap || !bits)
        throw automation::RuntimeError(automation::ErrorNumber::OutOfMemory, "window surface");
    *pixels = static_cast<std::uint32_t*>(bits);
    return bitmap;
}

WholeSurfaceDC::WholeSurfaceDC(Window& w) {
    if (!w.SurfaceBitmap()) return;
    dc_ = gdi::CreateCompatibleDC(HDC{});
    if (dc_) previous_ = gdi::SelectObject(dc_, w.SurfaceBitmap());
    // A DC that could not take the surface is dropped, so the holder never draws into some other
    // bitmap.
    if (dc_ && !previous_) {
        gdi::DeleteDC(dc_);
        dc_ = HDC{};
    }
    // Marked up front, so the drawing done through this DC need not mark anything itself.
    WindowSystem::Get().MarkDirty(w.ScreenRect());
}

WholeSurfaceDC::~WholeSurfaceDC() {
    if (!dc_) return;
    // The earlier bitmap goes back first, so the window's surface is no longer selected when the
    // DC is deleted.
    gdi::SelectObject(dc_, previous_);
    gdi::DeleteDC(dc_);
}

void WindowSystem::Invalidate(Window& window) {
    // Only flags are set here; the painting waits for UpdateWindows, so repeated calls before then
    // merge into one WM_PAINT.
    window.needsPaint_ = true;
    anyInvalid = true;
}

void WindowSystem::MarkDirty(const RECT& screenRect) {
    // Without this, FillSurface called from such a Paint would leave the screen dirty after every
    // composition, and each update would compose again.
    if (composing_) return; // transparent windows paint while the screen is being built
    const RECT r = Intersect(screenRect, RECT{0, 0, screenWidth_, screenHeight_});
    if (IsEmpty(r)) return;
    // One bounding box is kept, not a list: small changes in opposite corners of the screen cause
    // everything between them to be rebuilt.
    dirtyRect_ = dirty_ ? Union(dirtyRect_, r) : r;
    dirty_ = true;
}

void WindowSystem::PaintTree(Window& w) {
    // A hidden window is skipped together with its children and keeps its needsPaint_ flag.
    if (!w.IsCreated() || !w.IsVisibleFlag()) return;
    // Holds a reference so that a paint handler which destroys the window does not free it while
    // it is still in use here.
    auto keep = w.weak_from_this().lock();
    if (w.needsPaint_) {
        // Cleared before delivery, so an Invalidate made inside the handler survives and asks for
        // another round.
        w.needsPaint_ = false;
        Deliver(w, WM_PAINT, 0, 0);
        MarkDirty(w.ScreenRect());
    }
    const auto children = w.Children(); // painting may change the tree
    for (auto& c : children)
        PaintTree(*c);
}

void WindowSystem::UpdateWindows() {
    // Painting can invalidate again (a handler drawing on another window); a few rounds settle.
    for (int round = 0; anyInvalid && round < 4; ++round) {
        anyInvalid = false;
        const auto tops = topLevels_;
        for (Window* w : tops)
            if (Lookup(w->hWnd()) == w) PaintTree(*w);
    }
    SyncNativeStates();
    if (!dirty_) return;
    // The rectangle is taken and the flag cleared before composing, so marks made later, while
    // presenting, count toward the next update.
    const RECT clip = dirtyRect_;
    dirty_ = false;
    Compose(clip);
    backend_->Present(ScreenDC(), std::vector<RECT>{clip});
}

void WindowSystem::ComposeAll() {
    // Paints first, then rebuilds the whole screen even where nothing was dirty. This second
    // composition is not presented to the backend.
    UpdateWindows();
    Compose(RECT{0, 0, screenWidth_, screenHeight_});
}

void WindowSystem::Compose(const RECT& area) {
    const RECT clip = Intersect(area, RECT{0, 0, screenWidth_, screenHeight_});
    struct Composing {
        bool& flag;
        explicit Composing(bool& f) : flag(f) { flag = true; }
        // Clearing the flag in a destructor covers a Paint that throws; a flag left set would make
        // MarkDirty ignore every later change.
        ~Composing() { flag = false; }
    } composing(composing_);
    const std::uint32_t desktop = ToPixel(automation::SystemColor(gdi::COLOR_BACKGROUND));
    // Fills the area with the desktop colour first, so a window that moved or closed leaves no old
    // pixels behind.
    for (int y = clip.top; y < clip.bottom; ++y)
        std::fill(screenPixels_ + static_cast<std::size_t>(y) * screenWidth_ + clip.left,
                  screenPixels_ + static_cast<std::size_t>(y) * screenWidth_ + clip.right, desktop);
    // Later entries are copied over earlier ones, so the list order is the stacking order, bottom
    // first.
    for (Window* w : topLevels_)
        if (w->IsCreated() && w->IsVisibleFlag()) ComposeTree(*w, w->X(), w->Y(), clip);
}

void WindowSystem::ComposeTree(Window& w, int originX, int originY, RECT clip) {
    const RECT area = Intersect(
        RECT{originX, originY, originX + w.PixelWidth(), originY + w.PixelHeight()}, clip);
    if (IsEmpty(area) || !w.SurfacePixels()) return;
    std::uint32_t* src = w.SurfacePixels();
    const int sw = w.SurfaceWidth();
    const auto rowBytes = static_cast<std::size_t>(area.right - area.left) * sizeof(std::uint32_t);
    auto surfaceRow = [&](int y) {
        // Takes a screen row to the surface. With the window at 100,50 and area.left 120, screen
        // row 60 is surface row 10, starting at column 20.
        return src + static_cast<std::size_t>(y - originY) * sw + (area.left - originX);
    };
    auto screenRow = [&](int y) {
        return screenPixels_ + static_cast<std::size_t>(y) * screenWidth_ + area.left;
    };
    // The surface is refilled from the screen as composed so far, so the window's previous drawing
    // does not build up under the new one.
    if (w.IsTransparent()) {
        // The backdrop first, then the window's own drawing over it.
        for (int y = area.top; y < area.bottom; ++y)
            std::memcpy(surfaceRow(y), screenRow(y), rowBytes);
        auto keep = w.weak_from_this().lock();
        w.Paint(w.hDC());
        // Paint may have destroyed the window or replaced its surface, which would leave src
        // pointing at freed pixels.
        if (!w.IsCreated() || w.SurfacePixels() != src) return;
    }
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(screenRow(y), surfaceRow(y), rowBytes);
    const RECT c = w.ClientRect();
    // Children are placed from the client corner: origin 100, client left 2 and child X 10 give
    // 112. The clip shrinks at each level, so a grandchild cannot show outside any of its
    // ancestors.
    const int cx = originX + c.left, cy = originY + c.top;
    const RECT childClip = Intersect(area, RECT{cx, cy, originX + c.right, originY + c.bottom});
    if (IsEmpty(childClip)) return;
    for (auto& child : w.Children())
        if (child->IsCreated() && child->IsVisibleFlag())
            ComposeTree(*child, cx + child->X(), cy + child->Y(), childClip);
}

// ---- Public calls ---------------------------------------------------------------------------

int ScreenWidthPixels() noexcept {
    return WindowSystem::Get().ScreenWidth();
}
int ScreenHeightPixels() noexcept {
    return WindowSystem::Get().ScreenHeight();
}
int ScreenPixelScale() noexcept {
    return WindowSystem::Get().backend().PixelScale();
}
int ScreenWidthTwips() noexcept {
    // A 1024-pixel screen is 15360 twips wide.
    return ScreenWidthPixels() * TwipsPerPixel;
}
int ScreenHeightTwips() noexcept {
    return ScreenHeightPixels() * TwipsPerPixel;
}

void UpdateWindows() {
    WindowSystem::Get().UpdateWindows();
}

gdi::HDC ScreenDC() {
    return WindowSystem::Get().ScreenDC();
}

std::int32_t ScreenPixel(int x, int y) {
    auto& s = WindowSystem::Get();
    if (x < 0 || y < 0 || x >= s.ScreenWidth() || y >= s.ScreenHeight()) return -1;
    // Pending paints run first, so the pixel read is current; this means a read can run paint
    // handlers.
    s.UpdateWindows();
    return FromPixel(s.ScreenPixels()[static_cast<std::size_t>(y) * s.ScreenWidth() + x] &
                     0xFFFFFFu);
}

std::int32_t WindowPixel(HWND hwnd, int x, int y) {
    auto& s = WindowSystem::Get();
    Window* w = s.Lookup(hwnd);
    if (!w || x < 0 || y < 0 || x >= w->PixelWidth() || y >= w->PixelHeight()) return -1;
    s.UpdateWindows();
    // The first check used the window's size, but the read indexes the surface, so its own bounds
    // are tested, after painting. What is read is the window's own drawing, even where another
    // window covers it.
    if (!w->SurfacePixels() || x >= w->SurfaceWidth() || y >= w->SurfaceHeight()) return -1;
    return FromPixel(w->SurfacePixels()[static_cast<std::size_t>(y) * w->SurfaceWidth() + x] &
                     0xFFFFFFu);
}

void SaveScreenPng(const std::string& path) {
    auto& s = WindowSystem::Get();
    s.ComposeAll();
    if (!gdi::SavePng(gdi::GetScreenBitmap(), path))
        throw automation::RuntimeError(75, "Path/File access error: " + path);
}

void SaveWindowPng(HWND hwnd, const std::string& path) {
    auto& s = WindowSystem::Get();
    Window* w = s.Lookup(hwnd);
    if (!w) throw automation::RuntimeError(5, "Invalid procedure call: no such window");
    s.ComposeAll();
    // The image is cut from the composed screen, so overlapping windows appear in it and parts
    // beyond the screen edge are left out.
    const RECT r = Intersect(w->ScreenRect(), RECT{0, 0, s.ScreenWidth(), s.ScreenHeight()});
    // A side with nothing on screen counts as one pixel, so the bitmap never has a zero size; the
    // loop below still copies only what r covers.
    const int width = std::max<int>(1, r.right - r.left),
              height = std::max<int>(1, r.bottom - r.top);
    std::uint32_t* out = nullptr;
    HBITMAP bitmap = CreateSurfaceBitmap(width, height, &out);
    for (int y = r.top; y < r.bottom; ++y)
        std::memcpy(out + static_cast<std::size_t>(y - r.top) * width,
                    s.ScreenPixels() + static_cast<std::size_t>(y) * s.ScreenWidth() + r.left,
                    static_cast<std::size_t>(r.right - r.left) * sizeof(std::uint32_t));
    const bool ok = gdi::SavePng(bitmap, path);
    // Released before the check, so a failed save does not leak the bitmap.
    gdi::DeleteObject(bitmap);
    if (!ok) throw automation::RuntimeError(75, "Path/File access error: " + path);
}

} // namespace tavelo::platform::ui
