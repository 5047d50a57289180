#pragma once
// Windows: the tree of window objects the window system keeps, and the USER calls that work on
// them by handle. A window has a parent and children (kept bottom to top in z-order), a
// rectangle in pixels relative to its parent's client area (top-level windows: the screen), a
// style word, a window procedure that GetWindowLongA/SetWindowLongA (GWL_WNDPROC) can replace
// and CallWindowProcA can chain to, and a retained surface it paints into, which the compositor
// puts on the screen. Handles are opaque and never reused: every call given a handle that no
// longer exists fails (returns 0 / HWND{} / FALSE) instead of touching anything.
//
// Windows are C++ objects owned through std::shared_ptr (std::make_shared, or Window::Add for
// children). The window system holds a strong reference to a window while a message for it is
// being handled, so a handler may destroy or unload the window it runs in: the object stays
// valid until the handler returns, and later messages for it are dropped.
#include "platform/gdi/Gdi.h"
#include "platform/ui/Messages.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavelo::platform::ui {

using gdi::GetDesktopWindow;
using gdi::HBITMAP;
using gdi::HDC;
using gdi::POINT;
using gdi::RECT;

// Units a container gives its children's positions and its mouse coordinates in.
enum class ScaleMode { Twips = 1, Pixels = 3 };

class Window : public std::enable_shared_from_this<Window> {
  public:
    explicit Window(std::string className);
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // ---- Identity and tree ----------------------------------------------------------------
    const std::string& ClassName() const noexcept { return className_; }
    const std::string& Name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // The handle while the native window exists (created), else HWND{}.
    HWND hWnd() const noexcept { return hwnd_; }
    bool IsCreated() const noexcept { return static_cast<bool>(hwnd_); }
    // True while it or an ancestor is being destroyed: it can no longer take focus or capture.
    bool IsGoing() const noexcept;

    Window* Parent() const noexcept { return parent_; }
    // Children bottom to top; the last one is drawn last and hit first.
    const std::vector<std::shared_ptr<Window>>& Children() const noexcept { return children_; }
    // The top-level window this one belongs to (itself when it has no parent).
    Window* TopLevel() noexcept;

    // Creates a child owned by this window, on top of its siblings; it is created (gets a
    // handle) at once when this window is.
    template <class T, class... Args> T& Add(Args&&... args) {
        auto child = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *child;
        AdoptChild(std::move(child));
        return ref;
    }
    void AdoptChild(std::shared_ptr<Window> child);
    // Destroys the child's window and drops this window's reference to it.
    void RemoveChild(Window& child);

    // Creates the native window (and those of all children): a handle, WM_CREATE. A window
    // without a parent is top-level. Creating a created window does nothing.
    void Create();
    // Destroys the native window and its children's: WM_DESTROY (the window, then its children),
    // the handle
    // becomes unknown, focus and capture leave it. The C++ object and its properties remain and
    // may be created again (a form that is unloaded and loaded again).
    void Destroy();

    // ---- Geometry (pixels, relative to the parent's client area) -------------------------
    RECT WindowRect() const noexcept; // left, top, right, bottom in parent coordinates
    int X() const noexcept { return x_; }
    int Y() const noexcept { return y_; }
    int PixelWidth() const noexcept { return width_; }
    int PixelHeight() const noexcept { return height_; }
    // Sets the rectangle; sends WM_MOVE / WM_SIZE when they change. Sizes below 0 become 0.
    void SetWindowPixels(int x, int y, int width, int height);
    // Offset and size of the client area inside the window (a frame takes a border).
    virtual RECT ClientRect() const noexcept; // relative to the window's own top-left
    POINT ClientOriginOnScreen() const noexcept;
    RECT ScreenRect() const noexcept;

    // ---- Style, visibility, enabled state, z-order -----------------------------------------
    LONG Style() const noexcept { return style_; }
    void SetStyle(LONG style);
    bool IsVisibleFlag() const noexcept { return (style_ & WS_VISIBLE) != 0; }
    // Visible on screen: its flag and every ancestor's flag set, and created.
    bool IsShownOnScreen() const noexcept;
    void SetVisibleFlag(bool visible);
    bool IsEnabledFlag() const noexcept { return (style_ & WS_DISABLED) == 0; }
    // Enabled for input: its flag and every ancestor's.
    bool IsEnabledForInput() const noexcept;
    void SetEnabledFlag(bool enabled);
    void BringToFront(); // top of its siblings (top-level: of the screen)
    void SendToBack();

    // Windowless windows (labels) receive their mouse messages but WindowFromPoint looks
    // through them to the window beneath, as for a control drawn on its container.
    bool IsWindowless() const noexcept { return windowless_; }
    void setWindowless(bool w) noexcept { windowless_ = w; }

    // Container scale: the units children positions and mouse coordinates use.
    ScaleMode ContainerScale() const noexcept { return scale_; }
    void setContainerScale(ScaleMode s) noexcept { scale_ = s; }
    // Scale units of the container per pixel (twips: 15). A frame answers its own container's.
    virtual double UnitsPerPixel() const noexcept {
        return scale_ == ScaleMode::Twips ? TwipsPerPixel : 1;
    }

    // ---- Messages --------------------------------------------------------------------------
    // The window's own handling of a message; DefWindowProcA ends up here. Overridden by each
    // window class; the base answers the defaults (0, paints on WM_PAINT, WM_CLOSE destroys,
    // WM_MOUSEWHEEL goes on to the parent).
    virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
    WNDPROC CurrentProc() const noexcept { return proc_; }
    void SetProc(WNDPROC proc) noexcept { proc_ = proc; }
    LONG_PTR UserData() const noexcept { return userData_; }
    void SetUserData(LONG_PTR v) noexcept { userData_ = v; }

    // ---- Painting --------------------------------------------------------------------------
    // The retained surface: a 32-bit top-down bitmap of the window's size, made when the window
    // is created and remade (content kept where it still fits) when it is resized. hDC is the
    // window context over its client area (GetDC of the handle), valid until the surface is
    // remade or the window destroyed; drawing through it stays until drawn over.
    HDC hDC();
    // The window context if one is handed out now (none is made).
    HDC CurrentDC() const noexcept { return windowDC_; }
    HBITMAP SurfaceBitmap() const noexcept { return surfaceBitmap_; }
    // Pixel memory of the surface: SurfaceHeight() rows of SurfaceWidth() 32-bit pixels
    // (0x00RRGGBB: stored bytes blue, green, red, unused), top row first; nullptr when not
    // created. The surface is at least 1 x 1 even for an empty window.
    std::uint32_t* SurfacePixels() const noexcept { return surfacePixels_; }
    int SurfaceWidth() const noexcept { return surfaceWidth_; }
    int SurfaceHeight() const noexcept { return surfaceHeight_; }
    // The pixel (0x00RRGGBB) a new or newly exposed part of the surface starts with.
    virtual std::uint32_t BackgroundPixel() const noexcept;
    // Marks the window for repainting; the next UpdateWindows paints it (WM_PAINT) and
    // recomposes the screen.
    void Invalidate() noexcept;
    // The client rectangle moved inside the window (a border came or went): the cached
    // window context, whose origin and clip were taken from the old one, is dropped.
    void ClientAreaChanged() noexcept;
    bool NeedsPaint() const noexcept { return needsPaint_; }
    // Paints the window's content into its surface (WM_PAINT). Retained windows (forms, picture
    // boxes) paint only their frame here and keep what was drawn through hDC. The base fills
    // the client area with the background.
    virtual void Paint(HDC dc);
    // Transparent windows are painted over a copy of what lies beneath them at composition.
    virtual bool IsTransparent() const noexcept { return false; }

  protected:
    unsigned lifetime_ = 0; // bumped whenever the native window is destroyed
    virtual void OnCreated() {}
    virtual void OnDestroying() {}

  private:
    friend class WindowSystem;
    void CreateSurface();
    void ReleaseSurface();

    std::string className_;
    std::string name_;
    HWND hwnd_;
    Window* parent_ = nullptr;
    std::vector<std::shared_ptr<Window>> children_;
    int controlChildren_ = 0; // how many of children_ are controls
    int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
    LONG style_ = 0;
    LONG_PTR userData_ = 0;
    WNDPROC proc_ = nullptr;
    ScaleMode scale_ = ScaleMode::Pixels;
    bool windowless_ = false;
    bool destroying_ = false;
    bool needsPaint_ = true;
    HBITMAP surfaceBitmap_;
    std::uint32_t* surfacePixels_ = nullptr;
    int surfaceWidth_ = 0, surfaceHeight_ = 0;
    HDC windowDC_;
};

// The window object behind a handle, or nullptr for an unknown (destroyed) handle.
Window* FromHandle(HWND hwnd) noexcept;

// ---- USER calls ----------------------------------------------------------------------------
BOOL IsWindow(HWND hwnd) noexcept;
HWND GetParent(HWND hwnd) noexcept;
BOOL IsWindowVisible(HWND hwnd) noexcept;
BOOL IsWindowEnabled(HWND hwnd) noexcept;
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL ShowWindow(HWND hwnd, int show); // 0 hide, anything else show; returns previous visibility
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL DestroyWindow(HWND hwnd);
BOOL GetWindowRect(HWND hwnd, RECT* rect) noexcept; // screen coordinates
BOOL GetClientRect(HWND hwnd, RECT* rect) noexcept; // 0, 0, width, height
BOOL ClientToScreen(HWND hwnd, POINT* point) noexcept;
BOOL ScreenToClient(HWND hwnd, POINT* point) noexcept;

// Index GWL_STYLE (-16) reads/writes the style word (returns the previous one), GWL_WNDPROC
// (-4) the window procedure, GWL_USERDATA a value of the caller's. 0 for unknown windows.
LONG_PTR GetWindowLongA(HWND hwnd, int index) noexcept;
LONG_PTR SetWindowLongA(HWND hwnd, int index, LONG_PTR value);
// Calls a window procedure obtained from GetWindowLongA(GWL_WNDPROC); 0 for a null procedure.
LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LONG_PTR CallWindowProcA(LONG_PTR proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The window class's own handling (Window::WindowProc); 0 for unknown windows.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The topmost visible, enabled window under a screen point, children included (windowless
// children are looked through); the desktop window (GetDesktopWindow) over the bare screen.
HWND WindowFromPoint(POINT point) noexcept;
// The pointer position in screen pixels (headless: the last injected position).
BOOL GetCursorPos(POINT* point) noexcept;
BOOL SetCursorPos(int x, int y);

// Capture: every press, move and release goes to the capturing window, in its client
// coordinates, also outside its rectangle. Returns the previous capture window.
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture() noexcept;

// Keyboard focus. SetFocus(HWND{}) (or SetFocus(0)) leaves no window focused. Focusing a
// window of another top-level window activates that one. Returns the previous focus; HWND{} on
// failure (unknown, hidden or disabled window). Sends WM_KILLFOCUS then WM_SETFOCUS, synchronously.
HWND SetFocus(HWND hwnd);
inline HWND SetFocus(std::nullptr_t) {
    return SetFocus(HWND{});
} // SetFocus(0): no window
HWND GetFocus() noexcept;
// Activation of top-level windows: the window losing activation gets WM_NCACTIVATE with
// wParam 0 and WM_ACTIVATE WA_INACTIVE, the new one WM_NCACTIVATE 1 and WM_ACTIVATE WA_ACTIVE.
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow() noexcept;
// The caret of the focused text box: HideCaret hides it until the window loses the focus (or
// ShowCaret); only the selection highlight then marks the position.
BOOL HideCaret(HWND hwnd);
BOOL ShowCaret(HWND hwnd);
// Marks a window for repainting (the rectangle is ignored: the window repaints whole).
BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
// Paints invalid windows now and recomposes the screen.
BOOL UpdateWindow(HWND hwnd);

} // namespace tavelo::platform::ui
