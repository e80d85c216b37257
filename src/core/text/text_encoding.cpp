/*
 * Converts text between UTF-8, UTF-16 and the code page that a locale name selects, handing the
 * byte work to kit's code-page routines. It also holds small string helpers that count, cut,
 * replace and encode text. Each code-page converter first turns the locale name into a number with
 * CodePageOfLocaleName, and CodePageFor sends 0 or a negative number to the system code page.
 * CodePageToUtf8Encoded converts only the runs between 0x01-led tokens and copies the tokens' own
 * bytes unchanged.
 */
#include "core/text/text_encoding.h"

#include <algorithm>
#include <charconv>

#include "kit/system/code_page.h"

std::u16string Utf8ToWide(std::string_view text) {
    return kit::Utf8ToUtf16(text);
}

std::string WideToUtf8(std::u16string_view text) {
    return kit::Utf16ToUtf8(text);
}

int CodePageOfLocaleName(std::string_view locale_name) {
    // The text after the first '.' is read, or the whole name when there is none: "jpn_jpn.932"
    // and "932" both give 932, and "jpn" gives 0.
    size_t dot = locale_name.find('.');
    std::string_view number =
        dot == std::string_view::npos ? locale_name : locale_name.substr(dot + 1);
    // Read as atoi does: leading blanks, an optional sign, then digits; no digits give 0.
    size_t i = 0;
    while (i < number.size() && (number[i] == ' ' || (number[i] >= '\t' && number[i] <= '\r'))) {
        ++i;
    }
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
        negative = number[i] == '-';
        ++i;
    }
    int value = 0;
    // Digits stop being read once the value reaches 100000000, so "1234567890" reads as 123456789.
    while (i < number.size() && number[i] >= '0' && number[i] <= '9' && value < 100000000) {
        value = value * 10 + (number[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}

namespace {

// Code page 0 (and anything that names no code page) is the system's default.
int CodePageFor(std::string_view locale_name) {
    int code_page = CodePageOfLocaleName(locale_name);
    return code_page > 0 ? code_page : kit::kSystemCodePage;
}

}  // namespace

std::u16string CodePageToWide(std::string_view locale_name, std::string_view text) {
    return kit::CodePageToUtf16(CodePageFor(locale_name), text);
}

std::string WideToCodePage(std::string_view locale_name, std::u16string_view text) {
    // A byte-order mark in front of the text is not part of it; a lone mark is kept.
    if (text.size() >= 2 && (text[0] == 0xFEFF || text[0] == 0xFFFE)) {
        text.remove_prefix(1);
    }
    return kit::Utf16ToCodePage(CodePageFor(locale_name), text);
}

std::string Utf8ToCodePage(std::string_view locale_name, std::string_view text) {
    return kit::Utf8ToCodePage(CodePageFor(locale_name), text);
}

std::string CodePageToUtf8(std::string_view locale_name, std::string_view text) {
    // An empty text returns at once without calling the kit converter.
    if (text.empty()) {
        return std::string();
    }
    return kit::CodePageToUtf8(CodePageFor(locale_name), text);
}

std::string CodePageToUtf8Encoded(std::string_view text, std::string_view locale_name) {
    constexpr char kTokenLead = 0x01;
    // Text without a 0x01 byte holds no token and is converted whole.
    if (text.find(kTokenLead) == std::string_view::npos) {
        return CodePageToUtf8(locale_name, text);
    }
    std::string out;
    out.reserve(text.size() * 4 + 2);
    size_t run_start = 0;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != kTokenLead) {
            ++i;
            continue;
        }
        // The code-page run that ends at this token is converted first, keeping the output in the
        // order of the input.
        out += CodePageToUtf8(locale_name, text.substr(run_start, i - run_start));
        // A token's second byte counts the bytes after its lead byte; a missing one reads as 0.
        uint8_t length = i + 1 < text.size() ? static_cast<uint8_t>(text[i + 1]) : 0;
        // A length of 16 or more drops everything built so far and converts the whole text, tokens
        // included, as plain code page.
        if (length >= 16) {
            return CodePageToUtf8(locale_name, text);
        }
        // A token cut off by the end of the text is copied as far as it goes.
        size_t token_size = std::min<size_t>(length + 1, text.size() - i);
        // For example, the bytes 01 03 'a' 'b' 'c' have length 3 and a token size of 4. So 01 03
        // 'a' 'b' are copied unchanged and 'c' goes into the next run.
        out.append(text.substr(i, token_size));
        i += token_size;
        run_start = i;
    }
    // This converts the run after the last token, which may be empty.
    out += CodePageToUtf8(locale_name, text.substr(run_start));
    return out;
}

// Only the lead byte's range is checked, along with the 10xxxxxx form of each following byte. The
// scan ends at the first NUL byte, so bytes after it are never looked at.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] != '\0') {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        int following = 0;
        if (lead < 0x80) {
            following = 0;
        } else if (lead >= 0xC0 && lead <= 0xDF) {
            following = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            following = 2;
        } else if (lead >= 0xF0 && lead <= 0xF7) {
            following = 3;
        } else {
            return false;
        }
        for (int k = 1; k <= following; ++k) {
            // A sequence cut off by the end of the text fails.
            if (i + k >= text.size()) {
                return false;
            }
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80) {
                return false;
            }
        }
        i += following + 1;
    }
    return true;
}

namespace {

// Returns 1 only for printable ASCII. It returns 0 for control bytes, DEL, continuation bytes,
// 0xC0, 0xC1 and 0xF5 up; TextDisplayWidth folds those into the span of the next counted
// character.
int SequenceLength(uint8_t lead) {
    if (lead >= 0x20 && lead <= 0x7E) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

// U+FF66 to U+FFDF: half-width katakana and the half-width Hangul block.
bool StartsHalfWidthForm(std::string_view text, size_t at) {
    // All three bytes of an EF-led sequence must lie inside the text.
    if (at + 2 >= text.size() || static_cast<uint8_t>(text[at]) != 0xEF) {
        return false;
    }
    uint8_t second = static_cast<uint8_t>(text[at + 1]);
    uint8_t third = static_cast<uint8_t>(text[at + 2]);
    return (second == 0xBD && third >= 0xA6 && third <= 0xBF) ||
           (second == 0xBE && third >= 0x80 && third <= 0xBF) ||
           (second == 0xBF && third >= 0x80 && third <= 0x9F);
}

}  // namespace

// A span of a single printable ASCII byte counts one cell. Any longer span counts two, unless it
// starts with a half-width form, which counts one.
int TextDisplayWidth(std::string_view text) {
    int width = 0;
    size_t span_start = 0;
    size_t i = 0;
    while (i < text.size()) {
        int length = SequenceLength(static_cast<uint8_t>(text[i]));
        if (length == 0) {
            ++i;  // joins the span of the next character
            continue;
        }
        // A sequence cut off by the end of the text still counts at its full length.
        size_t span_bytes = (i - span_start) + static_cast<size_t>(length);
        size_t span_end = std::min(text.size(), i + length);
        // For example, "A", 0x01, "B" gives 3. 'A' is 1 cell; 0x01 joins B's span, making it 2
        // bytes, and that span starts at 0x01, not a half-width form, so it counts 2.
        if (span_bytes == 1) {
            width += 1;
        } else {
            width += StartsHalfWidthForm(text, span_start) ? 1 : 2;
        }
        i = span_end;
        span_start = i;
    }
    return width;
}

std::string TruncateToWidth(std::string_view text, unsigned width, bool add_dots) {
    std::string out;
    unsigned used = 0;
    size_t pos = 0;
    while (used < width && pos < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[pos]);
        // The byte count comes from the lead byte alone and is cut short at the end of the text.
        size_t bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        bytes = std::min(bytes, text.size() - pos);
        unsigned char_width;
        if (bytes == 1) {
            // Newline and carriage return take no cell.
            char_width = (lead == '\n' || lead == '\r') ? 0 : 1;
        } else if (bytes == 3 && lead == 0xEF) {
            uint8_t second = static_cast<uint8_t>(text[pos + 1]);
            uint8_t third = static_cast<uint8_t>(text[pos + 2]);
            // Here the half-width range runs from U+FF61 to U+FF9F, which is not the range
            // StartsHalfWidthForm uses.
            bool half = (second == 0xBD && third >= 0xA1 && third <= 0xBF) ||
                        (second == 0xBE && third >= 0x80 && third <= 0x9F);
            char_width = half ? 1 : 2;
        } else {
            char_width = 2;
        }
        // A character that would pass `width` is left out, yet its cells still count, which ends
        // the loop. With width 2 and add_dots, "aあb" gives "a..": あ would need cells 2 and 3, so
        // it is dropped and the loop stops.
        if (used + char_width <= width) {
            out.append(text.substr(pos, bytes));
        }
        pos += bytes;
        used += char_width;
    }
    // Dots are added only when input bytes were left unread, and they are not counted against
    // `width`.
    if (add_dots && pos < text.size()) {
        out += "..";
    }
    return out;
}

std::string IntToText(int32_t value) {
    // Sixteen chars hold any int32_t; the longest, -2147483648, takes 11.
    char buffer[16];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

namespace {

template <typename String, typename View>
String ReplaceAllIn(View text, View search, View replacement) {
    // An empty search text finds nothing, so the text comes back unchanged.
    if (search.empty()) {
        return String(text);
    }
    // Built in one pass, searching on after each match: a replacement is never searched again.
    String out;
    size_t from = 0;
    for (size_t at = text.find(search); at != View::npos; at = text.find(search, from)) {
        out.append(text, from, at - from).append(replacement);
        // Matches never overlap: replacing "aa" in "aaa" by "b" gives "ba".
        from = at + search.size();
    }
    out.append(text, from);
    return out;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view search,
                       std::string_view replacement) {
    return ReplaceAllIn<std::string>(text, search, replacement);
}

std::u16string ReplaceAllW(std::u16string_view text, std::u16string_view search,
                           std::u16string_view replacement) {
    return ReplaceAllIn<std::u16string>(text, search, replacement);
}

// Each full group of three bytes becomes four characters. One or two bytes left over are padded
// with "==" or "=", so the bytes "Ma" give "TWE=".
std::string EncodeBase64(const void* bytes, size_t count) {
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    std::string out;
    // This is the exact output size, four chars for each started group of three, so 5 bytes
    // reserve 8.
    out.reserve((count + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= count; i += 3) {
        uint32_t group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(kAlphabet[(group >> 6) & 63]);
        out.push_back(kAlphabet[group & 63]);
    }
    if (count - i == 1) {
        uint32_t group = in[i] << 16;
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out += "==";
    } else if (count - i == 2) {
        uint32_t group = (in[i] << 16) | (in[i + 1] << 8);
        out.push_back(kAlphabet[(group >> 18) & 63]);
        out.push_back(kAlphabet[(group >> 12) & 63]);
        out.push_back(kAlphabet[(group >> 6) & 63]);
        out.push_back('=');
    }
    return out;
}

std::string UrlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        uint8_t byte = static_cast<uint8_t>(c);
        // Letters, digits and & * - . = _ stay as they are, and a space becomes '+'. Every other
        // byte becomes % and two upper-case hex digits, so "a b/" gives "a+b%2F".
        bool keep = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                    (byte >= '0' && byte <= '9') || byte == '&' || byte == '*' || byte == '-' ||
                    byte == '.' || byte == '=' || byte == '_';
        if (keep) {
            out.push_back(c);
        } else if (byte == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 15]);
        }
    }
    return out;
}

bool IsMovieFile(std::string_view name) {
    // The name needs a dot four from the end and is compared after ASCII capitals are lowered.
    // "CLIP.MP4" matches, but "clip.mpeg" fails here because its fourth-last char is 'm'.
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        return false;
    }
    std::string extension(name.substr(name.size() - 3));
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return extension == "avi" || extension == "mp4" || extension == "mpg" || extension == "ogv";
}
