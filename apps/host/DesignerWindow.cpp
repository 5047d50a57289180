/*
 * Puts a Designer's model on screen: a window with a toolbox, the live design form, a transparent
 * sheet over it, a status line and, when a type library is given, a property browser. The sheet
 * catches keys and mouse input so that the form's own controls do not react to them. Key commands
 * that edit the form go through Act, which turns exceptions into status text and then calls
 * Changed to refit the window, redraw and inform the browser and listeners. Running the form works
 * on a separate copy parsed from its text, with designer input blocked by running_ meanwhile.
 * Closing passes through the window's OnUnload, which may ask about unsaved changes and refuse.
 */
#include "host/DesignerWindow.h"

#include "host/DesignerGeometry.h"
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

namespace tavelo::host {

namespace com = platform::com;
namespace control = platform::control;
namespace gdi = platform::gdi;
namespace persist = platform::persist;
namespace ui = platform::ui;
namespace fs = std::filesystem;
using gdi::POINT;
using gdi::RECT;
using namespace designer;

namespace {
// Function key codes are consecutive, so F12 lies eleven past F1.
constexpr int VK_F12 = ui::VK_F1 + 11;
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
    // GetSysColor gives red in the lowest byte, while a pixel wants blue there, so the outer bytes
    // trade places: 0x112233 becomes 0x332211.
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
        // The base class runs first and may set KeyCode to 0 through the reference; the designer
        // then leaves the key alone.
        ui::Control::RaiseKeyDown(KeyCode, Shift);
        if (KeyCode != 0) owner_->KeyDown(KeyCode, Shift);
    }

  protected:
    bool WantsDoubleClicks() const noexcept override { return false; }
    void DefaultMouseDown(int Button, int Shift, int x, int y) override {
        if (Button != ui::vbLeftButton) return;
        // Capture keeps moves and the release coming to the sheet when the pointer leaves it in
        // mid-drag; without it a drag could miss its end.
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
    // `tool` is an index into the window's tools_, or -1 for the pointer.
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
    // A tool drag starts on the button and ends over the form, so its points are given in screen
    // pixels, which both windows can convert from.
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
    // The error_code overload keeps exists from throwing. A file that is not there yet leaves the
    // form empty, and file_ still names where Save will write.
    std::error_code ec;
    if (fs::exists(file_, ec)) form_->LoadFile(file_);
    designer_ = std::make_unique<Designer>(*form_);

    window_ = std::make_shared<ui::Form>();
    window_->setBorderStyle(1);
    window_->setScaleMode(ui::ScaleMode::Pixels);
    holder_ = &window_->Add<FormHolder>();
    ui::Form& design = form_->Form();
    holder_->AdoptChild(design.shared_from_this());
    design.Move(FormMargin * Twips, FormMargin * Twips, design.Width(), design.Height());
    design.setVisible(true);
    design.OnResize = [this] { DrawGrid(); };
    overlay_ = &window_->Add<Overlay>(*this);
    statusLine_ = &control::PlaceLabel(*window_, "lblStatus", "", 0, 0, 0, 0);
    // Status texts carry paths and error messages, where an ampersand must show as itself and not
    // underline the next letter.
    statusLine_->setUseMnemonic(false);
    statusLine_->setWordWrap(false);
    BuildToolbox();
    if (options_.types) {
        browser_ = std::make_unique<PropertyBrowser>(*window_, *designer_, *options_.types);
        // An edit in the browser changes the form under the handles, perhaps its size, and
        // the unsaved mark.
        browser_->OnEdited = [this] {
            // Refresh is called here and not Changed, so the browser's own edit does not come back
            // to it as SelectionChanged.
            if (window_->IsLoaded()) FitWindow(false);
            Refresh();
        };
    }

    // Hooked up only now because Layout uses the toolbox, holder, sheet and status line without
    // checking that they exist.
    window_->OnResize = [this] { Layout(); };
    // A nonzero `cancel` keeps the window open. That happens during a run, on Cancel, and when the
    // answer is Yes but the save fails, so a failed write does not cost the user the edits.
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

// The handlers go first, since the Unload below would otherwise ask about saving, or be refused,
// in the middle of destruction. The design form is then taken out of the holder because form_ owns
// it, not this window.
DesignerWindow::~DesignerWindow() {
    window_->OnUnload = {};
    window_->OnResize = {};
    form_->Form().OnResize = {};
    window_->Unload();
    holder_->RemoveChild(form_->Form());
    for (const Tool& t : tools_)
        if (t.bitmap) gdi::DeleteObject(t.bitmap);
}

// The pointer button is added even without a type library; the class buttons need one.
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
        // The size before push_back is the position this tool is about to get, so the button's
        // number and its place in tools_ agree.
        tool.button = &window_->Add<ToolButton>(*this, static_cast<int>(tools_.size()));
        tools_.push_back(std::move(tool));
    }
}

void DesignerWindow::Layout() {
    const RECT c = window_->ClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    // Slot 0 is the pointer and tools_[i] takes slot i + 1. Slots are 30 pixels apart, so slot 2
    // starts at 3 + 60 = 63.
    auto placeTool = [](ui::Control* b, int slot) {
        b->Move(3, 3 + slot * (ToolSize + ToolGap), ToolSize, ToolSize);
    };
    placeTool(pointer_, 0);
    for (std::size_t i = 0; i < tools_.size(); ++i)
        placeTool(tools_[i].button, static_cast<int>(i) + 1);
    // The lower limits keep the widths and heights below from going negative in a very small
    // window. For a client width of 640, right is 400 and the holder is 366 wide.
    const int right = std::max(ToolboxWidth, w - BrowserWidth);
    const int bottom = std::max(0, h - StatusHeight);
    holder_->SetWindowPixels(ToolboxWidth, 0, right - ToolboxWidth, bottom);
    // The sheet must cover exactly the holder's rectangle, so that a point on one is the same
    // point on the other.
    overlay_->Move(ToolboxWidth, 0, right - ToolboxWidth, bottom);
    statusLine_->Move(4, bottom + 3, std::max(0, w - 8), StatusHeight - 4);
    if (browser_) {
        const RECT pane = BrowserArea();
        browser_->Move(pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top);
    }
    if (OnBrowserAreaChanged) {
        // Called through a copy, so a handler that reassigns OnBrowserAreaChanged does not destroy
        // the function it is running in.
        auto tell = OnBrowserAreaChanged;
        tell(BrowserArea());
    }
}

void DesignerWindow::FitWindow(bool centre) {
    // Room for the toolbox, the form with its margins and grip, the pane and the status line,
    // as far as the screen allows; a form grown by its grip grows the window with it.
    const RECT c = window_->ClientRect();
    // The frame is what the outer size has beyond the client area; it is added back because Move
    // takes outer sizes.
    const int frameWidth = window_->PixelWidth() - (c.right - c.left);
    const int frameHeight = window_->PixelHeight() - (c.bottom - c.top);
    const int toolsHeight = static_cast<int>(tools_.size() + 1) * (ToolSize + ToolGap) + 8;
    // The fixed parts come to 34 + 16 + 7 + 240 = 297 pixels, so a form 400 pixels wide asks for
    // 697 plus the frame.
    int width = ToolboxWidth + 2 * FormMargin + GripSize + PixelsOf(form_->WidthTwips()) +
                BrowserWidth + frameWidth;
    int height = std::max(toolsHeight, 2 * FormMargin + GripSize + PixelsOf(form_->HeightTwips())) +
                 StatusHeight + frameHeight;
    width = std::max(width, MinimumWidth);
    height = std::max(height, MinimumHeight);
    // After the first fit the window only grows, so a form made smaller does not pull the window
    // in.
    if (!centre) {
        width = std::max(width, window_->PixelWidth());
        height = std::max(height, window_->PixelHeight());
    }
    const int screenWidth = ui::ScreenWidthPixels(), screenHeight = ui::ScreenHeightPixels();
    // The screen caps the size, but not below the minimum: on a screen 600 pixels wide the window
    // is still 640.
    width = std::min(width, std::max(MinimumWidth, screenWidth));
    height = std::min(height, std::max(MinimumHeight, screenHeight));
    // Changed comes here after each command, so the usual case of an unchanged size leaves the
    // window where it is.
    if (!centre && width == window_->PixelWidth() && height == window_->PixelHeight()) return;
    // The window keeps its position unless its right or bottom edge would pass the screen's; then
    // it shifts back just far enough, and no further than 0.
    const int left =
        centre ? (screenWidth - width) / 2 : std::min(window_->X(), screenWidth - width);
    const int top =
        centre ? (screenHeight - height) / 2 : std::min(window_->Y(), screenHeight - height);
    // A top-level form is moved in twips, although the children inside it are placed in pixels.
    window_->Move(std::max(0, left) * Twips, std::max(0, top) * Twips, width * Twips,
                  height * Twips);
    Layout();
}

// Uses the same limits as Layout, so the pane starts where the holder ends; change both together.
// A client area of 1000 by 600 gives 760, 0, 1000, 580.
RECT DesignerWindow::BrowserArea() const noexcept {
    const RECT c = window_->ClientRect();
    const int w = c.right - c.left, h = c.bottom - c.top;
    return {std::max(ToolboxWidth, w - BrowserWidth), 0, w, std::max(0, h - StatusHeight)};
}

void DesignerWindow::Show() {
    window_->Show();
    SetStatus("F5 runs the form, Ctrl+S saves, Shift+F4 opens the property pages");
    DrawGrid();
    // The sheet needs the focus for the designer's keys to work, and it can take it only once the
    // window is shown.
    if (overlay_->CanFocusNow()) ui::SetFocus(overlay_->hWnd());
    Changed();
    ui::DoEvents();
}

void DesignerWindow::RunUntilClosed() {
    // A refused close leaves the window loaded, so the loop simply goes on.
    ui::RunModalLoop([this] { return !window_->IsLoaded(); });
}

// ---- keys ----

void DesignerWindow::KeyDown(int& key, int shift) {
    if (running_) {
        // Zeroing the key also stops it from being handled further while a copy runs.
        key = 0;
        return;
    }
    const bool ctrl = (shift & ui::vbCtrlMask) != 0;
    const bool withShift = (shift & ui::vbShiftMask) != 0;
    const bool alt = (shift & ui::vbAltMask) != 0;
    bool handled = true;
    // Alt is tested before Ctrl because AltGr arrives as Ctrl+Alt on Windows; typing with it must
    // not set off the Ctrl commands.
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
            // Both steps share one Act, so if Copy throws, nothing is deleted.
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
            // Each press backs out of one thing only: the drag, else the armed tool, else the
            // selection.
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
            // Arrows do nothing during a drag, which would otherwise have the selection shift
            // under it, but they still count as handled.
            if (drag_.kind == DragKind::None) Act([&] { designer_->Key(key, withShift); });
            break;
        default:
            handled = false;
        }
    }
    // A zero tells the caller the key is used up; other keys keep their code for whoever comes
    // next.
    if (handled) key = 0;
}

// ---- commands ----

void DesignerWindow::Act(const std::function<void()>& action) {
    // RuntimeError is caught first to show its number. Changed runs after a failure too, since the
    // action may have altered something before it threw.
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
    if (browser_) browser_->SelectionChanged();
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
    // Modified compares the form's whole text with the saved one, so undoing back to the saved
    // state takes the star away again.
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
        // Caught here, inside Act, so the message says the file was not saved and `saved` stays
        // false for the callers that depend on it.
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
    // Save writes to file_, so the new name has to be in place beforehand. On failure the old one
    // returns, and Refresh is needed because Save has already put the new name in the caption.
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
        // The script sits beside the form under the same stem: main.frm looks for main.lua.
        // Without such a file the form runs with no script.
        script.replace_extension(".lua");
        std::error_code ec;
        RunReport report;
        report.script = fs::is_regular_file(script, ec);
        // The designer takes no input while the copy runs; the idle hook a headless caller set
        // is its again afterwards (the session sets one of its own).
        struct Running {
            DesignerWindow& w;
            ui::IdleHook hook;
            // Clears the idle hook and keeps the previous one in a single call. Being a
            // destructor's work, the restoring also happens when opening the form or its script
            // throws.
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
            // The inner block ends the session before the result is published, so what is needed
            // from it is copied into the report first.
            FormSession session({options_.headless, false, options_.types});
            session.Open(copy);
            if (report.script) session.RunFormScript(script);
            // A headless run has nobody to close the form and ends once the script has run.
            if (!options_.headless) session.RunUntilClosed();
            report.ran = true;
            report.failures = session.Failures();
            report.checksPassed = session.ChecksPassed();
            report.events = session.EventLog();
        }
        // Reached only when nothing threw; after an exception lastRun_ still holds the previous
        // report and Act shows the error.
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
            // A control outside an array has no index and is looked up by name alone. Entries that
            // are not found are skipped.
            control::SitedControl* c =
                id.index ? form_->Find(id.name, *id.index) : form_->Find(id.name);
            if (c) selection.push_back(c->ObjectPtr());
        }
        if (selection.empty()) {
            SetStatus("Select a control first");
            return;
        }
        control::PropertyDialog dialog(std::move(selection));
        // Apply encloses the whole showing of the dialog, so what is changed while it is open
        // becomes one undo step.
        designer_->Apply([&] { dialog.Show(); });
    });
}

void DesignerWindow::Close() {
    // Only a request: OnUnload may refuse it, so the window can still be loaded afterwards.
    window_->Unload();
}

} // namespace tavelo::host
