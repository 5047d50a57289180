#pragma once
// The common ground of forms and constituent controls: a window with the properties a form
// designer shows (Left, Top, Width, Height in the container's scale units, Visible, Enabled,
// TabStop, TabIndex, Tag, Index, font and colours) and the notifications an owner hears (click,
// keys, mouse, focus, Validate). Owners set the On* callbacks; derived classes (the host object
// of a control, a form class) may override the Raise* methods instead. Raising keeps the control
// alive until the callback returns, so a callback may unload the control or its form.
//
// Keys arrive as KeyDown (KeyCode by reference) -> KeyPress (KeyAscii by reference) -> KeyUp:
// setting KeyCode to 0 keeps the control's own handling of that key (a text box's arrows and
// Delete) from running, setting KeyAscii to 0 keeps the character out. Mouse coordinates are in
// the container's scale units relative to the control (a container with a scale of its own,
// such as a form or picture box, reports in its own units). Buttons: 1 left, 2 right, 4 middle;
// shift: 1 Shift, 2 Ctrl, 4 Alt. The wheel raises MouseWheel (Delta: WHEEL_DELTA per notch,
// positive away from the user) on the control under the mouse; a control that has no use for
// it (DefaultMouseWheel) passes it on to its container, which raises it in turn.
#include "platform/automation/OleColor.h"
#include "platform/gdi/Font.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tavelo::platform::ui {

using automation::OLE_COLOR;

class Form;

class Control : public Window {
  public:
    explicit Control(std::string className);
    ~Control() override;

    // ---- Position and size (the container's scale units; forms: twips on the screen) ------
    double Left() const noexcept { return left_; }
    double Top() const noexcept { return top_; }
    double Width() const noexcept { return width_; }
    double Height() const noexcept { return height_; }
    void setLeft(double v) { Move(v, top_, width_, height_); }
    void setTop(double v) { Move(left_, v, width_, height_); }
    void setWidth(double v) { Move(left_, top_, v, height_); }
    void setHeight(double v) { Move(left_, top_, width_, v); }
    // Any of top, width, height left out keeps its value. Negative sizes raise 380.
    void Move(double left, std::optional<double> top = {}, std::optional<double> width = {},
              std::optional<double> height = {});
    // Re-derives the pixel rectangle from the position in scale units.
    void UpdatePixelRect();
    // Re-derives the position in scale units from the pixel rectangle (the container's scale
    // changed, the control stays where it is).
    void RescaleFromPixels();

    // ---- State ----------------------------------------------------------------------------
    bool Visible() const noexcept { return IsVisibleFlag(); }
    void setVisible(bool v);
    bool Enabled() const noexcept { return IsEnabledFlag(); }
    void setEnabled(bool v);
    bool TabStop() const noexcept { return tabStop_; }
    void setTabStop(bool v) noexcept { tabStop_ = v; }
    // Position in the tab order among the container's children. Setting it moves the control
    // there and renumbers the siblings 0, 1, 2 ... (values past the end go last).
    int TabIndex() const noexcept { return tabIndex_; }
    void setTabIndex(int index);
    const std::string& Tag() const noexcept { return tag_; }
    void setTag(std::string tag) { tag_ = std::move(tag); }
    // The element's index in its control array, -1 for a control outside any array.
    int Index() const noexcept { return index_; }
    void setIndex(int index) noexcept { index_ = index; }
    // When true (the default), focus moving to this control validates the control leaving it.
    bool CausesValidation() const noexcept { return causesValidation_; }
    void setCausesValidation(bool v) noexcept { causesValidation_ = v; }

    // ---- Font and colours (controls that show text or a background) -----------------------
    const gdi::StdFont& Font() const noexcept { return font_; }
    gdi::StdFont& Font() noexcept { return font_; } // changes through it repaint the control
    void setFont(const gdi::StdFont& font);
    OLE_COLOR ForeColor() const noexcept { return foreColor_; }
    void setForeColor(OLE_COLOR c);
    OLE_COLOR BackColor() const noexcept { return backColor_; }
    void setBackColor(OLE_COLOR c);

    // Repaints the control now and puts it on the screen.
    void Refresh();

    // ---- Focus ----------------------------------------------------------------------------
    // Whether this kind of control takes the keyboard focus at all (text boxes, buttons, check
    // boxes, picture boxes, forms without such controls, the host objects of controls).
    virtual bool CanTakeFocus() const noexcept { return false; }
    // Whether it can take it now: created, shown, enabled.
    bool CanFocusNow() const noexcept;
    bool HasFocus() const noexcept;
    // The form's SetFocus method: validates the control losing the focus (when this control
    // causes validation), then moves the focus here. Raises 5 when this control cannot take
    // the focus now. Returns false when Validate cancelled.
    bool SetFocus();

    // ---- Access keys ----------------------------------------------------------------------
    // The control's access key (the letter after "&" in its caption, upper case), 0 for none.
    virtual char AccessKey() const noexcept { return 0; }
    // Whether `key` (upper case) is one of the control's access keys.
    virtual bool MatchesAccessKey(char key) const noexcept {
        const char k = AccessKey();
        return k != 0 && k == key;
    }
    // Runs what the access key does: buttons click, check boxes toggle, labels pass the focus to
    // the next control in the tab order.
    virtual void RaiseAccessKey() {}
    // Takes the focus for the access key (validating the control that has it); false when
    // Validate refused or the control went meanwhile.
    bool FocusForAccessKey();
    // Whether the control takes typed characters itself (then plain letters never act as
    // access keys while it has the focus).
    virtual bool WantsCharacters() const noexcept { return false; }
    // Whether the control behaves as a push button: it answers Enter itself while focused,
    // so the form's default button does not take that key from it.
    virtual bool ActsAsButton() const noexcept { return false; }
    // Enter (13) or Escape (27) reached the control as the form's default or cancel button;
    // by default it acts as its access key would.
    virtual void RaiseDefaultKey(int key) {
        (void)key;
        RaiseAccessKey();
    }

    // ---- Notifications --------------------------------------------------------------------
    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void()> OnGotFocus;
    std::function<void()> OnLostFocus;
    std::function<void(bool& Cancel)> OnValidate;
    std::function<void(int& KeyCode, int Shift)> OnKeyDown;
    std::function<void(int& KeyAscii)> OnKeyPress;
    std::function<void(int& KeyCode, int Shift)> OnKeyUp;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseDown;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseMove;
    std::function<void(int Button, int Shift, float X, float Y)> OnMouseUp;
    std::function<void(int Delta, int Shift, float X, float Y)> OnMouseWheel;

    virtual void RaiseClick();
    virtual void RaiseDblClick();
    virtual void RaiseGotFocus();
    virtual void RaiseLostFocus();
    virtual void RaiseValidate(bool& Cancel);
    virtual void RaiseKeyDown(int& KeyCode, int Shift);
    virtual void RaiseKeyPress(int& KeyAscii);
    virtual void RaiseKeyUp(int& KeyCode, int Shift);
    virtual void RaiseMouseDown(int Button, int Shift, float X, float Y);
    virtual void RaiseMouseMove(int Button, int Shift, float X, float Y);
    virtual void RaiseMouseUp(int Button, int Shift, float X, float Y);
    virtual void RaiseMouseWheel(int Delta, int Shift, float X, float Y);
    // The focus entered this control or one of its descendants from outside (EnterFocus), or
    // left them all (ExitFocus). Called before GotFocus / after LostFocus of the window that
    // gains or loses the focus.
    virtual void RaiseEnterFocus() {}
    virtual void RaiseExitFocus() {}

    // ---- Control arrays -------------------------------------------------------------------
    // Copies the designer properties (not position in the tree, handle, Index or TabIndex) and
    // the callbacks of another control of the same kind; a loaded array element starts so.
    virtual void CopyPropertiesFrom(const Control& other);

    // The form this control lies on (nullptr when not placed on one).
    Form* ParentForm() noexcept;

    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  protected:
    // Calls f(args...) with the control kept alive; returns false when the control was
    // destroyed meanwhile (the caller must then touch nothing of it).
    template <class F, class... Args> bool Fire(const F& f, Args&&... args) {
        if (!f) return true;
        auto keep = weak_from_this().lock();
        const unsigned life = lifetime_;
        auto call = f; // the callback may be replaced or the control unloaded while it runs
        call(std::forward<Args>(args)...);
        return lifetime_ == life;
    }

    // The control's own handling after its notification, for keys not swallowed (KeyCode or
    // KeyAscii left non-zero): text editing, button presses.
    virtual void DefaultKeyDown(int KeyCode, int Shift);
    virtual void DefaultKeyPress(int KeyAscii);
    virtual void DefaultKeyUp(int KeyCode, int Shift);
    // Mouse handling after the notification (x, y in client pixels).
    virtual void DefaultMouseDown(int Button, int Shift, int x, int y);
    virtual void DefaultMouseMove(int Button, int Shift, int x, int y);
    virtual void DefaultMouseUp(int Button, int Shift, int x, int y);
    // The control's own use of the wheel (a list scrolls); false passes it on to the container.
    virtual bool DefaultMouseWheel(int Delta, int Shift, int x, int y);
    // A button pressed and released over the control: raises Click (buttons and check boxes
    // only for the left button, and check boxes toggle instead).
    virtual void ReleasedInside(int Button);
    // Whether a second quick press raises DblClick (else it is an ordinary press).
    virtual bool WantsDoubleClicks() const noexcept { return true; }
    virtual void OnBackColorChanged() { Invalidate(); }
    std::uint32_t BackgroundPixel() const noexcept override;

    // Converts client pixels to the notification units (this control's own scale for a
    // container with a scale of its own, else its container's).
    virtual float PixelsToEventUnitsX(int x) const noexcept;
    virtual float PixelsToEventUnitsY(int y) const noexcept;
    // The container's units per pixel (twips containers: 15).
    double ContainerUnitsPerPixel() const noexcept;

    void FontChanged();
    virtual void OnFontChanged() { Invalidate(); }

  private:
    double left_ = 0, top_ = 0, width_ = 0, height_ = 0;
    bool tabStop_ = true;
    int tabIndex_ = 0;
    std::string tag_;
    int index_ = -1;
    bool causesValidation_ = true;
    gdi::StdFont font_;
    int fontToken_ = 0;
    OLE_COLOR foreColor_ = 0x80000012u; // button text
    OLE_COLOR backColor_ = 0x8000000Fu; // button face
    int pressedButtons_ = 0;            // buttons pressed over this control
    int refusedButtons_ = 0;            // presses swallowed because Validate kept the focus
    bool doubleClicked_ = false;        // the press in progress was a double click
    friend class WindowSystem;
    friend class Window;
};

} // namespace tavelo::platform::ui
