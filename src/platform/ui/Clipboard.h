#pragma once
// The clipboard's text, as the "A" text calls see it: bytes in the system code page. The
// current backend keeps it (headless: in memory; an interactive backend: the desktop's
// clipboard, in UTF-8), so text copied in one window pastes in another program.
#include <string>
#include <string_view>

namespace tavelo::platform::ui {

void SetClipboardText(std::string_view text);
// "" when the clipboard holds no text. Characters the code page lacks read as "?".
std::string GetClipboardText();

} // namespace tavelo::platform::ui
