#include "core/text/text_encoding.h"
#include "kit/backend/backend.h"

bool SetClipboardText(std::string_view text) {
    if (text.empty()) {
        return false;
    }
    // The clipboard holds Unicode text: what is not valid UTF-8 arrives as U+FFFD.
    return kit::CurrentBackend().SetClipboardText(WideToUtf8(Utf8ToWide(text)));
}

std::u16string GetClipboardText() {
    return Utf8ToWide(kit::CurrentBackend().GetClipboardText());
}
