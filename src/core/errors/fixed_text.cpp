#include "core/errors/fixed_text.h"

#include <algorithm>
#include <cstring>

void FixedText::Append(std::string_view text) {
    if (full_) return;
    size_t count = std::min(text.size(), buffer_.size() - size_);
    if (count < text.size()) {
        full_ = true;
        // A cut inside a character goes back to where that character starts.
        while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    }
    std::memcpy(buffer_.data() + size_, text.data(), count);
    size_ += count;
}

void FixedText::AppendNumber(int64_t value) {
    char digits[24];
    size_t at = sizeof digits;
    // Negated digit by digit, so that the lowest value needs no larger type.
    const bool negative = value < 0;
    do {
        const int64_t digit = value % 10;
        digits[--at] = char('0' + (negative ? -digit : digit));
        value /= 10;
    } while (value != 0);
    if (negative) digits[--at] = '-';
    Append(std::string_view(digits + at, sizeof digits - at));
}

void FixedText::AppendFormatted(std::string_view format, int64_t value) {
    const size_t place = format.find("%d");
    if (place == std::string_view::npos) {
        Append(format);
        return;
    }
    Append(format.substr(0, place));
    AppendNumber(value);
    Append(format.substr(place + 2));
}
