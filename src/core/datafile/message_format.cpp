#include "core/datafile/message_format.h"

#include <cctype>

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
        size_t j = i + 1;
        const bool zero_pad = format[j] == '0';
        size_t width = 0;
        while (j < format.size() && std::isdigit(static_cast<unsigned char>(format[j]))) {
            width = width * 10 + static_cast<size_t>(format[j] - '0');
            ++j;
        }
        if (j >= format.size() || (format[j] != 's' && format[j] != 'd')) {
            out += format[i];
            continue;
        }
        std::string value = next != args.end() ? (next++)->text : std::string();
        if (value.size() < width) {
            const bool negative = !value.empty() && value[0] == '-';
            const char fill = zero_pad ? '0' : ' ';
            value.insert(zero_pad && negative ? 1 : 0, width - value.size(), fill);
        }
        out += value;
        i = j;
    }
    return out;
}
