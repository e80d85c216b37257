// Feeds arbitrary bytes to the code-page converters and to the data and save streams: none of
// them may crash, read outside their input or loop.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"
#include "core/text/text_encoding.h"
#include "messages/message_language.h"

namespace {

// The selector picks one of these six by modulo, so the empty locale is also tried.
constexpr std::string_view kLocales[] = {"jpn_jpn.932", "KOR_KOR.949",  "cht_hkg.950",
                                         "chs_chn.936", "ENU_USA.1252", ""};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // One byte steers everything below. 0x85 (133) gives 133 % 6 = 1, so KOR_KOR.949, code page
    // index 2, and UTF-8 text in the data stream because bit 0x80 is set. It also gives the 0x40
    // flag off for the save stream and a width of 133 for the truncation.
    const uint8_t selector = data[0];
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::string_view locale = kLocales[selector % std::size(kLocales)];

    std::string utf8 = CodePageToUtf8(locale, text);
    // The round trip runs, but its result is not compared with the input.
    std::string back = Utf8ToCodePage(locale, utf8);
    CodePageToUtf8Encoded(text, locale);
    WideToCodePage(locale, CodePageToWide(locale, text));
    WideToUtf8(Utf8ToWide(text));
    IsValidUtf8(text);
    TextDisplayWidth(text);
    TruncateToWidth(text, selector, selector & 1);
    UrlEncode(text);

    SetCodePageIndex(1 + selector % 6);
    std::vector<uint8_t> bytes(data + 1, data + size);
    DataStream stream(bytes);
    stream.text_is_utf8 = (selector & 0x80) != 0;
    try {
        while (!stream.AtEnd()) {
            // Each byte picks the next read, so every read sees every length and position. The
            // loop ends at the end or at the first DataStreamError.
            switch (stream.ReadByte() % 3) {
                case 0:
                    stream.ReadInt32();
                    break;
                case 1:
                    stream.ReadText();
                    break;
                default:
                    stream.ReadTextLimited(512);
                    break;
            }
        }
    } catch (const DataStreamError&) {
    }

    SaveStream save;
    // Read as save version 140, with the 0x40 bit of the selector as the flag.
    save.BeginRead(bytes, 140, (selector & 0x40) != 0);
    uint8_t item = 0;
    // Each item byte mod 5 picks the next read.
    while (save.ReadByte(item)) {
        std::string string_value;
        std::vector<std::string> texts;
        std::vector<int32_t> ints;
        int32_t int_value = 0;
        bool ok = true;
        switch (item % 5) {
            case 0:
                ok = save.ReadInt32(int_value);
                break;
            case 1:
                ok = save.ReadText16(string_value);
                break;
            case 2:
                ok = save.ReadText32(string_value);
                break;
            case 3:
                ok = save.ReadTexts(texts);
                break;
            default:
                ok = save.ReadInts(ints);
                break;
        }
        // Stopping at the first failed read keeps the loop finite even when a failed read leaves
        // the position unchanged.
        if (!ok) break;
    }
    return 0;
}
