#include "core/datafile/message_format.h"

#include <cctype>

namespace {

// The parts of one place: flags, width, precision and the letter that ends it.
struct Place {
    bool left = false;   // '-'
    bool plus = false;   // '+'
    bool space = false;  // ' '
    bool zero = false;   // '0'
    size_t width = 0;
    bool has_precision = false;
    size_t precision = 0;
    char letter = 0;
    size_t end = 0;  // the index of the letter in the format
};

size_t ReadNumber(std::string_view format, size_t& i) {
    size_t value = 0;
    while (i < format.size() && std::isdigit(static_cast<unsigned char>(format[i]))) {
        value = value * 10 + static_cast<size_t>(format[i] - '0');
        ++i;
    }
    return value;
}

// Reads the place that starts at format[start] ('%'); false when no letter the formatter knows
// ends it, and then the '%' stands as it is.
bool ReadPlace(std::string_view format, size_t start, Place& place) {
    size_t i = start + 1;
    for (; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '-')
            place.left = true;
        else if (c == '+')
            place.plus = true;
        else if (c == ' ')
            place.space = true;
        else if (c == '0')
            place.zero = true;
        else
            break;
    }
    place.width = ReadNumber(format, i);
    if (i < format.size() && format[i] == '.') {
        ++i;
        place.has_precision = true;
        place.precision = ReadNumber(format, i);
    }
    // Length prefixes change nothing here: every argument is already text. "I64" is the 64-bit
    // prefix some of the dictionary's formats carry.
    if (format.substr(i, 3) == "I64") i += 3;
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h')) ++i;
    if (i >= format.size()) return false;
    const char letter = format[i];
    if (letter != 's' && letter != 'd' && letter != 'i') return false;
    place.letter = letter;
    place.end = i;
    return true;
}

bool IsInteger(std::string_view text) {
    const size_t digits = !text.empty() && text[0] == '-' ? 1 : 0;
    if (digits >= text.size()) return false;
    for (size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return false;
    return true;
}

// A number place: sign, then at least `precision` digits, as printf writes an int.
std::string NumberText(const Place& place, std::string_view value) {
    const bool negative = value[0] == '-';
    std::string digits(negative ? value.substr(1) : value);
    if (place.has_precision && digits.size() < place.precision)
        digits.insert(0, place.precision - digits.size(), '0');
    std::string sign = negative ? "-" : place.plus ? "+" : place.space ? " " : "";
    // A zero flag pads between the sign and the digits, unless a precision or '-' is given.
    if (place.zero && !place.left && !place.has_precision &&
        sign.size() + digits.size() < place.width)
        digits.insert(0, place.width - sign.size() - digits.size(), '0');
    return sign + digits;
}

std::string FillPlace(const Place& place, std::string value) {
    if (place.letter == 's') {
        if (place.has_precision && value.size() > place.precision) value.resize(place.precision);
    } else if (IsInteger(value)) {
        value = NumberText(place, value);
    }
    if (value.size() < place.width) {
        if (place.left)
            value.append(place.width - value.size(), ' ');
        else
            value.insert(0, place.width - value.size(), ' ');
    }
    return value;
}

}  // namespace

std::string FormatMessageText(std::string_view format, std::initializer_list<MessageArg> args) {
    std::string out;
    out.reserve(format.size() + 32);
    auto next = args.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        Place place;
        if (!ReadPlace(format, i, place)) {
            out += format[i];
            continue;
        }
        out += FillPlace(place, next != args.end() ? (next++)->text : std::string());
        i = place.end;
    }
    return out;
}
