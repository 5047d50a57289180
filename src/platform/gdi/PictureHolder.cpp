/*
 * Keeps a picture drawn on a private 24-bit memory bitmap that other code can copy from. Each
 * setter stores its value and calls Render, which replaces the bitmap when the pixel size changes,
 * clears it to the background and draws the picture at the origin. The device context stays the
 * same throughout.
 */
#include "platform/gdi/PictureHolder.h"

#include <algorithm>

namespace tavelo::platform::gdi {

PictureHolder::PictureHolder() : dc_(CreateCompatibleDC(HDC{})) {
    Render();
}

PictureHolder::~PictureHolder() {
    if (previous_) SelectObject(dc_, previous_);
    if (bitmap_) DeleteObject(bitmap_);
    DeleteDC(dc_);
}

void PictureHolder::setPicture(std::shared_ptr<StdPicture> picture) {
    picture_ = std::move(picture);
    Render();
}

void PictureHolder::setBackColor(COLORREF color) {
    backColor_ = color;
    Render();
}

void PictureHolder::Render() {
    const int w = picture_ ? std::max(1, picture_->PixelWidth()) : 1;
    const int h = picture_ ? std::max(1, picture_->PixelHeight()) : 1;
    if (w != width_ || h != height_ || !bitmap_) {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = w;
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biBitCount = 24;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(HDC{}, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap) return; // the old surface stays
        HGDIOBJ replaced = SelectObject(dc_, bitmap);
        // Only the first object replaced is the context's own; the destructor selects it back
        // before deleting the bitmap.
        if (!previous_) previous_ = replaced;
        if (bitmap_) DeleteObject(bitmap_);
        bitmap_ = bitmap;
        width_ = w;
        height_ = h;
    }
    ClearDC(dc_, backColor_);
    if (picture_) picture_->Render(dc_, 0, 0, backColor_);
}

} // namespace tavelo::platform::gdi
