// Typing from the system into a text entry: committed texts and compositions of any bytes
// (malformed UTF-8 included), composition cursors and selections out of range, and editing
// keys, in any order. The cursor must stay on a character boundary inside the text, the text
// within its limit, and drawing the entry must stay inside its strings.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/textentry/text_entry.h"
#include "kit/textentry/text_entry_set.h"

namespace {

bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const int limit = data[0] % 12;
    const bool cancellable = (data[1] & 1) != 0;
    kit::TextEntrySet set;
    const int handle = set.Create(limit, cancellable, "");
    set.SetActive(handle);
    size_t at = 2;
    while (at < size) {
        const uint8_t op = data[at++];
        const size_t length = std::min<size_t>(op >> 3, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), length);
        kit::TextInputEvent event;
        switch (op & 3) {
            case 0:
                event.kind = kit::TextInputEvent::Kind::kTyped;
                event.text = bytes;
                at += length;
                break;
            case 1:
                event.kind = kit::TextInputEvent::Kind::kEditing;
                event.text = bytes;
                event.composition_cursor = int(op & 4 ? -3 : 1) * int(length);
                event.composition_selection = int(length) * 2 - 5;
                at += length;
                break;
            default:
                event.kind = kit::TextInputEvent::Kind::kKey;
                event.key = static_cast<kit::TextInputEvent::Key>((op >> 2) % 9);
                break;
        }
        set.Feed({event});
        const kit::TextEntry* entry = set.Find(handle);
        const std::string& text = entry->Text();
        if (entry->Cursor() > text.size()) __builtin_trap();
        if (entry->Cursor() < text.size() && IsContinuation(text[entry->Cursor()])) {
            __builtin_trap();
        }
        if (kit::WellFormedUtf8(text) != text) __builtin_trap();
        if (kit::CountCharacters(text) > size_t(limit)) __builtin_trap();
    }
    return 0;
}
