#pragma once
// The form designer's window: a toolbox strip down the left (the pointer and one button per
// registered control class, with the class's toolbox bitmap read out of its library file),
// the design form with its controls in design mode over a grid of dots, selection handles on
// the selected controls, a pane on the right kept free for a property browser, and a status
// line. The property browser fills the pane whenever the window has a type library to read
// the controls' members from. The designer takes every click and key meant for the form: a sheet lies over the
// form, and the form's controls never see input while it is designed.
//
// Mouse: a toolbox button, then a click (or a drag from the button) on the form places a
// control of that class at its default size where the button is released (let go beside the
// form, nothing is placed and the tool stays in hand); a click selects, Shift or Ctrl+click
// adds or drops, a drag on the empty form selects by a rubber band; a drag of a selected
// control moves the selection, a drag of a handle sizes it, a drag of the grip at the form's
// lower right corner sizes the form (each drag one step of the history).
// Keys: arrows move and Shift+arrows size by a grid cell; Delete; Ctrl+C, Ctrl+X, Ctrl+V;
// Ctrl+Z undoes, Ctrl+Y and Ctrl+Shift+Z redo; Ctrl+A selects all; Ctrl+S saves; Ctrl+Shift+S
// or F12 saves as; F5 runs a copy of the form; Shift+F4 opens the property dialog of the
// selection; Escape drops the tool, the drag or the selection; Alt+F4 closes.
#include "host/Designer.h"
#include "host/PropertyBrowser.h"

#include "platform/com/TypeInfo.h"
#include "platform/control/Container.h"
#include "platform/gdi/Gdi.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tavelo::host {

struct DesignerOptions {
    bool headless = true;                              // F5 runs the copy without waiting
    const platform::com::TypeLibrary* types = nullptr; // the toolbox's classes; enumerations
};

class DesignerWindow {
  public:
    // Opens `file`, or a new empty form when there is no such file yet (the file is made by
    // the first save). A file that cannot be read raises FormFileError, a control that cannot
    // be made RuntimeError; nothing is shown then.
    DesignerWindow(std::filesystem::path file, DesignerOptions options);
    ~DesignerWindow();
    DesignerWindow(const DesignerWindow&) = delete;
    DesignerWindow& operator=(const DesignerWindow&) = delete;

    // Shows the window (modeless) and gives the form the keyboard.
    void Show();
    // Runs the window system until the window is closed (real windows).
    void RunUntilClosed();

    platform::ui::Form& Window() noexcept { return *window_; }
    Designer& Model() noexcept { return *designer_; }
    platform::control::Container& DesignForm() noexcept { return *form_; }
    const std::filesystem::path& File() const noexcept { return file_; }
    // The property browser in the pane; nullptr without a type library.
    PropertyBrowser* Browser() noexcept { return browser_.get(); }

    // The pane kept free for a property browser, in the window's client pixels; it follows
    // the window's size.
    platform::gdi::RECT BrowserArea() const noexcept;
    // Told the pane's new rectangle whenever the window is laid out again (its size changed).
    std::function<void(const platform::gdi::RECT&)> OnBrowserAreaChanged;
    // Called after every change of the selection or of the form (edits, undo, redo, loads).
    std::function<void()> OnSelectionChanged;
    // Told every status line text as it is shown ("Saved ...", a refused edit).
    std::function<void(const std::string&)> OnStatus;
    // Redraws the selection handles and the title (after an edit made elsewhere).
    void Refresh();

    std::string Title() const;
    const std::string& Status() const noexcept { return status_; }

    // The classes the toolbox offers, in its order (after the pointer).
    std::vector<std::string> ToolboxClasses() const;
    // Screen pixels: the centre of a class's toolbox button; a point of the design form given
    // in twips of its client area.
    platform::gdi::POINT ToolButtonPoint(std::string_view progId) const;
    platform::gdi::POINT FormPoint(std::int32_t xTwips, std::int32_t yTwips) const;
    // Screen pixels: the lower right corner of the form's frame, where its sizing grip is.
    platform::gdi::POINT FormCornerPoint() const;

    // ---- the commands the keys run ----
    // Saves to the file; false (the reason in the status line) when it could not be written.
    bool Save();
    // Asks for a file name and saves there; false when cancelled or not written.
    bool SaveAs();
    // Runs a copy of the form in run mode with its script (the form file's name with the
    // extension .lua, when there is one): in a window of its own until that is closed, or
    // headless until the script has run. The designer's form stays as it was.
    void Run();
    // The property dialog of the selection; what it applies is one step of the history.
    void ShowPropertyDialog();
    // Asks to close; with unsaved changes the user may save, discard or stay.
    void Close();

    // What the last Run did.
    struct RunReport {
        bool ran = false;
        bool script = false; // a script ran beside the form
        int failures = 0;    // script errors and failed checks
        int checksPassed = 0;
        std::vector<std::string> events; // the copy's event log
    };
    const RunReport& LastRun() const noexcept { return lastRun_; }

  private:
    class Overlay;
    class ToolButton;
    class FormHolder;

    enum class DragKind { None, Place, Move, Size, Band, FormSize };
    // Handles: 0 top-left, 1 top, 2 top-right, 3 right, 4 bottom-right, 5 bottom,
    // 6 bottom-left, 7 left.
    struct Drag {
        DragKind kind = DragKind::None;
        int handle = -1;
        int tool = -1;                   // the class placed
        platform::gdi::POINT start, now; // overlay client pixels
        bool extend = false;             // a band with Shift or Ctrl
        bool moved = false;              // went past the click distance
    };

    void BuildToolbox();
    void Layout();
    // Sizes the window to show the whole form: centred on the screen, or only ever growing.
    void FitWindow(bool centre);
    void DrawGrid();
    void PaintOverlay(platform::gdi::HDC dc);
    void PaintTool(platform::gdi::HDC dc, int width, int height, int tool);
    void ArmTool(int tool);
    void PressTool(int tool, platform::gdi::POINT screen);
    void DragTool(platform::gdi::POINT screen);
    void ReleaseTool(platform::gdi::POINT screen);
    void MouseDown(int button, int shift, platform::gdi::POINT at);
    void MouseMove(platform::gdi::POINT at);
    void MouseUp(platform::gdi::POINT at);
    void KeyDown(int& keyCode, int shift);
    void Finish(const Drag& drag);
    // Runs an action of the user's; an error it raises goes to the status line and leaves the
    // form as the model restored it. Afterwards the window shows the model as it is.
    void Act(const std::function<void()>& action);
    void Changed();
    void SetStatus(std::string text);

    // Conversions between overlay client pixels, screen pixels and form twips.
    platform::gdi::POINT FormOrigin() const noexcept; // the form's client area, overlay pixels
    platform::gdi::POINT FormCorner() const noexcept; // the form's frame, lower right
    platform::gdi::POINT ToOverlay(platform::gdi::POINT screen) const noexcept;
    bool OverOverlay(platform::gdi::POINT screen) const noexcept;
    std::int32_t TwipsX(int overlayX) const noexcept;
    std::int32_t TwipsY(int overlayY) const noexcept;
    platform::gdi::RECT OverlayRect(const Designer::Rect& twips) const noexcept;
    int HandleAt(platform::gdi::POINT at) const noexcept;
    platform::gdi::RECT FormRect() const noexcept; // overlay pixels
    bool OnFormGrip(platform::gdi::POINT at) const noexcept;

    std::filesystem::path file_;
    DesignerOptions options_;
    std::unique_ptr<platform::control::Container> form_;
    std::unique_ptr<Designer> designer_;
    std::shared_ptr<platform::ui::Form> window_;
    platform::ui::Window* holder_ = nullptr;
    platform::ui::Control* overlay_ = nullptr; // the Overlay
    platform::ui::Label* statusLine_ = nullptr;
    std::unique_ptr<PropertyBrowser> browser_;

    struct Tool {
        std::string progId;
        platform::gdi::HBITMAP bitmap; // none when the class's could not be read
        platform::ui::Control* button = nullptr;
        // The class's default size (twips), known once one was placed; until then a drag
        // shows a marker of two by four grid cells.
        std::int32_t width = 4 * Designer::Grid, height = 2 * Designer::Grid;
    };
    std::vector<Tool> tools_;
    platform::ui::Control* pointer_ = nullptr;
    int armed_ = -1; // the tool a click on the form places; -1 the pointer
    Drag drag_;
    std::string status_;
    bool running_ = false;
    RunReport lastRun_;
};

} // namespace tavelo::host
