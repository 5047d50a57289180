#pragma once
// A hidden picture holder: keeps a picture object and its rendering at the top-left corner,
// at the picture's natural size, over a background colour, on a memory surface of its own.
// Its device context can be copied from at any moment, before any window exists and while
// none is shown. The rendering follows every change of picture or background; the surface
// is at least 1 x 1 pixel, so the context is never null once the holder exists.
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Picture.h"

#include <memory>

namespace tavelo::platform::gdi {

class PictureHolder {
  public:
    PictureHolder();
    ~PictureHolder();
    PictureHolder(const PictureHolder&) = delete;
    PictureHolder& operator=(const PictureHolder&) = delete;

    // The picture held (nullptr: none).
    const std::shared_ptr<StdPicture>& Picture() const noexcept { return picture_; }
    void setPicture(std::shared_ptr<StdPicture> picture);
    // The background, an RGB value or a system colour (resolved when rendering).
    COLORREF BackColor() const noexcept { return backColor_; }
    void setBackColor(COLORREF color);

    HDC hDC() const noexcept { return dc_; }
    int SurfaceWidth() const noexcept { return width_; }
    int SurfaceHeight() const noexcept { return height_; }

  private:
    void Render();

    std::shared_ptr<StdPicture> picture_;
    COLORREF backColor_ = 0x8000000Fu;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ previous_;
    int width_ = 0, height_ = 0;
};

} // namespace tavelo::platform::gdi
