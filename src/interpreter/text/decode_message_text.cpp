#include <algorithm>
#include <cstring>
#include <vector>

#include "interpreter/text/message_text.h"

namespace {

using namespace control_token;

std::string_view PrintableForm(int code) {
    switch (code) {
        case kBackslash:
            return "\\";
        case kEdgeOn:
            return "\\E";
        case kEdgeOff:
            return "\\N";
        case kRuby:
            return "\\r[";
        case kInstantEnd:
            return "\\<";
        case kQuarterWait:
            return "\\.";
        case kKeyWait:
            return "\\!";
        case kAutoClose:
            return "\\^";
        case kAlignLeft:
            return "<L>";
        case kAlignCenter:
            return "<C>";
        case kAlignRight:
            return "<R>";
        case kImage:
            return "\\img[";
        case kAntiAliasOn:
            return "\\A+";
        case kAntiAliasOff:
            return "\\A-";
        case kInstantStart:
            return "\\>";
        case kImageSmall:
            return "\\imgS[";
        case kShadowOn:
            return "\\sh+";
        case kShadowOff:
            return "\\sh-";
        default:
            return {};  // not a parameterless token: dropped
    }
}

// The code that a two-byte token of older data (01, old code) has now, or -1 for a byte pair that
// is no such token. Their parameter bytes are those of the current code.
int CurrentCode(uint8_t old_code) {
    switch (old_code) {
        case kBackslash:
        case kColor:
        case kFontSize:
        case kMaxWidth:
        case kEdgeOn:
        case kEdgeOff:
        case kLetterSpacing:
        case kRuby:
        case kInstantEnd:
        case kSpeed:
        case kQuarterWait:
        case kKeyWait:
        case kAutoClose:
        case kFontSlot:
        case kLineSpacing:
        case kAlignLeft:
        case kAlignCenter:
        case kAlignRight:
        case kIcon:
        case kImage:
        case kMoveX:
        case kMoveY:
        case kAntiAliasOn:
        case kAntiAliasOff:
        case kAbsoluteX:
        case kAbsoluteY:
        case kInstantStart:
            return old_code;
        case 31:
            return kBackslash;  // the old literal backslash
        default:
            return -1;
    }
}

}  // namespace

std::string ConvertOldControlTokens(std::string text) {
    if (text.find(kLead) == std::string::npos) return text;
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] == kLead && pos + 1 < text.size()) {
            const int code = CurrentCode(static_cast<uint8_t>(text[pos + 1]));
            if (code >= 0) {
                // The parameter bytes follow the old code unchanged: copy as many as the current
                // code has, as far as the text goes.
                const size_t available = std::min(ParameterBytes(code), text.size() - (pos + 2));
                out.append(TokenHead(static_cast<uint8_t>(code)));
                out.append(text, pos + 2, available);
                pos += 2 + available;
                continue;
            }
        }
        out += text[pos++];
    }
    return out;
}

namespace {

// One pass of the decoding over `text`, left to right: each 01 02 token becomes its printable
// form, and with `erase_six_byte_tokens` each 01 05 token goes with the four bytes after it. A
// token handled can only make a new pair of the byte before it and the bytes after it, so the
// pass looks at the end of what it wrote and the next byte of the text.
std::string DecodePass(std::string_view text, bool erase_six_byte_tokens) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const char c = text[pos];
        const bool after_lead = !out.empty() && out.back() == kLead;
        if (after_lead && c == '\x02') {
            out.pop_back();
            if (pos + 1 < text.size()) out += PrintableForm(static_cast<uint8_t>(text[pos + 1]));
            pos += std::min<size_t>(2, text.size() - pos);
        } else if (after_lead && c == '\x05' && erase_six_byte_tokens) {
            out.pop_back();
            pos += std::min<size_t>(5, text.size() - pos);
        } else {
            out += c;
            ++pos;
        }
    }
    return out;
}

}  // namespace

std::string DecodeMessageText(std::string text) {
    // Every 01 02 token is handled before any 01 05 token, the first of them first, as the
    // tokens a six-byte token erases are counted after the printable forms are in place; the
    // 01 02 tokens that erasing makes are handled where they appear.
    if (text.find(kLead) == std::string::npos) return text;
    return DecodePass(DecodePass(text, false), true);
}

std::string DecodeMessageTextOneLine(std::string text) {
    std::string decoded = DecodeMessageText(std::move(text));
    std::string out;
    out.reserve(decoded.size());
    for (char c : decoded) {
        if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

std::string UnescapeBackslashTokens(std::string text) {
    // Turning every "\" into a token first and every token back afterwards comes to turning
    // each literal-backslash token into "\", taken from the left without overlaps.
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        if (text.compare(pos, kLiteralBackslash.size(), kLiteralBackslash) == 0) {
            out += '\\';
            pos += kLiteralBackslash.size();
        } else {
            out += text[pos++];
        }
    }
    return out;
}

std::string NameOfText(const std::string& text) {
    std::string name;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, kLiteralBackslash.size(), kLiteralBackslash) == 0) {
            name += '\\';
            i += kLiteralBackslash.size() - 1;
        } else if (text.compare(i, 2, "\\\\") == 0) {
            name += '\\';
            i += 1;
        } else {
            name += text[i];
        }
    }
    return name;
}

namespace {

// Whether a search for `pattern` steps over tokens: short patterns that are not tokens
// themselves are never matched from inside one.
bool StepsOverTokens(std::string_view pattern) {
    return pattern.size() <= 3 && pattern[0] != kLead;
}

}  // namespace

int32_t FindInMessageText(std::string_view text, std::string_view pattern, int32_t start) {
    if (pattern.empty()) return -1;
    size_t pos = start < 0 ? 0 : static_cast<size_t>(start);
    if (pos > text.size()) return -1;
    if (!StepsOverTokens(pattern)) {
        const size_t found = text.find(pattern, pos);
        return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
    }
    // The pattern is searched plainly; a match is taken unless a token starts before it (from
    // where the search began), in which case the search goes on after that token. A match may
    // run into a token but never start inside one.
    size_t found = text.find(pattern, pos);
    while (found != std::string_view::npos) {
        const void* lead = std::memchr(text.data() + pos, kLead, found - pos);
        if (lead == nullptr) return static_cast<int32_t>(found);
        const size_t at = static_cast<size_t>(static_cast<const char*>(lead) - text.data());
        pos = at + TokenSpan(text, at);
        if (found < pos) found = text.find(pattern, pos);
    }
    return -1;
}

std::string RemoveFromMessageText(std::string_view text, std::string_view pattern) {
    if (pattern.empty()) return std::string(text);
    // Built left to right: the text written so far holds no match, so a match that a removal
    // makes ends at the next byte written, and it is the first in the text. The tokens met
    // are kept by their starts, so that whether a match starts inside one is known from the
    // bytes before it, as the search from the start finds it.
    const bool steps_over_tokens = StepsOverTokens(pattern);
    std::string out;
    out.reserve(text.size());
    std::vector<size_t> token_starts;
    // How many of the tokens kept start before `at`, and whether the last of them holds `at`
    // (not past the end of `out`): tokens follow each other, so no earlier one can.
    const auto tokens_before = [&](size_t at) {
        size_t count = token_starts.size();
        while (count > 0 && token_starts[count - 1] >= at) --count;
        return count;
    };
    const auto inside_token = [&](size_t at, size_t count) {
        if (count == 0) return false;
        const size_t start = token_starts[count - 1];
        return at - start < static_cast<uint8_t>(out[start + 1]) + size_t{1};
    };
    for (const char c : text) {
        out += c;
        const size_t at = out.size() - 1;
        if (steps_over_tokens && c == kLead && !inside_token(at, token_starts.size())) {
            token_starts.push_back(at);
        }
        if (out.size() < pattern.size() || c != pattern.back()) continue;
        const size_t start = out.size() - pattern.size();
        if (out.compare(start, pattern.size(), pattern) != 0) continue;
        if (steps_over_tokens) {
            const size_t count = tokens_before(start);
            if (inside_token(start, count)) continue;
            token_starts.resize(count);
        }
        out.resize(start);
    }
    return out;
}

std::string StripMessageText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        if (text[pos] != kLead) {
            out += text[pos++];
            continue;
        }
        const int code = TokenCode(text, pos);
        pos += TokenSpan(text, pos);
        if (code == kBackslash) {
            out += '\\';
        } else if (code == kRuby) {
            // The base text stays, the ruby after the comma goes.
            const size_t comma = text.find(',', pos);
            if (comma == std::string_view::npos) {
                out.append(text.substr(pos));
                break;
            }
            out.append(text.substr(pos, comma - pos));
            const size_t close = text.find(']', comma);
            pos = close == std::string_view::npos ? text.size() : close + 1;
        } else if (code == kImage || code == kImageSmall) {
            const size_t close = text.find(']', pos);
            pos = close == std::string_view::npos ? text.size() : close + 1;
        }
    }
    return out;
}
