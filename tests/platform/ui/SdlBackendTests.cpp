// The SDL2 backend on SDL's dummy (or offscreen) video driver: no display needed. Events are
// pushed into SDL's queue as the desktop would send them.
#if TAVELO_HAVE_SDL2
#include "platform/automation/RuntimeError.h"
#include "platform/ui/Backends.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageQueue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SdlBackend.h"
#include "platform/ui/TextBox.h"
#include "platform/ui/Timer.h"
#include "platform/ui/Timers.h"
#include "platform/ui/WindowSystem.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace ui = tavelo::platform::ui;
using tavelo::platform::automation::RuntimeError;

namespace {

constexpr int kTwips = ui::TwipsPerPixel;

// "x,y wxh" of a real window, as the desktop has it.
std::string Geometry(SDL_Window* window) {
    int x, y, w, h;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    return std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(w) + "x" +
           std::to_string(h);
}

class SdlBackendTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Each test runs in a process of its own, so the environment is ours to set.
        unsetenv("TAVELO_SCALE");
        Start();
    }
    void TearDown() override { ui::ResetWindowSystem(); }

    void Start() {
        std::string reason;
        for (const char* driver : {"dummy", "offscreen"}) {
            setenv("SDL_VIDEODRIVER", driver, 1);
            try {
                auto owned = std::make_unique<ui::SdlBackend>();
                backend = owned.get();
                ui::StartWindowSystem(std::move(owned));
                return;
            } catch (const RuntimeError& e) {
                reason += std::string(driver) + ": " + e.what() + "; ";
            }
        }
        GTEST_SKIP() << "no SDL video driver works without a display (" << reason << ")";
    }

    // A form at screen pixels (x, y), w x h, framed (1) or borderless (0), shown.
    std::shared_ptr<ui::Form> Show(int x, int y, int w, int h, int border = 1) {
        auto f = std::make_shared<ui::Form>();
        f->setBorderStyle(border);
        f->Move(x * kTwips, y * kTwips, w * kTwips, h * kTwips);
        f->Show();
        ui::DoEvents();
        return f;
    }

    SDL_Window* WindowOf(const ui::Window& w) {
        const std::uint32_t id = backend->NativeWindowId(w.hWnd());
        return id ? SDL_GetWindowFromID(id) : nullptr;
    }
    Uint32 IdOf(const ui::Window& w) { return backend->NativeWindowId(w.hWnd()); }

    // RGB (red in the low byte, as ScreenPixel) of a pixel of the window's SDL surface.
    std::int32_t NativePixel(const ui::Window& w, int x, int y) {
        SDL_Surface* s = SDL_GetWindowSurface(WindowOf(w));
        if (!s || s->format->BytesPerPixel != 4 || x < 0 || y < 0 || x >= s->w || y >= s->h)
            return -1;
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        Uint8 r, g, b;
        SDL_GetRGB(reinterpret_cast<const Uint32*>(row)[x], s->format, &r, &g, &b);
        return r | (g << 8) | (b << 16);
    }

    void PushWindowEvent(const ui::Window& w, Uint8 what, int data1 = 0, int data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = IdOf(w);
        e.window.event = what;
        e.window.data1 = data1;
        e.window.data2 = data2;
        SDL_PushEvent(&e);
    }

    void PushKey(const ui::Window& w, SDL_Keycode sym, SDL_Scancode sc, Uint16 mod,
                 const char* text = nullptr) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.windowID = IdOf(w);
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = sc;
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        if (text) {
            SDL_Event t{};
            t.type = SDL_TEXTINPUT;
            t.text.windowID = IdOf(w);
            SDL_strlcpy(t.text.text, text, sizeof t.text.text);
            SDL_PushEvent(&t);
        }
        e.type = SDL_KEYUP;
        SDL_PushEvent(&e);
    }

    void PushButton(const ui::Window& w, Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = IdOf(w);
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    ui::SdlBackend* backend = nullptr;
};

// The window procedure a test puts in front of a window, as a popup's own hook would.
std::vector<std::string> hooked;
ui::LONG_PTR previousProc = 0;
bool unloadOnDeactivation = false;

ui::LRESULT Hook(ui::HWND hwnd, ui::UINT msg, ui::WPARAM wParam, ui::LPARAM lParam) {
    if (msg == ui::WM_NCACTIVATE) {
        hooked.push_back("NCACTIVATE " + std::to_string(wParam));
        if (wParam == 0 && unloadOnDeactivation)
            if (auto* f = dynamic_cast<ui::Form*>(ui::FromHandle(hwnd))) f->Unload();
    }
    return ui::CallWindowProcA(previousProc, hwnd, msg, wParam, lParam);
}

void HookWindow(ui::Window& w, bool unload) {
    hooked.clear();
    unloadOnDeactivation = unload;
    previousProc =
        ui::SetWindowLongA(w.hWnd(), ui::GWL_WNDPROC, reinterpret_cast<ui::LONG_PTR>(&Hook));
}

} // namespace

TEST_F(SdlBackendTest, EachShownTopLevelFormBecomesAWindowAtItsScreenPlace) {
    auto form = std::make_shared<ui::Form>();
    form->setCaption("Prova \xE8");
    form->Move(40 * kTwips, 30 * kTwips, 200 * kTwips, 150 * kTwips);
    form->Load();
    ui::DoEvents();
    EXPECT_EQ(IdOf(*form), 0u) << "a loaded, hidden form has no window yet";
    form->Show();
    ui::DoEvents();
    SDL_Window* main = WindowOf(*form);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(Geometry(main), "40,30 200x150");
    EXPECT_STREQ(SDL_GetWindowTitle(main), "Prova \xC3\xA8");
    const Uint32 flags = SDL_GetWindowFlags(main);
    EXPECT_TRUE(flags & SDL_WINDOW_BORDERLESS) << "the form draws its own frame";
    EXPECT_TRUE(flags & SDL_WINDOW_SHOWN);
    EXPECT_FALSE(flags & SDL_WINDOW_POPUP_MENU);

    // The borderless popup over it: a window of its own, placed exactly.
    auto popup = Show(60, 100, 80, 60, 0);
    SDL_Window* pop = WindowOf(*popup);
    ASSERT_NE(pop, nullptr);
    EXPECT_NE(pop, main);
    EXPECT_EQ(Geometry(pop), "60,100 80x60");
    EXPECT_TRUE(SDL_GetWindowFlags(pop) & SDL_WINDOW_POPUP_MENU);

    // Moves and resizes from code follow; controls get no window of their own.
    form->Move(50 * kTwips, 60 * kTwips, 220 * kTwips, 160 * kTwips);
    auto& label = form->Add<ui::Label>();
    label.Move(0, 0, 600, 300);
    ui::DoEvents();
    EXPECT_EQ(Geometry(main), "50,60 220x160");
    EXPECT_EQ(IdOf(label), 0u);

    form->Hide();
    ui::DoEvents();
    EXPECT_TRUE(SDL_GetWindowFlags(main) & SDL_WINDOW_HIDDEN);
    const Uint32 popupId = IdOf(*popup);
    popup->Unload();
    ui::DoEvents();
    EXPECT_EQ(SDL_GetWindowFromID(popupId), nullptr) << "an unloaded form's window goes";
}

TEST_F(SdlBackendTest, APresentSendsOnlyTheDirtyRectangles) {
    auto form = Show(10, 20, 300, 200);
    auto& label = form->Add<ui::Label>();
    label.Move(20 * kTwips, 20 * kTwips, 100 * kTwips, 20 * kTwips);
    label.setCaption("one");
    label.setVisible(true);
    ui::DoEvents();
    // Everything the window shows matches the composed screen.
    for (auto [px, py] : {std::pair{1, 1}, {150, 100}, {40, 45}, {299, 199}})
        EXPECT_EQ(NativePixel(*form, px, py), ui::ScreenPixel(10 + px, 20 + py)) << px << "," << py;

    // Paint a mark outside the label into the real window: a present that only sends the
    // label's area leaves it alone.
    SDL_Surface* s = SDL_GetWindowSurface(WindowOf(*form));
    ASSERT_NE(s, nullptr);
    SDL_Rect mark{250, 150, 4, 4};
    SDL_FillRect(s, &mark, SDL_MapRGB(s->format, 1, 2, 3));
    label.setBackColor(0x0000FF); // red
    ui::DoEvents();
    const ui::RECT labelRect = label.ScreenRect();
    const auto sent = backend->LastPresented(form->hWnd());
    ASSERT_FALSE(sent.empty());
    for (const ui::RECT& r : sent) {
        EXPECT_GE(r.left + 10, labelRect.left);
        EXPECT_GE(r.top + 20, labelRect.top);
        EXPECT_LE(r.right + 10, labelRect.right);
        EXPECT_LE(r.bottom + 20, labelRect.bottom);
    }
    EXPECT_EQ(NativePixel(*form, 251, 151), 1 | (2 << 8) | (3 << 16));
    const int lx = labelRect.right - 10 - 2, ly = labelRect.bottom - 20 - 2; // clear of the text
    EXPECT_EQ(NativePixel(*form, lx, ly), 0x0000FF);

    // Uncovered by the desktop: shown whole again.
    PushWindowEvent(*form, SDL_WINDOWEVENT_EXPOSED);
    ui::DoEvents();
    EXPECT_EQ(NativePixel(*form, 251, 151), ui::ScreenPixel(261, 171));
}

TEST_F(SdlBackendTest, PushedKeysTextAndMouseArriveAsMessages) {
    auto form = Show(100, 50, 300, 200);
    auto& box = form->Add<ui::TextBox>();
    box.Move(10 * kTwips, 10 * kTwips, 150 * kTwips, 24 * kTwips);
    box.setVisible(true);
    std::vector<std::string> seen;
    box.OnKeyDown = [&](int& KeyCode, int Shift) {
        seen.push_back("down " + std::to_string(KeyCode) + " " + std::to_string(Shift));
    };
    box.OnKeyPress = [&](int& KeyAscii) { seen.push_back("press " + std::to_string(KeyAscii)); };
    box.OnMouseDown = [&](int Button, int, float, float) {
        seen.push_back("mouse " + std::to_string(Button));
    };
    ui::DoEvents();

    // A click at window pixel (20, 40): the frame's 3 + caption's 19 pixels above the client
    // area put it inside the box.
    PushButton(*form, SDL_MOUSEBUTTONDOWN, 20, 40);
    PushButton(*form, SDL_MOUSEBUTTONUP, 20, 40);
    ui::DoEvents();
    ui::POINT p{};
    ui::GetCursorPos(&p);
    EXPECT_EQ(p.x, 120);
    EXPECT_EQ(p.y, 90);
    EXPECT_EQ(ui::GetFocus(), box.hWnd());

    PushKey(*form, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT, "A");
    PushKey(*form, SDLK_2, SDL_SCANCODE_2, KMOD_LSHIFT, "@");
    PushKey(*form, SDLK_e, SDL_SCANCODE_E, KMOD_NONE, "\xC3\xA9"); // composed after a dead key
    PushKey(*form, SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE);
    PushKey(*form, SDLK_KP_5, SDL_SCANCODE_KP_5, KMOD_NUM, "5");
    ui::DoEvents();
    EXPECT_EQ(box.Text(), "A@5");
    const std::vector<std::string> expected = {"mouse 1",  "down 65 1",  "press 65",  "down 50 1",
                                               "press 64", "down 69 0",  "press 233", "down 8 0",
                                               "press 8",  "down 101 0", "press 53"};
    EXPECT_EQ(seen, expected);
}

// The wheel arrives in notches of 120, positive away from the user even on a desktop that
// reports them flipped, at the mouse's place in the window it turned over.
TEST_F(SdlBackendTest, TheWheelArrivesInNotchesAtTheMousePosition) {
    auto form = Show(100, 50, 300, 200, 0);
    form->setScaleMode(ui::ScaleMode::Pixels);
    std::vector<std::string> seen;
    form->OnMouseWheel = [&](int Delta, int, float X, float Y) {
        seen.push_back(std::to_string(Delta) + " at " + std::to_string(int(X)) + "," +
                       std::to_string(int(Y)));
    };
    const struct {
        Sint32 y;
        Uint32 direction;
    } turns[] = {{1, SDL_MOUSEWHEEL_NORMAL},
                 {-2, SDL_MOUSEWHEEL_NORMAL},
                 {1, SDL_MOUSEWHEEL_FLIPPED},
                 {0, SDL_MOUSEWHEEL_NORMAL}};
    for (const auto& t : turns) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = IdOf(*form);
        e.wheel.y = t.y;
        e.wheel.direction = t.direction;
        e.wheel.mouseX = 30;
        e.wheel.mouseY = 40;
        SDL_PushEvent(&e);
    }
    ui::DoEvents();
    // A turn of no notches (a sideways wheel) is no event.
    EXPECT_EQ(seen, (std::vector<std::string>{"120 at 30,40", "-240 at 30,40", "-120 at 30,40"}));
}

TEST_F(SdlBackendTest, ACapturingPopupGetsPressesOnOtherWindowsInItsOwnCoordinates) {
    auto form = Show(0, 0, 300, 200);
    auto popup = Show(50, 60, 100, 80, 0);
    std::vector<std::string> seen;
    popup->OnMouseDown = [&](int, int, float X, float Y) {
        seen.push_back("popup " + std::to_string(int(X)) + " " + std::to_string(int(Y)));
    };
    form->OnMouseDown = [&](int, int, float, float) { seen.push_back("form"); };
    ui::SetCapture(popup->hWnd());
    PushButton(*form, SDL_MOUSEBUTTONDOWN, 10, 20); // screen (10, 20): outside the popup
    PushButton(*form, SDL_MOUSEBUTTONUP, 10, 20);
    ui::DoEvents();
    ui::ReleaseCapture();
    PushButton(*popup, SDL_MOUSEBUTTONDOWN, 5, 5); // the popup's own window
    ui::DoEvents();
    // Form coordinates are twips: (10 - 50, 20 - 60) pixels.
    EXPECT_EQ(seen, (std::vector<std::string>{"popup -600 -600", "popup 75 75"}));
}

TEST_F(SdlBackendTest, ThePopupLosesActivationWhenAnotherProgramTakesTheFocus) {
    auto form = Show(0, 0, 300, 200);
    PushWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_GAINED);
    ui::DoEvents();
    EXPECT_EQ(ui::GetActiveWindow(), form->hWnd());

    auto popup = std::make_shared<ui::Form>();
    popup->setBorderStyle(0);
    popup->Move(20 * kTwips, 40 * kTwips, 100 * kTwips, 80 * kTwips);
    popup->Load();
    HookWindow(*popup, true);
    // The desktop's focus leaves the form that keeps it while the popup shows; the modal
    // loop waits, the loss outlasts the moment focus takes to move between windows, and
    // the popup's hook closes it.
    PushWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_LOST);
    const auto start = std::chrono::steady_clock::now();
    popup->Show(ui::vbModal);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(hooked, (std::vector<std::string>{"NCACTIVATE 1", "NCACTIVATE 0"}));
    EXPECT_FALSE(popup->IsLoaded());
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    EXPECT_EQ(ui::GetActiveWindow(), ui::HWND{});

    // The focus comes back: the form is active again at once.
    PushWindowEvent(*form, SDL_WINDOWEVENT_FOCUS_GAINED);
    ui::DoEvents();
    EXPECT_EQ(ui::GetActiveWindow(), form->hWnd());
}

TEST_F(SdlBackendTest, FocusMovingBetweenOurWindowsActivatesWithoutADeactivationBetween) {
    auto first = Show(0, 0, 200, 100);
    auto second = Show(300, 0, 200, 100);
    PushWindowEvent(*second, SDL_WINDOWEVENT_FOCUS_GAINED);
    ui::DoEvents();
    HookWindow(*first, false);
    // The desktop passes through "no focus" between the two.
    PushWindowEvent(*second, SDL_WINDOWEVENT_FOCUS_LOST);
    ui::DoEvents();
    PushWindowEvent(*first, SDL_WINDOWEVENT_FOCUS_GAINED);
    ui::DoEvents();
    EXPECT_EQ(ui::GetActiveWindow(), first->hWnd());
    EXPECT_EQ(hooked, std::vector<std::string>{"NCACTIVATE 1"});
}

TEST_F(SdlBackendTest, TheDesktopMovesAndClosesForms) {
    auto form = Show(10, 10, 200, 100);
    PushWindowEvent(*form, SDL_WINDOWEVENT_MOVED, 310, 210);
    ui::DoEvents();
    EXPECT_EQ(form->X(), 310);
    EXPECT_EQ(form->Y(), 210);
    EXPECT_DOUBLE_EQ(form->Left(), 310 * kTwips);
    // A late report of a position we asked for earlier moves nothing back.
    form->Move(20 * kTwips, 30 * kTwips);
    form->Move(40 * kTwips, 50 * kTwips);
    PushWindowEvent(*form, SDL_WINDOWEVENT_MOVED, 20, 30);
    ui::DoEvents();
    EXPECT_EQ(form->X(), 40);
    EXPECT_EQ(form->Y(), 50);

    int cancel = 1;
    form->OnUnload = [&](int& Cancel) { Cancel = cancel; };
    PushWindowEvent(*form, SDL_WINDOWEVENT_CLOSE);
    ui::DoEvents();
    EXPECT_TRUE(form->IsLoaded()) << "Unload's Cancel keeps it";
    cancel = 0;
    PushWindowEvent(*form, SDL_WINDOWEVENT_CLOSE);
    ui::DoEvents();
    EXPECT_FALSE(form->IsLoaded());
}

TEST_F(SdlBackendTest, TimersRunOnTheRealClockAndTheLoopSleepsBetweenThem) {
    auto form = Show(0, 0, 100, 100, 0);
    auto& timer = form->Add<ui::Timer>();
    int ticks = 0;
    timer.OnTimer = [&] { ++ticks; };
    timer.setInterval(40);
    const auto wallStart = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    ui::RunModalLoop([&] { return ticks >= 5; });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double cpu = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    EXPECT_GE(wall, 0.19);
    EXPECT_GE(ui::GetTickCount(), 200u);
    // A loop that spun instead of waiting would use about as much processor time as it ran.
    EXPECT_LT(cpu, wall / 2) << "cpu " << cpu << " s over " << wall << " s";
}

TEST_F(SdlBackendTest, ClipboardRoundTripThroughTheDesktop) {
    if (SDL_SetClipboardText("probe") != 0 || !SDL_HasClipboardText())
        GTEST_SKIP() << "this video driver keeps no clipboard: " << SDL_GetError();
    ui::SetClipboardText("caf\xE9");
    char* raw = SDL_GetClipboardText();
    EXPECT_STREQ(raw, "caf\xC3\xA9");
    SDL_free(raw);
    SDL_SetClipboardText("na\xC3\xAFve \xE2\x82\xAC");
    EXPECT_EQ(ui::GetClipboardText(), "na\xEFve \x80");

    // Through the keyboard: Ctrl+C in one box, Ctrl+V in another.
    auto form = Show(0, 0, 300, 200);
    auto& from = form->Add<ui::TextBox>();
    from.Move(0, 0, 1500, 300);
    from.setText("copied");
    auto& to = form->Add<ui::TextBox>();
    to.Move(0, 600, 1500, 300);
    from.setVisible(true);
    to.setVisible(true);
    ui::SetFocus(from.hWnd());
    from.setSelStart(0);
    from.setSelLength(6);
    PushKey(*form, SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL);
    ui::DoEvents();
    ui::SetFocus(to.hWnd());
    PushKey(*form, SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL);
    ui::DoEvents();
    EXPECT_EQ(to.Text(), "copied");
}

TEST_F(SdlBackendTest, AHighDensityScaleShowsEachScreenPixelAsASquare) {
    ui::ResetWindowSystem();
    setenv("TAVELO_SCALE", "2", 1);
    Start();
    ASSERT_EQ(ui::ScreenPixelScale(), 2);
    auto form = Show(10, 20, 100, 80);
    SDL_Window* win = WindowOf(*form);
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(Geometry(win), "20,40 200x160");
    EXPECT_EQ(NativePixel(*form, 0, 0), ui::ScreenPixel(10, 20));
    EXPECT_EQ(NativePixel(*form, 41, 61), ui::ScreenPixel(30, 50));
    PushButton(*form, SDL_MOUSEBUTTONDOWN, 51, 50);
    PushButton(*form, SDL_MOUSEBUTTONUP, 51, 50);
    ui::DoEvents();
    ui::POINT p{};
    ui::GetCursorPos(&p);
    EXPECT_EQ(p.x, 10 + 25);
    EXPECT_EQ(p.y, 20 + 25);
    // Forms still measure the screen in 96-dpi pixels and twips.
    EXPECT_EQ(ui::ScreenWidthTwips(), ui::ScreenWidthPixels() * kTwips);
}

TEST(SdlBackendChoice, AutoIsHeadlessWithoutADisplay) {
    EXPECT_TRUE(ui::HasInteractiveBackend());
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_FALSE(ui::DisplayAvailable());
    EXPECT_STREQ(ui::CreateBackend("auto")->Name(), "headless");
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    EXPECT_FALSE(ui::DisplayAvailable());
    EXPECT_STREQ(ui::CreateBackend("auto", 320, 200)->Name(), "headless");
    EXPECT_EQ(ui::CreateBackend("auto", 320, 200)->ScreenWidth(), 320);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    try {
        EXPECT_STREQ(ui::CreateBackend("sdl")->Name(), "sdl");
    } catch (const RuntimeError& e) {
        GTEST_SKIP() << "the offscreen driver is not available: " << e.what();
    }
}
#endif
