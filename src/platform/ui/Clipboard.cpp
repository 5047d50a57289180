/*
 * Converts clipboard text between the system code page callers use and the UTF-8 the current
 * backend exchanges.
 */
#include "platform/ui/Clipboard.h"

#include "platform/gdi/CodePage.h"
#include "platform/ui/WindowSystem.h"

namespace tavelo::platform::ui {

void SetClipboardText(std::string_view text) {
    CurrentBackend().SetClipboardText(gdi::SystemCodePageToUtf8(text));
}

std::string GetClipboardText() {
    return gdi::Utf8ToSystemCodePage(CurrentBackend().ClipboardText());
}

} // namespace tavelo::platform::ui
