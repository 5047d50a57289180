#pragma once
// A frame: a container with an etched border and a caption in its top edge; its children are
// placed in its client area in the scale units of the frame's own container.
#include "platform/ui/Control.h"

namespace tavelo::platform::ui {

class Frame : public Control {
  public:
    Frame();

    const std::string& Caption() const noexcept { return caption_; }
    void setCaption(std::string caption);
    int BorderStyle() const noexcept { return borderStyle_; } // 0 none, 1 etched
    void setBorderStyle(int s);

    char AccessKey() const noexcept override;
    void RaiseAccessKey() override;
    void CopyPropertiesFrom(const Control& other) override;
    void Paint(HDC dc) override;
    double UnitsPerPixel() const noexcept override;

  private:
    std::string caption_;
    int borderStyle_ = 1;
};

} // namespace tavelo::platform::ui
