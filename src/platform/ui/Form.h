#pragma once
// Forms: top-level windows, borderless (BorderStyle 0) or framed (1, a fixed single frame with a
// caption bar), placed and sized in twips on the screen (15 per pixel), drawing retained (what
// is drawn through hDC stays until Cls or drawn over). Load creates the window and raises
// OnLoad; Show makes it visible and active, and a modal Show runs a nested message loop that
// returns when the form unloads or hides, with the other forms taking no input meanwhile.
// Unload raises OnUnload (Cancel keeps the form), destroys the window and its controls' windows
// and ends a modal loop; the form object and its controls remain and load again on the next
// Show. A form with no control that takes the focus takes it itself (its key notifications
// then run); KeyPreview gives the form the keys before the focused control.
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

inline constexpr int vbModeless = 0;
inline constexpr int vbModal = 1;

class Form : public Control {
  public:
    Form();
    ~Form() override;

    void Load();
    // Unload (Cancel in OnUnload keeps it loaded). Safe to call from the form's own handlers,
    // from a modal loop nested in them and more than once.
    void Unload();
    bool IsLoaded() const noexcept { return IsCreated(); }
    // Loads if needed, shows and activates. vbModal waits until the form unloads or hides; a
    // form already shown cannot be shown modally (raises 5, as does a modal Show nested in the
    // same form's own modal loop).
    void Show(int modal = vbModeless);
    void Hide();
    bool IsModal() const noexcept { return modalDepth_ > 0; }

    // 0 none, 1 fixed single (frame and caption bar).
    int BorderStyle() const noexcept { return borderStyle_; }
    void setBorderStyle(int style);
    const std::string& Caption() const noexcept { return caption_; }
    void setCaption(std::string caption);
    bool KeyPreview() const noexcept { return keyPreview_; }
    void setKeyPreview(bool v) noexcept { keyPreview_ = v; }

    // The default button takes Enter unless the focused control is a button itself; the
    // cancel button takes Escape wherever the focus is. Either reaches the button through
    // RaiseDefaultKey, and neither key then reaches the focused control. A button that is
    // hidden, disabled or gone takes nothing.
    void setDefaultButton(std::weak_ptr<Control> button) { defaultButton_ = std::move(button); }
    void setCancelButton(std::weak_ptr<Control> button) { cancelButton_ = std::move(button); }
    // The button that takes `key` (VK_RETURN or VK_ESCAPE) while `focused` has the focus,
    // or nullptr when the key goes to the focused control as usual.
    std::shared_ptr<Control> ButtonForKey(const Window* focused, int key) const;

    // The scale of the client area (twips by default, or pixels), for the positions of the
    // form's controls and the coordinates of its mouse notifications.
    ScaleMode ScaleUnits() const noexcept { return ContainerScale(); }
    void setScaleMode(ScaleMode mode);
    double ScaleWidth() const noexcept;
    double ScaleHeight() const noexcept;

    // Clears the retained drawing to the background colour.
    void Cls();

    // Notifications.
    std::function<void()> OnLoad;
    std::function<void(int& Cancel)> OnUnload;
    std::function<void()> OnActivate;
    std::function<void()> OnDeactivate;
    std::function<void()> OnResize;

    virtual void RaiseLoad();
    virtual void RaiseUnload(int& Cancel);
    virtual void RaiseActivate();
    virtual void RaiseDeactivate();
    virtual void RaiseResize();

    RECT ClientRect() const noexcept override;
    // The caption bar in window pixels; empty without a frame.
    RECT CaptionBarRect() const noexcept;
    bool CanTakeFocus() const noexcept override;
    void Paint(HDC dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

    // The control last focused on this form (restored when the form is activated again).
    HWND LastFocus() const noexcept { return lastFocus_; }

  protected:
    float PixelsToEventUnitsX(int x) const noexcept override;
    float PixelsToEventUnitsY(int y) const noexcept override;
    void OnBackColorChanged() override { Cls(); }

  private:
    friend class WindowSystem;
    int borderStyle_ = 1;
    std::string caption_;
    bool keyPreview_ = false;
    bool unloading_ = false;
    int modalDepth_ = 0;
    HWND lastFocus_;
    std::weak_ptr<Control> defaultButton_, cancelButton_;
};

} // namespace tavelo::platform::ui
