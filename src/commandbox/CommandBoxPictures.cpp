// The three pictures of a CommandBox: rendered once from the picture holder whenever the
// picture or a colour that affects it changes, so painting only copies one of them.
#include "commandbox/CommandBox.h"

#include "frame/modControls.h"
#include "platform/automation/Runtime.h"

namespace tavelo::commandbox {

namespace automation = platform::automation;

void CommandBox::PreparePictures() {
    const auto& picture = m_Picture.Picture();
    if (!picture || picture->Handle() == 0) {
        m_State = StateNoPicture;
        return;
    }
    const std::int32_t width = automation::CLng(UserControl.HimetricToPixels(picture->Width()));
    const std::int32_t height = automation::CLng(UserControl.HimetricToPixels(picture->Height()));
    const std::int32_t bk = frame::modControls::TranslateOleColor(UserControl.BackColor());
    const std::int32_t mask =
        m_UseMaskColor ? frame::modControls::TranslateOleColor(m_MaskColor) : -1;

    for (auto& surface : m_Pictures) {
        surface = std::make_unique<gfx::clsGFX_2D>();
        surface->Create(width, height, 24);
        surface->BitBlt_LoadPicture(m_Picture.hDC(), 0, 0, -1, -1, gfx::clsGFX_2D::SRCCOPY);
        if (m_UseMaskColor) surface->Color_Replace(mask, bk);
    }
    m_Pictures[1]->Color_Gray(bk, true);
    m_Pictures[2]->Color_Gray(bk, true);
    m_Pictures[2]->Color_FadeTo(bk, bk, 1.0);
    m_State = UserControl.Enabled() ? StateNormal : StateDisabled;
}

} // namespace tavelo::commandbox
