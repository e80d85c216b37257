#include "kit/system/code_page.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <string>

namespace kit {
namespace {

constexpr char16_t kReplacement = 0xFFFD;
constexpr char kDefaultChar = '?';

bool InRange(uint8_t byte, uint8_t low, uint8_t high) {
    return byte >= low && byte <= high;
}

bool IsTrailByte(int code_page, uint8_t byte) {
    switch (code_page) {
        case 932:
            return InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFC);
        case 936:
            return InRange(byte, 0x40, 0x7E) || InRange(byte, 0x80, 0xFE);
        case 949:
            return InRange(byte, 0x41, 0x5A) || InRange(byte, 0x61, 0x7A) ||
                   InRange(byte, 0x81, 0xFE);
        case 950:
            return InRange(byte, 0x40, 0x7E) || InRange(byte, 0xA1, 0xFE);
        default:
            return false;
    }
}

// The five bytes that code page 1252 leaves undefined pass through as the C1 controls of the
// same value, so such texts survive a round trip unchanged.
bool IsUndefined1252(uint32_t value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

std::string IconvName(int code_page) {
    return "CP" + std::to_string(code_page);
}

// iconv descriptors are not safe to share between threads and costly to open, so each thread
// keeps its own, opened on first use.
class DescriptorCache {
  public:
    ~DescriptorCache() {
        for (Entry& entry : entries_) {
            if (entry.descriptor != kNone) {
                iconv_close(entry.descriptor);
            }
        }
    }

    // Returns the descriptor, or kNone when iconv knows neither the code page nor 1252.
    iconv_t Get(int code_page, bool to_utf16) {
        for (Entry& entry : entries_) {
            if (entry.descriptor != kNone && entry.code_page == code_page &&
                entry.to_utf16 == to_utf16) {
                iconv_t descriptor = entry.descriptor;
                iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
                return descriptor;
            }
        }
        iconv_t descriptor = Open(IconvName(code_page), to_utf16);
        if (descriptor == kNone) {
            descriptor = Open(IconvName(1252), to_utf16);
        }
        if (descriptor == kNone) {
            return kNone;
        }
        Entry& slot = entries_[next_];
        if (slot.descriptor != kNone) {
            iconv_close(slot.descriptor);
        }
        slot = Entry{code_page, to_utf16, descriptor};
        next_ = (next_ + 1) % kSlots;
        return descriptor;
    }

    static inline const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

  private:
    static iconv_t Open(const std::string& name, bool to_utf16) {
        // Decoded text is written straight into a UTF-16 string, so in the machine's order.
        constexpr const char* kNativeUtf16 =
            std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
        return to_utf16 ? iconv_open(kNativeUtf16, name.c_str())
                        : iconv_open(name.c_str(), "UTF-16LE");
    }

    struct Entry {
        int code_page = 0;
        bool to_utf16 = false;
        iconv_t descriptor = reinterpret_cast<iconv_t>(-1);
    };
    static constexpr size_t kSlots = 8;
    Entry entries_[kSlots];
    size_t next_ = 0;
};

DescriptorCache& Descriptors() {
    thread_local DescriptorCache cache;
    return cache;
}

void AppendUtf16(std::u16string& out, uint32_t code_point) {
    if (code_point < 0x10000) {
        out.push_back(static_cast<char16_t>(code_point));
    } else {
        code_point -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (code_point >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (code_point & 0x3FF)));
    }
}

void AppendUtf8(std::string& out, uint32_t code_point) {
    if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string LowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return lower;
}

// The bytes that start a pair in a code page, and the bytes that may end one, as tables: a
// refusal is settled by splitting the text before it into characters, byte by byte.
struct PairBytes {
    std::array<bool, 256> lead{};
    std::array<bool, 256> trail{};
};

PairBytes MakePairBytes(int code_page) {
    PairBytes pairs;
    for (int byte = 0; byte < 256; ++byte) {
        pairs.lead[byte] = IsLeadByte(code_page, static_cast<uint8_t>(byte));
        pairs.trail[byte] = IsTrailByte(code_page, static_cast<uint8_t>(byte));
    }
    return pairs;
}

const PairBytes& PairBytesOf(int code_page) {
    static const PairBytes k932 = MakePairBytes(932), k936 = MakePairBytes(936),
                           k949 = MakePairBytes(949), k950 = MakePairBytes(950),
                           kSingleBytes = MakePairBytes(1252);
    switch (code_page) {
        case 932:
            return k932;
        case 936:
            return k936;
        case 949:
            return k949;
        case 950:
            return k950;
        default:
            return kSingleBytes;
    }
}

// The length of the character that `bytes` (not empty) starts with, as the code page of `pairs`
// splits its text: a lead byte and a byte that may trail it make one character, any other byte
// is one. An unassigned pair thus becomes one replacement character, and a lead byte whose
// follower cannot trail it becomes one alone, so that the follower is kept.
size_t CharacterLength(const PairBytes& pairs, std::string_view bytes) {
    return bytes.size() >= 2 && pairs.lead[static_cast<uint8_t>(bytes[0])] &&
                   pairs.trail[static_cast<uint8_t>(bytes[1])]
               ? 2
               : 1;
}

// How far a conversion went: the bytes the converter took, and whether it refused something
// (glibc's CP949 may take every byte and still refuse).
struct Converted {
    size_t taken = 0;
    bool refused = false;
};

// The most UTF-16 units one call of the converter writes straight into the output: room for
// them is made (zero-filled) before the call and what is not written is given back after it, so
// a text holds at most this much room it does not use, where room for all of it would take one
// unit for each of its bytes.
constexpr size_t kUnitsPerCall = size_t(1) << 16;

// Converts `bytes` to UTF-16 appended to `out` until the converter refuses something. The first
// call writes to a small buffer, in which most calls of a text with refusals end; the later
// calls of a long text write straight into `out`.
Converted ConvertUntilRefused(iconv_t descriptor, std::string_view bytes, std::u16string& out) {
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char16_t small[4096];
    bool refused = false;
    for (bool first_call = true; in_left > 0 && !refused; first_call = false) {
        const size_t start = out.size();
        char16_t* units = small;
        size_t room = std::size(small);
        if (!first_call) {
            // A byte gives at most one unit.
            room = std::min(in_left, kUnitsPerCall);
            out.resize(start + room);
            units = out.data() + start;
        }
        char* const first = reinterpret_cast<char*>(units);
        char* out_pointer = first;
        size_t out_left = room * sizeof(char16_t);
        const size_t result = iconv(descriptor, &in, &in_left, &out_pointer, &out_left);
        const int error = errno;
        const size_t written = static_cast<size_t>(out_pointer - first) / sizeof(char16_t);
        if (first_call) {
            out.append(small, written);
        } else {
            out.resize(start + written);
        }
        refused = result == static_cast<size_t>(-1) && (error != E2BIG || written == 0);
    }
    // The converter's state after a refusal is not defined: it starts over.
    if (refused) iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
    return {bytes.size() - in_left, refused};
}

// Appends `bytes` converted to UTF-16 to `out` and returns true when the converter takes all of
// them; otherwise returns false and leaves `out` as it was.
bool ConvertWhole(iconv_t descriptor, std::string_view bytes, std::u16string& out) {
    const size_t start = out.size();
    if (!ConvertUntilRefused(descriptor, bytes, out).refused) return true;
    out.resize(start);
    return false;
}

// What a character the converter refuses becomes.
char16_t RefusedCharacter(int code_page, std::string_view character) {
    const auto byte = static_cast<uint8_t>(character[0]);
    return code_page == 1252 && IsUndefined1252(byte) ? byte : kReplacement;
}

// Converts the character that `bytes` (not empty) starts with on its own; returns its length.
size_t ConvertCharacter(int code_page, iconv_t descriptor, std::string_view bytes,
                        std::u16string& out) {
    const std::string_view character =
        bytes.substr(0, CharacterLength(PairBytesOf(code_page), bytes));
    if (!ConvertWhole(descriptor, character, out)) {
        out.push_back(RefusedCharacter(code_page, character));
    }
    return character.size();
}

// The converter took `bytes` from `from` up to `stop` and wrote what `out` holds past `mark`
// before it refused something; every character of these code pages gives one UTF-16 unit.
// Where the converter stops is not trusted as the place of the refused character (glibc's CP949
// takes the unassigned pair 0xA2 0xE8 and writes nothing for it before it reports it), so the
// units written are counted against the characters taken: as many, and the refused character
// is the one at the stop; one fewer, and the last character taken is refused alone, then it is
// that one. Anything else (which glibc's converters never give) is converted again a character at
// a time up to past the character at the stop. Returns where the conversion goes on.
size_t SettleRefusal(int code_page, iconv_t descriptor, std::string_view bytes, size_t from,
                     size_t stop, size_t mark, std::u16string& out) {
    const PairBytes& pairs = PairBytesOf(code_page);
    size_t characters = 0;
    size_t last = from;
    size_t at = from;
    while (at < stop) {
        last = at;
        at += CharacterLength(pairs, bytes.substr(at));
        ++characters;
    }
    const size_t units = out.size() - mark;
    if (at == stop && units == characters && stop < bytes.size()) {
        return stop + ConvertCharacter(code_page, descriptor, bytes.substr(stop), out);
    }
    const std::string_view taken = bytes.substr(last, stop - last);
    if (at == stop && units + 1 == characters && !ConvertWhole(descriptor, taken, out)) {
        out.push_back(RefusedCharacter(code_page, taken));
        return stop;
    }
    out.resize(mark);
    const size_t end =
        at > stop || stop == bytes.size() ? at : stop + CharacterLength(pairs, bytes.substr(stop));
    for (at = from; at < end;) {
        at += ConvertCharacter(code_page, descriptor, bytes.substr(at, end - at), out);
    }
    return end;
}

}  // namespace

int CodePageOfPosixLocale(std::string_view locale) {
    std::string name = LowerAscii(locale.substr(0, locale.find_first_of(".@")));
    std::string language = name.substr(0, name.find('_'));
    if (language == "ja") {
        return 932;
    }
    if (language == "ko") {
        return 949;
    }
    if (language == "zh") {
        return (name == "zh_tw" || name == "zh_hk" || name == "zh_mo") ? 950 : 936;
    }
    return 1252;
}

int SystemCodePage() {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return CodePageOfPosixLocale(value);
        }
    }
    return 1252;
}

int ResolveCodePage(int code_page) {
    return code_page == kSystemCodePage ? SystemCodePage() : code_page;
}

bool IsLeadByte(int code_page, uint8_t byte) {
    switch (ResolveCodePage(code_page)) {
        case 932:
            return InRange(byte, 0x81, 0x9F) || InRange(byte, 0xE0, 0xFC);
        case 936:
        case 949:
        case 950:
            return InRange(byte, 0x81, 0xFE);
        default:
            return false;
    }
}

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        uint8_t lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out.push_back(lead);
            ++i;
            continue;
        }
        // Length and the range of the first continuation byte, which rules out overlong forms,
        // surrogates and values above U+10FFFF.
        int length = 0;
        uint8_t low = 0x80, high = 0xBF;
        uint32_t value = 0;
        if (InRange(lead, 0xC2, 0xDF)) {
            length = 2;
            value = lead & 0x1F;
        } else if (InRange(lead, 0xE0, 0xEF)) {
            length = 3;
            value = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (InRange(lead, 0xF0, 0xF4)) {
            length = 4;
            value = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // A broken sequence is replaced by one U+FFFD for its valid head; the byte that broke
        // it starts the next character.
        size_t taken = 1;
        bool complete = true;
        for (int k = 1; k < length; ++k) {
            if (i + k >= text.size()) {
                complete = false;
                break;
            }
            uint8_t next = static_cast<uint8_t>(text[i + k]);
            bool ok = k == 1 ? InRange(next, low, high) : InRange(next, 0x80, 0xBF);
            if (!ok) {
                complete = false;
                break;
            }
            value = (value << 6) | (next & 0x3F);
            ++taken;
        }
        if (complete) {
            AppendUtf16(out, value);
        } else {
            out.push_back(kReplacement);
        }
        i += taken;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (size_t i = 0; i < text.size(); ++i) {
        char16_t unit = text[i];
        if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit)) {
            AppendUtf8(out, kReplacement);
        } else {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string CodePageToUtf16(int code_page, std::string_view bytes) {
    code_page = ResolveCodePage(code_page);
    if (code_page == kUtf8CodePage) {
        return Utf8ToUtf16(bytes);
    }
    std::u16string out;
    out.reserve(bytes.size());
    iconv_t descriptor = Descriptors().Get(code_page, true);
    if (descriptor == DescriptorCache::kNone) {
        // No converter at all: keep ASCII, mark the rest.
        for (char c : bytes) {
            out.push_back(static_cast<uint8_t>(c) < 0x80 ? static_cast<char16_t>(c) : kReplacement);
        }
        return out;
    }
    // One call takes a text the converter refuses nothing in; each refusal costs one more call
    // from the character after it.
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t mark = out.size();
        const Converted converted = ConvertUntilRefused(descriptor, bytes.substr(at), out);
        if (!converted.refused) break;
        at = SettleRefusal(code_page, descriptor, bytes, at, at + converted.taken, mark, out);
    }
    return out;
}

std::string Utf16ToCodePage(int code_page, std::u16string_view text) {
    code_page = ResolveCodePage(code_page);
    if (code_page == kUtf8CodePage) {
        return Utf16ToUtf8(text);
    }
    std::string out;
    out.reserve(text.size() * 2);
    std::string input;
    input.reserve(text.size() * 2);
    for (char16_t unit : text) {
        input.push_back(static_cast<char>(unit & 0xFF));
        input.push_back(static_cast<char>(unit >> 8));
    }
    iconv_t descriptor = Descriptors().Get(code_page, false);
    if (descriptor == DescriptorCache::kNone) {
        for (char16_t unit : text) {
            out.push_back(unit < 0x80 ? static_cast<char>(unit) : kDefaultChar);
        }
        return out;
    }
    char* in = input.data();
    size_t in_left = input.size();
    char buffer[4096];
    while (in_left > 0) {
        char* out_pointer = buffer;
        size_t out_left = sizeof buffer;
        size_t result = iconv(descriptor, &in, &in_left, &out_pointer, &out_left);
        int error = errno;
        out.append(buffer, out_pointer);
        if (result != static_cast<size_t>(-1) || error == E2BIG) {
            continue;
        }
        iconv(descriptor, nullptr, nullptr, nullptr, nullptr);
        char16_t unit = static_cast<char16_t>(static_cast<uint8_t>(in[0]) |
                                              (static_cast<uint8_t>(in[1 < in_left ? 1 : 0]) << 8));
        size_t skip = in_left >= 2 ? 2 : in_left;
        if (IsHighSurrogate(unit) && in_left >= 4) {
            char16_t next = static_cast<char16_t>(static_cast<uint8_t>(in[2]) |
                                                  (static_cast<uint8_t>(in[3]) << 8));
            if (IsLowSurrogate(next)) {
                skip = 4;
            }
        }
        out.push_back(code_page == 1252 && IsUndefined1252(unit) ? static_cast<char>(unit)
                                                                 : kDefaultChar);
        in += skip;
        in_left -= skip;
    }
    return out;
}

std::string CodePageToUtf8(int code_page, std::string_view bytes) {
    if (ResolveCodePage(code_page) == kUtf8CodePage) {
        return Utf16ToUtf8(Utf8ToUtf16(bytes));
    }
    return Utf16ToUtf8(CodePageToUtf16(code_page, bytes));
}

std::string Utf8ToCodePage(int code_page, std::string_view text) {
    return Utf16ToCodePage(code_page, Utf8ToUtf16(text));
}

}  // namespace kit
