#pragma once
// A check box: Value 0 unchecked, 1 checked, 2 grayed; a click, Space or the access key checks
// an unchecked or grayed box and clears a checked one. OnClick is raised whenever Value changes,
// from the user or from code, before the change call returns; setting the same value raises
// nothing. Values outside 0..2 raise 380.
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class CheckBox : public Control {
  public:
    CheckBox();

    int Value() const noexcept { return value_; }
    void setValue(int v);
    const std::string& Caption() const noexcept { return caption_; }
    void setCaption(std::string caption);

    char AccessKey() const noexcept override;
    void RaiseAccessKey() override;
    bool CanTakeFocus() const noexcept override { return true; }
    void CopyPropertiesFrom(const Control& other) override;
    void Paint(HDC dc) override;

  protected:
    void DefaultKeyUp(int KeyCode, int Shift) override;
    void ReleasedInside(int Button) override;
    bool WantsDoubleClicks() const noexcept override { return false; }

  private:
    void Toggle();
    int value_ = 0;
    std::string caption_;
};

} // namespace tavelo::platform::ui
