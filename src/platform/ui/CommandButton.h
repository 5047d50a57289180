#pragma once
// A push button: a caption in any font (a symbol font such as Marlett draws its glyphs, "u" the
// down-pointing triangle), the raised 3-D look, drawn pressed while the left button or Space
// holds it, and OnClick for a left press and release over it, Space going up, Enter, its
// access key, or Value set True from code. While it has the focus its style carries
// BS_DEFPUSHBUTTON (bit 1), set before OnGotFocus runs; the thick default border is drawn only
// while that bit is set, so an owner may clear it through SetWindowLongA(GWL_STYLE).
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class CommandButton : public Control {
  public:
    CommandButton();

    const std::string& Caption() const noexcept { return caption_; }
    void setCaption(std::string caption);
    void setValue(bool v); // True clicks the button
    bool Pressed() const noexcept { return pressed_; }

    char AccessKey() const noexcept override;
    void RaiseAccessKey() override;
    bool CanTakeFocus() const noexcept override { return true; }
    bool ActsAsButton() const noexcept override { return true; }
    void CopyPropertiesFrom(const Control& other) override;
    void Paint(HDC dc) override;
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

  protected:
    void DefaultKeyDown(int KeyCode, int Shift) override;
    void DefaultKeyUp(int KeyCode, int Shift) override;
    void DefaultMouseDown(int Button, int Shift, int x, int y) override;
    void DefaultMouseMove(int Button, int Shift, int x, int y) override;
    void DefaultMouseUp(int Button, int Shift, int x, int y) override;
    void ReleasedInside(int Button) override;
    bool WantsDoubleClicks() const noexcept override { return false; }

  private:
    void SetPressed(bool p);
    std::string caption_;
    bool pressed_ = false;
    bool mouseHeld_ = false;
    bool spaceHeld_ = false;
};

} // namespace tavelo::platform::ui
