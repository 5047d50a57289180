#pragma once
// A picture box: retained drawing through hDC, a Picture drawn at the top-left corner over the
// background colour whenever the picture is set or the box is cleared (Cls), an optional sunken
// border (BorderStyle 1, the default), AutoSize (the box takes the picture's size), and a scale
// of its own for its children and mouse notifications (twips unless set to pixels). It takes
// the focus when clicked or tabbed to.
#include "platform/gdi/Picture.h"
#include "platform/ui/Control.h"

#include <memory>

namespace tavelo::platform::ui {

class PictureBox : public Control {
  public:
    PictureBox();

    // The picture shown at the top-left (nullptr: none). Setting it clears and redraws.
    const std::shared_ptr<gdi::StdPicture>& Picture() const noexcept { return picture_; }
    void setPicture(std::shared_ptr<gdi::StdPicture> picture);
    bool AutoSize() const noexcept { return autoSize_; }
    void setAutoSize(bool a);
    int BorderStyle() const noexcept { return borderStyle_; }
    void setBorderStyle(int s);
    ScaleMode ScaleUnits() const noexcept { return ContainerScale(); }
    void setScaleMode(ScaleMode mode);
    double ScaleWidth() const noexcept;
    double ScaleHeight() const noexcept;
    // Background, then the picture; drawing made through hDC since is gone.
    void Cls();

    bool CanTakeFocus() const noexcept override { return true; }
    void CopyPropertiesFrom(const Control& other) override;
    RECT ClientRect() const noexcept override;
    void Paint(HDC dc) override;

  protected:
    float PixelsToEventUnitsX(int x) const noexcept override;
    float PixelsToEventUnitsY(int y) const noexcept override;
    void OnBackColorChanged() override { Cls(); }

  private:
    void DrawBorder();
    std::shared_ptr<gdi::StdPicture> picture_;
    int borderStyle_ = 1;
    bool autoSize_ = false;
    bool painted_ = false; // cleared once before the first paint
};

} // namespace tavelo::platform::ui
