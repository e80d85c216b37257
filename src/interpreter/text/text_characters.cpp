/*
 * Measures UTF-8 characters in text that may hold control tokens, a whole token counting as one
 * character.
 */
#include "interpreter/text/text_characters.h"

#include "core/text/control_token.h"

// Returns 0 for continuation bytes, the overlong leads 0xC0 and 0xC1, and leads above 0xF4.
size_t Utf8SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

namespace {

size_t CharacterSpan(std::string_view text, size_t at) {
    if (text[at] == control_token::kLead) return control_token::TokenSpan(text, at);
    const size_t length = Utf8SequenceLength(static_cast<unsigned char>(text[at]));
    if (length == 0) return 0;
    // A sequence cut off by the end of the text spans only the bytes that are left.
    return length > text.size() - at ? text.size() - at : length;
}

}  // namespace

size_t FirstCharacterLength(std::string_view text) {
    return text.empty() ? 0 : CharacterSpan(text, 0);
}

size_t LastCharacterStart(std::string_view text) {
    size_t at = 0;
    while (at < text.size()) {
        size_t span = CharacterSpan(text, at);
        // A byte that cannot start a character is stepped over alone, so the loop always advances.
        if (span == 0) span = 1;
        if (at + span >= text.size()) return at;
        at += span;
    }
    return 0;
}
