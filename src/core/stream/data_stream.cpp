#include "core/stream/data_stream.h"

#include <cstring>
#include <string>

#include "core/text/text_encoding.h"

namespace {

[[noreturn]] void ThrowPastEnd(size_t position, size_t wanted, size_t size) {
    throw DataStreamError("data ends inside an item: " + std::to_string(wanted) +
                          " bytes wanted at offset " + std::to_string(position) + " of " +
                          std::to_string(size));
}

}  // namespace

uint8_t DataStream::ReadByte() {
    const std::span<const uint8_t> bytes = Bytes();
    if (position >= bytes.size()) {
        ThrowPastEnd(position, 1, bytes.size());
    }
    last_size = 1;
    return bytes[position++];
}

int32_t DataStream::ReadInt32() {
    const std::span<const uint8_t> bytes = Bytes();
    if (position > bytes.size() || bytes.size() - position < 4) {
        ThrowPastEnd(position, 4, bytes.size());
    }
    uint32_t value = static_cast<uint32_t>(bytes[position]) |
                     (static_cast<uint32_t>(bytes[position + 1]) << 8) |
                     (static_cast<uint32_t>(bytes[position + 2]) << 16) |
                     (static_cast<uint32_t>(bytes[position + 3]) << 24);
    position += 4;
    last_size = 4;
    return static_cast<int32_t>(value);
}

std::string DataStream::ReadText() {
    return ReadTextLimited(0);
}

std::string_view DataStream::ReadStoredText() {
    size_t start = position;
    int32_t length = ReadInt32();
    if (length < 0 || static_cast<size_t>(length) > Remaining()) {
        position = start;
        throw DataStreamError("text length " + std::to_string(length) + " at offset " +
                              std::to_string(start) + " runs past the end of the data (" +
                              std::to_string(Bytes().size()) + " bytes)");
    }
    const char* bytes = reinterpret_cast<const char*>(Bytes().data() + position);
    // The stored length counts the closing NUL; the text ends at the first NUL inside it.
    size_t text_size = length > 0 ? strnlen(bytes, static_cast<size_t>(length) - 1) : 0;
    position += static_cast<size_t>(length);
    last_size = length;
    return std::string_view(bytes, text_size);
}

std::string_view DataStream::ReadTextView(std::string& converted) {
    const std::string_view stored = ReadStoredText();
    if (text_is_utf8) return stored;
    converted = CodePageToUtf8(CurrentLocaleName(), stored);
    return converted;
}

std::string DataStream::ReadTextLimited(size_t max_bytes) {
    std::string text(ReadStoredText());
    if (!text_is_utf8) {
        text = CodePageToUtf8(CurrentLocaleName(), text);
    }
    if (max_bytes > 0 && text.size() > max_bytes - 1) {
        // Cut at a character boundary so that the field never ends inside a UTF-8 sequence.
        size_t cut = max_bytes - 1;
        while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}

void DataStream::RequireItems(int64_t count, size_t item_size) const {
    size_t remaining = Remaining();
    bool fits =
        count >= 0 && (item_size == 0 || static_cast<uint64_t>(count) <= remaining / item_size);
    if (!fits) {
        throw DataStreamError("count " + std::to_string(count) + " at offset " +
                              std::to_string(position) + " cannot fit in the " +
                              std::to_string(remaining) + " bytes left");
    }
}
