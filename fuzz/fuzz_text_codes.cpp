// Encoded text from files, saves, downloads and the clipboard is not trusted: a token whose
// length runs past the end, or whose parameters are out of range, must never make a reader
// step outside the text, and every walker must end.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/text/message_text.h"
#include "interpreter/text/text_characters.h"
#include "interpreter/variables/variable_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;  // long inputs only slow the search down
    const std::string text(reinterpret_cast<const char*>(data), size);

    // The first byte chooses the options, so that every mode sees every kind of text.
    const uint8_t mode = size > 0 ? data[0] : 0;
    VariableStore store(&NeutralVariableHost());  // nothing outside the store
    store.NumberSets[0].assign(16, 3);
    ExpandOptions options;
    options.value_codes_only = (mode & 1) != 0;
    options.leading_at_rule = (mode & 2) != 0;
    options.wrap = (mode & 4) != 0;
    options.prefix = "\\c[";
    options.suffix = "\\v[";

    const MessageCodes codes = ScanMessageCodes(text, options.value_codes_only);
    for (size_t pos : codes.positions) {
        if (pos >= text.size()) __builtin_trap();
    }
    const std::string expanded = ExpandMessageText(store, text, mode % 5 - 1, mode % 3, 0, options);
    const std::string converted = ConvertOldControlTokens(text);
    for (const std::string* t : {&text, &expanded, &converted}) {
        const std::string decoded = DecodeMessageText(*t);
        if (decoded.size() > t->size() * 6 + 6) __builtin_trap();
        DecodeMessageTextOneLine(*t);
        StripMessageText(*t);
        UnescapeBackslashTokens(*t);
        const std::string_view pattern = std::string_view(*t).substr(0, mode % 5);
        const int32_t found = FindInMessageText(*t, pattern, mode % 7);
        if (found >= 0 && static_cast<size_t>(found) + pattern.size() > t->size()) {
            __builtin_trap();
        }
        // The string command cuts texts character by character with these.
        if (FirstCharacterLength(*t) > t->size()) __builtin_trap();
        const size_t last = LastCharacterStart(*t);
        if (!t->empty() && last >= t->size()) __builtin_trap();
    }
    return 0;
}
