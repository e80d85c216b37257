#include <algorithm>
#include <cstring>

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

size_t FindPair(const std::string& text, char second, size_t from) {
    while (true) {
        const size_t pos = text.find(kLead, from);
        if (pos == std::string::npos || pos + 1 >= text.size()) return std::string::npos;
        if (text[pos + 1] == second) return pos;
        from = pos + 1;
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

std::string DecodeMessageText(std::string text) {
    // Each round handles the first 01 02 token of the text, or, when there is none, the first
    // 01 05 token. A change can only create a new pair at the byte before it, so searching
    // resumes there instead of at the start.
    size_t from_simple = 0;
    size_t from_five = 0;
    while (true) {
        const size_t simple = FindPair(text, '\x02', from_simple);
        if (simple != std::string::npos) {
            const size_t end = std::min(text.size(), simple + 3);
            const std::string_view printable =
                simple + 2 < text.size() ? PrintableForm(static_cast<uint8_t>(text[simple + 2]))
                                         : std::string_view();
            text.replace(simple, end - simple, printable);
            from_simple = simple > 0 ? simple - 1 : 0;
            from_five = std::min(from_five, from_simple);
            continue;
        }
        from_simple = text.size();
        const size_t five = FindPair(text, '\x05', from_five);
        if (five == std::string::npos) break;
        // Every six-byte token goes: sizes, icons, moves, positions, edges and shadows alike.
        text.erase(five, std::min<size_t>(6, text.size() - five));
        from_five = five > 0 ? five - 1 : 0;
        from_simple = from_five;
    }
    return text;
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

int32_t FindInMessageText(std::string_view text, std::string_view pattern, int32_t start) {
    if (pattern.empty()) return -1;
    size_t pos = start < 0 ? 0 : static_cast<size_t>(start);
    if (pos > text.size()) return -1;
    if (pattern.size() > 3) {
        const size_t found = text.find(pattern, pos);
        return found == std::string_view::npos ? -1 : static_cast<int32_t>(found);
    }
    if (pattern[0] == kLead) {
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
