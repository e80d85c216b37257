#pragma once

// The bounded channel over a save file's body. Writing stores into a buffer that grows as it
// goes; a measuring pass that only advances the position tells a section's size without storing
// it. Reading is
// bounded: an item that would end past `end` sets `overrun` and fails, leaving the position
// before that item, and the section reader gives up at once.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SaveStream {
  public:
    // Writing. During the measuring pass nothing is stored.
    void WriteByte(uint8_t value) { Store(&value, 1); }
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        const uint8_t bytes[4] = {static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                                  static_cast<uint8_t>(bits >> 16),
                                  static_cast<uint8_t>(bits >> 24)};
        Store(bytes, 4);
    }
    void WriteText16(std::string_view text);  // int16 length counting the NUL, bytes, NUL
    void WriteText32(std::string_view text);  // int32 length counting the NUL, bytes, NUL
    void WriteTexts(const std::vector<std::string>& texts);  // int32 count, then text32 each
    void WriteInts(const std::vector<int32_t>& values);      // int32 count, then int32 each
    // Each value as an int32, one after the other (no count): large tables in one step.
    void WriteInt32Run(std::span<const int32_t> values);

    // Bounded reading; false (and `overrun` set) when the item would end past `end`.
    bool ReadByte(uint8_t& value) {
        if (!Fits(1)) return false;
        value = buffer[position];
        position += 1;
        last_size = 1;
        return true;
    }
    bool ReadInt16(int16_t& value);
    bool ReadInt32(int32_t& value) {
        if (!Fits(4)) return false;
        const uint8_t* bytes = buffer.data() + position;
        value = static_cast<int32_t>(
            static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
            (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
        position += 4;
        last_size = 4;
        return true;
    }
    // `values.size()` int32 values at once; nothing is read when they do not all fit.
    bool ReadInt32Run(std::span<int32_t> values) {
        if (values.size() > SIZE_MAX / 4 || !Fits(values.size() * 4)) return false;
        const uint8_t* bytes = buffer.data() + position;
        if constexpr (std::endian::native == std::endian::little) {
            // The file's order is the machine's.
            if (!values.empty()) std::memcpy(values.data(), bytes, values.size() * 4);
        } else {
            for (size_t i = 0; i < values.size(); ++i, bytes += 4) {
                values[i] = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) |
                                                 (static_cast<uint32_t>(bytes[1]) << 8) |
                                                 (static_cast<uint32_t>(bytes[2]) << 16) |
                                                 (static_cast<uint32_t>(bytes[3]) << 24));
            }
        }
        position += values.size() * 4;
        last_size = 4;
        return true;
    }
    // Texts of a save whose texts are not UTF-8 are converted from the game's code page, keeping
    // encoded display codes.
    bool ReadText16(std::string& text);
    bool ReadText32(std::string& text);
    // The same text without a copy: a view into the body, or into `converted` when the text had
    // to be converted. The view lasts until the stream or `converted` changes.
    bool ReadText32View(std::string_view& text, std::string& converted);
    // `texts.size()` texts one after the other, each as a view into the body (up to its first
    // NUL), as ReadText32View reads them from a save whose texts are UTF-8: no text is
    // converted. Rows of many short texts are read in one step. On an overrun the texts before
    // the one that does not fit are read and the position is left before that one.
    bool ReadStoredText32Views(std::span<std::string_view> texts) {
        const uint8_t* const body = buffer.data();
        size_t at = position;
        for (std::string_view& text : texts) {
            if (at > end || end - at < 4) return OverrunAt(at);
            const uint8_t* length_bytes = body + at;
            const int32_t length =
                static_cast<int32_t>(static_cast<uint32_t>(length_bytes[0]) |
                                     (static_cast<uint32_t>(length_bytes[1]) << 8) |
                                     (static_cast<uint32_t>(length_bytes[2]) << 16) |
                                     (static_cast<uint32_t>(length_bytes[3]) << 24));
            if (length < 0 || static_cast<size_t>(length) > end - at - 4) return OverrunAt(at);
            const char* bytes = reinterpret_cast<const char*>(length_bytes + 4);
            const size_t limit = length > 0 ? static_cast<size_t>(length) - 1 : 0;
            text = {bytes, TextBytesBeforeNulInBody(bytes, limit, end - at - 4)};
            at += 4 + static_cast<size_t>(length);
            last_size = static_cast<int>(length);
        }
        position = at;
        return true;
    }
    // Lists: the list grows to the stored count when it is shorter, and its entries are then
    // overwritten in order (a longer list keeps its tail). A count that cannot fit in the data
    // left is an overrun; a negative count reads as 0.
    bool ReadTexts(std::vector<std::string>& texts);
    bool ReadInts(std::vector<int32_t>& values);

    // Starts the measuring pass (position 0, nothing stored).
    void BeginMeasure();
    // Starts the storing pass into a buffer of the measured size.
    void BeginStore();
    // Starts storing without a measuring pass; the body is the first `position` bytes of the
    // buffer when the writing ends. The buffer the stream holds is written over as it is, neither
    // cleared nor filled: a buffer kept from an earlier body of about the same size takes the
    // new one without an allocation, and its bytes past the new body are left as they were.
    void BeginGrowingStore();
    // Starts reading `bytes`.
    void BeginRead(std::vector<uint8_t> bytes, int16_t file_format_version, bool utf8);

    std::vector<uint8_t> buffer;
    size_t position = 0;
    size_t end = 0;
    bool overrun = false;
    bool measure_only = false;
    int last_size = 0;
    int16_t format_version = 0;
    bool texts_are_utf8 = true;
    // Set while database sections are read or written: the shared database row and type
    // readers then use this stream instead of the DataStream.
    bool selector = false;

  private:
    // Starts a pass at the first byte of the buffer as it is: storing (growing by doubling past
    // its end when `growing`) or reading.
    void StartOverBuffer(bool growing);
    // Written and read item by item, so these stay inline.
    void Store(const void* bytes, size_t size) {
        if (!measure_only) {
            if (position + size > buffer.size()) Grow(position + size);
            std::memcpy(buffer.data() + position, bytes, size);
        }
        position += size;
        last_size = static_cast<int>(size);
    }
    // A writer that writes more in the storing pass than it measured still stays inside the
    // buffer; the body simply grows. Without a measuring pass it grows by doubling, and the
    // bytes past `position` are not part of the body.
    void Grow(size_t size) {
        buffer.resize(grows_by_doubling ? std::max(size, 2 * buffer.size()) : size);
        end = buffer.size();
    }
    void StoreText(std::string_view text);
    bool grows_by_doubling = false;
    bool Fits(size_t size) {
        if (position > end || size > end - position) {
            overrun = true;
            return false;
        }
        return true;
    }
    bool OverrunAt(size_t at) {
        position = at;
        overrun = true;
        return false;
    }
    // strnlen, without the call for the short texts that most cells and names are.
    static size_t TextBytesBeforeNul(const char* bytes, size_t limit) {
        constexpr size_t kShortText = 16;
        if (limit > kShortText) return strnlen(bytes, limit);
        size_t size = 0;
        while (size < limit && bytes[size] != 0) ++size;
        return size;
    }
    // The same eight bytes at a time, for texts in the body: `readable` bytes from `bytes` on
    // (at least `limit`) lie inside it, so that a short text is looked at in one read.
    static size_t TextBytesBeforeNulInBody(const char* bytes, size_t limit, size_t readable) {
        if constexpr (std::endian::native != std::endian::little) {
            return TextBytesBeforeNul(bytes, limit);
        }
        uint64_t word;
        if (limit < 8) {
            if (readable < 8) return TextBytesBeforeNul(bytes, limit);
            std::memcpy(&word, bytes, 8);
            // A zero past the limit does not end the text.
            return std::min(FirstZeroByte(word), limit);
        }
        size_t at = 0;
        for (; at + 8 <= limit; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            const size_t zero = FirstZeroByte(word);
            if (zero < 8) return at + zero;
        }
        if (at == limit) return limit;
        // The last bytes, in a read that ends at the limit; those before `at` hold no NUL.
        std::memcpy(&word, bytes + limit - 8, 8);
        return limit - 8 + FirstZeroByte(word);
    }
    // The index of the first zero byte of a little-endian word, 8 when it has none. A byte above
    // the first zero may be flagged too, never one below it.
    static size_t FirstZeroByte(uint64_t word) {
        const uint64_t found = (word - 0x0101010101010101u) & ~word & 0x8080808080808080u;
        return found == 0 ? 8 : static_cast<size_t>(std::countr_zero(found)) / 8;
    }
    // The text's bytes up to its first NUL, as stored.
    bool ReadTextView(size_t start, int64_t length, std::string_view& text);
    bool ReadTextBytes(size_t start, int64_t length, std::string& text);
    bool ReadCount(int32_t& count, size_t min_item_size);
};
