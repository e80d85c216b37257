#include <array>

#include "interpreter/text/message_text.h"
#include "interpreter/text/message_text_internal.h"

namespace message_text {

namespace {

// Heads that follow a backslash, grouped by their first letter in the order in which they are
// tested (a shorter head first where both could match the same text).
constexpr std::array kHeads{
    Head{"cself[", 31}, Head{"c[", 101},    Head{"cE[", 141},    Head{"cS[", 144},
    Head{"cdb[", 51},   Head{"s[", 20},     Head{"sdb[", 52},    Head{"self[", 30},
    Head{"sh+", 148},   Head{"sh-", 149},   Head{"sp[", 114},    Head{"space[", 122},
    Head{"sys[", 40},   Head{"sysS[", 41},  Head{"i[", 126},     Head{"img[", 127},
    Head{"iS[", 137},   Head{"imgS[", 142}, Head{"isize[", 145}, Head{"f[", 103},
    Head{"font[", 102}, Head{"f+[", 147},   Head{"m[", 104},     Head{"mx[", 130},
    Head{"my[", 131},   Head{"v1[", 11},    Head{"v2[", 12},     Head{"v3[", 13},
    Head{"v4[", 14},    Head{"v5[", 15},    Head{"v6[", 16},     Head{"v7[", 17},
    Head{"v8[", 18},    Head{"v9[", 19},    Head{"v[", 10},      Head{"E", 105},
    Head{"N", 106},     Head{"-[", 107},    Head{"r[", 108},     Head{"<", 113},
    Head{".", 116},     Head{"!", 117},     Head{"^", 120},      Head{"A+", 132},
    Head{"A-", 133},    Head{"ax[", 135},   Head{"ay[", 136},    Head{">", 112},
    Head{"wE[", 143},   Head{"bx[", 146},   Head{"udb[", 50},    Head{"pic[", 150},
};

// Characters after a backslash that may begin an escape; any other makes a lone backslash.
constexpr std::string_view kEscapeStarters = "!-.<>AEN\\^abcfimprsuvw";

// The bytes that can begin a token, a code or an alignment tag. Every other byte, the bytes of
// multi-byte characters included, is passed over; since those are never among these ASCII
// bytes, broken text never hides a code or a token.
constexpr std::array<bool, 256> kCodeStarts = [] {
    std::array<bool, 256> starts{};
    starts[uint8_t(control_token::kLead)] = true;
    starts[uint8_t('\r')] = true;
    starts[uint8_t('<')] = true;
    starts[uint8_t('\\')] = true;
    return starts;
}();

}  // namespace

const Head* FindHead(int number) {
    for (const Head& head : kHeads) {
        if (head.number == number) return &head;
    }
    return nullptr;
}

bool IsValueCode(int number) {
    return number >= 10 && number <= 52;
}

}  // namespace message_text

MessageCodes ScanMessageCodes(std::string_view text, bool value_codes_only) {
    using namespace message_text;
    MessageCodes codes;
    auto report = [&](int number, size_t pos) {
        codes.numbers.push_back(number);
        codes.positions.push_back(pos);
    };
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        if (c == control_token::kLead) {
            pos += control_token::TokenSpan(text, pos);
            continue;
        }
        if (c == '\r') {
            if (!value_codes_only) report(100, pos);
            ++pos;
            continue;
        }
        if (c == '<') {
            if (pos + 2 < text.size() && text[pos + 2] == '>') {
                const char mid = text[pos + 1];
                const int number = mid == 'L' ? 123 : mid == 'C' ? 124 : mid == 'R' ? 125 : 0;
                if (number != 0) {
                    if (!value_codes_only) report(number, pos);
                    pos += 3;
                    continue;
                }
            }
            ++pos;
            continue;
        }
        if (c != '\\') {
            ++pos;
            while (pos < text.size() && !kCodeStarts[uint8_t(text[pos])]) ++pos;
            continue;
        }
        if (pos + 1 >= text.size()) {
            ++pos;
            continue;
        }
        const char next = text[pos + 1];
        if (next == '\\') {
            if (!value_codes_only) report(1, pos);
            pos += 2;
            continue;
        }
        const std::string_view rest = text.substr(pos + 1);
        const Head* found = nullptr;
        for (const Head& head : kHeads) {
            if (head.text[0] == next && rest.substr(0, head.text.size()) == head.text) {
                found = &head;
                break;
            }
        }
        if (found != nullptr) {
            if (IsValueCode(found->number) || !value_codes_only) report(found->number, pos);
            // Scanning goes on inside the brackets, so that codes written there are found.
            pos += 1 + found->text.size();
            continue;
        }
        if (kEscapeStarters.find(next) == std::string_view::npos && !value_codes_only) {
            report(2, pos);
        }
        ++pos;
    }
    return codes;
}
