/*
 * Encodes and decodes a save body over one buffer: little-endian integers, texts stored with a
 * length that counts their closing NUL, and counted lists. The Begin functions set up the passes:
 * measuring (only the position advances), storing (into a buffer sized from the measured position,
 * or one that grows), and reading (bounded by `end`). A failed read returns false with `overrun`
 * set, and text and count reads move the position back to the item's start. Texts of a save that
 * is not UTF-8 are converted from the code page after they are read.
 */
#include "core/stream/save_stream.h"

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/text/text_encoding.h"

void SaveStream::WriteInt16(int16_t value) {
    uint16_t bits = static_cast<uint16_t>(value);
    uint8_t bytes[2] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8)};
    Store(bytes, 2);
}

// Makes room once for the whole run, then writes each value low byte first. The measuring pass
// only advances the position. `last_size` is the size of one value, not of the run.
void SaveStream::WriteInt32Run(std::span<const int32_t> values) {
    const size_t size = values.size() * 4;
    if (!measure_only) {
        if (position + size > buffer.size()) Grow(position + size);
        uint8_t* bytes = buffer.data() + position;
        for (int32_t value : values) {
            const uint32_t bits = static_cast<uint32_t>(value);
            bytes[0] = static_cast<uint8_t>(bits);
            bytes[1] = static_cast<uint8_t>(bits >> 8);
            bytes[2] = static_cast<uint8_t>(bits >> 16);
            bytes[3] = static_cast<uint8_t>(bits >> 24);
            bytes += 4;
        }
    }
    position += size;
    last_size = 4;
}

void SaveStream::WriteText16(std::string_view text) {
    // The length field holds 16 bits; a longer text is cut so that the file stays readable.
    text = text.substr(0, 0x7FFE);
    // Cutting the text at 0x7FFE bytes gives a length of at most 0x7FFF, the largest int16, so the
    // stored length never turns negative.
    WriteInt16(static_cast<int16_t>(text.size() + 1));
    StoreText(text);
}

void SaveStream::WriteText32(std::string_view text) {
    WriteInt32(static_cast<int32_t>(text.size() + 1));
    StoreText(text);
}

void SaveStream::StoreText(std::string_view text) {
    // The size counts the NUL stored after the bytes; for example, "ab" takes 3 bytes.
    size_t size = text.size() + 1;
    if (!measure_only) {
        if (position + size > buffer.size()) Grow(position + size);
        std::memcpy(buffer.data() + position, text.data(), text.size());
        buffer[position + text.size()] = 0;
    }
    position += size;
    last_size = static_cast<int>(size);
}

void SaveStream::WriteTexts(const std::vector<std::string>& texts) {
    WriteInt32(static_cast<int32_t>(texts.size()));
    for (const std::string& text : texts) {
        WriteText32(text);
    }
}

void SaveStream::WriteInts(const std::vector<int32_t>& values) {
    WriteInt32(static_cast<int32_t>(values.size()));
    for (int32_t value : values) {
        WriteInt32(value);
    }
}

bool SaveStream::ReadInt16(int16_t& value) {
    if (!Fits(2)) {
        return false;
    }
    // Low byte first: the bytes 0x34 0x12 give 0x1234, and the cast to int16 restores the sign.
    value = static_cast<int16_t>(buffer[position] | (buffer[position + 1] << 8));
    position += 2;
    last_size = 2;
    return true;
}

bool SaveStream::ReadTextView(size_t start, int64_t length, std::string_view& text) {
    // A negative length cannot be read any more than one past the end can.
    if (length < 0 || !Fits(static_cast<size_t>(length))) {
        overrun = true;
        position = start;
        return false;
    }
    const char* bytes = reinterpret_cast<const char*>(buffer.data() + position);
    // The length counts the NUL, so at most length−1 bytes are scanned, and the text ends at any
    // earlier NUL. For example, length 4 over "ab\0\0" gives "ab" and advances 4; length 0 gives
    // an empty text and advances nothing.
    text = {bytes, length > 0 ? TextBytesBeforeNul(bytes, static_cast<size_t>(length) - 1) : 0};
    position += static_cast<size_t>(length);
    last_size = static_cast<int>(length);
    return true;
}

bool SaveStream::ReadTextBytes(size_t start, int64_t length, std::string& text) {
    std::string_view bytes;
    if (!ReadTextView(start, length, bytes)) return false;
    text.assign(bytes);
    if (!texts_are_utf8) text = CodePageToUtf8Encoded(text, CurrentLocaleName());
    return true;
}

bool SaveStream::ReadText16(std::string& text) {
    size_t start = position;
    int16_t length = 0;
    return ReadInt16(length) && ReadTextBytes(start, length, text);
}

bool SaveStream::ReadText32(std::string& text) {
    size_t start = position;
    int32_t length = 0;
    return ReadInt32(length) && ReadTextBytes(start, length, text);
}

bool SaveStream::ReadText32View(std::string_view& text, std::string& converted) {
    size_t start = position;
    int32_t length = 0;
    if (!ReadInt32(length) || !ReadTextView(start, length, text)) return false;
    if (!texts_are_utf8) {
        // The converted bytes live in `converted` so that the view stays valid after this returns.
        converted = CodePageToUtf8Encoded(std::string(text), CurrentLocaleName());
        text = converted;
    }
    return true;
}

bool SaveStream::ReadCount(int32_t& count, size_t min_item_size) {
    size_t start = position;
    if (!ReadInt32(count)) {
        return false;
    }
    // A negative count is read as an empty list rather than refused.
    if (count < 0) {
        count = 0;
    }
    // Each entry takes at least min_item_size bytes, so a count that cannot fit is refused
    // before any room is made for it.
    if (static_cast<size_t>(count) > (end - position) / min_item_size) {
        overrun = true;
        position = start;
        return false;
    }
    return true;
}

namespace {

// The entries of a list whose count has been read: the list grows to the count when it is
// shorter, and its entries are overwritten in order.
template <typename Item, typename ReadItem>
bool ReadListEntries(std::vector<Item>& items, int32_t count, ReadItem read_item) {
    if (items.size() < static_cast<size_t>(count)) {
        items.resize(count);
    }
    for (int32_t i = 0; i < count; ++i) {
        // On a failed entry, earlier entries are already overwritten; later ones keep their old
        // values, or the defaults added by the resize.
        if (!read_item(items[i])) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool SaveStream::ReadTexts(std::vector<std::string>& texts) {
    int32_t count = 0;
    // A minimum of 4 because every text32 has at least its 4-byte length.
    return ReadCount(count, 4) &&
           ReadListEntries(texts, count, [this](std::string& text) { return ReadText32(text); });
}

bool SaveStream::ReadInts(std::vector<int32_t>& values) {
    int32_t count = 0;
    return ReadCount(count, 4) &&
           ReadListEntries(values, count, [this](int32_t& value) { return ReadInt32(value); });
}

void SaveStream::BeginMeasure() {
    // With the buffer empty and `end` 0, only the position advances, and it ends as the measured
    // size.
    buffer.clear();
    grows_by_doubling = false;
    position = 0;
    end = 0;
    overrun = false;
    measure_only = true;
    last_size = 0;
}

void SaveStream::StartOverBuffer(bool growing) {
    // The pass is bounded by the buffer as it stands; while storing, Grow moves `end` along with
    // the buffer.
    end = buffer.size();
    position = 0;
    overrun = false;
    measure_only = false;
    grows_by_doubling = growing;
    last_size = 0;
}

void SaveStream::BeginStore() {
    // The buffer takes the measured size, zero-filled, before the position returns to 0 for
    // storing.
    buffer.assign(position, 0);
    StartOverBuffer(false);
}

void SaveStream::BeginGrowingStore() {
    StartOverBuffer(true);
}

void SaveStream::BeginRead(std::vector<uint8_t> bytes, int16_t file_format_version, bool utf8) {
    buffer = std::move(bytes);
    StartOverBuffer(false);
    format_version = file_format_version;
    texts_are_utf8 = utf8;
}
