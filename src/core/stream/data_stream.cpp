/*
 * Reads items from bytes held in memory and bounds-checks each read before touching the bytes.
 * When a read does not fit, the private throw helpers compare it with the whole file's size. A
 * read that fits the file but not the piece held throws DataStreamNeedsMore, anything else throws
 * DataStreamError, and the position does not move. Every text goes through one inline reader of
 * the stored length and bytes, whose result the public readers return as a view, a converted copy
 * or a cut copy.
 */
#include "core/stream/data_stream.h"

#include <cstring>
#include <string>

#include "core/text/text_encoding.h"

namespace {

// DataStreamNeedsMore when the text fits the file, else DataStreamError.
[[noreturn]] void ThrowTextPastEnd(int32_t length, size_t position, size_t whole_size) {
    if (length >= 0 && position + 4 <= whole_size &&
        static_cast<size_t>(length) <= whole_size - position - 4) {
        throw DataStreamNeedsMore();
    }
    throw DataStreamError("text length " + std::to_string(length) + " at offset " +
                          std::to_string(position) + " runs past the end of the data (" +
                          std::to_string(whole_size) + " bytes)");
}

}  // namespace

DataStream& DataStream::operator=(DataStream&& other) noexcept {
    if (this == &other) return *this;
    // Whether the bytes were owned is checked before the move; owned bytes are then reached
    // through the moved vector, which keeps its storage, while viewed bytes keep the other
    // stream's pointer.
    const bool owned = other.data_ != nullptr && other.data_ == other.owned_.data();
    owned_ = std::move(other.owned_);
    data_ = owned ? owned_.data() : other.data_;
    size_ = other.size_;
    whole_size_ = other.whole_size_;
    position = other.position;
    last_size = other.last_size;
    text_is_utf8 = other.text_is_utf8;
    record_bytes_taken_ = other.record_bytes_taken_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.whole_size_ = 0;
    other.position = 0;
    return *this;
}

void DataStream::ThrowPastEnd(size_t position, size_t wanted) const {
    // E.g. with 100 bytes held of a 1000-byte file, 4 bytes at 98 fit the file and throw
    // DataStreamNeedsMore, while 4 bytes at 998 do not fit and throw DataStreamError.
    if (position <= whole_size_ && wanted <= whole_size_ - position) throw DataStreamNeedsMore();
    throw DataStreamError("data ends inside an item: " + std::to_string(wanted) +
                          " bytes wanted at offset " + std::to_string(position) + " of " +
                          std::to_string(whole_size_));
}

void DataStream::ThrowItemsPastBytes(int64_t count, size_t item_size) const {
    const size_t left = position < whole_size_ ? whole_size_ - position : 0;
    // The count is compared by division, so count times item_size cannot overflow; an item size of
    // 0 fits any non-negative count.
    if (count >= 0 && (item_size == 0 || static_cast<uint64_t>(count) <= left / item_size)) {
        throw DataStreamNeedsMore();
    }
    throw DataStreamError("count " + std::to_string(count) + " at offset " +
                          std::to_string(position) + " cannot fit in the " + std::to_string(left) +
                          " bytes left");
}

void DataStream::TakeRecords(int64_t count, size_t smallest_bytes) {
    // The check below keeps record_bytes_taken_ at or under whole_size_, so this subtraction
    // cannot wrap.
    const uint64_t left = whole_size_ - record_bytes_taken_;
    if (count < 0 ||
        (smallest_bytes != 0 && static_cast<uint64_t>(count) > left / smallest_bytes)) {
        throw DataStreamError("count " + std::to_string(count) + " at offset " +
                              std::to_string(position) + " makes more records than the " +
                              std::to_string(whole_size_) + " bytes of the file hold");
    }
    record_bytes_taken_ += static_cast<uint64_t>(count) * smallest_bytes;
}

void DataStream::ReadInt32Run(std::span<int32_t> values) {
    if (values.empty()) return;
    // Dividing the bytes left by 4 avoids multiplying the run's length: 10 bytes left hold 2
    // int32s, so a run of 3 throws before any value is read.
    if (position > size_ || (size_ - position) / 4 < values.size()) {
        ThrowPastEnd(position, values.size() * 4);
    }
    const uint8_t* bytes = data_ + position;
    for (int32_t& value : values) {
        value = LittleEndianInt32At(bytes);
        bytes += 4;
    }
    position += values.size() * 4;
    last_size = 4;
}

std::string DataStream::ReadText() {
    return ReadTextLimited(0);
}

// Inline, and reads its length without a call to ReadInt32: a text is the item most files hold
// most of, and the rows of a database read many in a run.
inline std::string_view DataStream::ReadStoredText() {
    if (position > size_ || size_ - position < 4) {
        ThrowPastEnd(position, 4);
    }
    const int32_t length = LittleEndianInt32At(data_ + position);
    const size_t text_start = position + 4;
    // A negative length, or one that runs past the bytes held, throws before the position moves.
    if (length < 0 || static_cast<size_t>(length) > size_ - text_start) {
        ThrowTextPastEnd(length, position, whole_size_);
    }
    const char* bytes = reinterpret_cast<const char*>(data_ + text_start);
    // The stored length counts the closing NUL; the text ends at the first NUL inside it.
    size_t text_size = length > 0 ? strnlen(bytes, static_cast<size_t>(length) - 1) : 0;
    // The position passes the whole stored length, NULs included: a length of 6 over "abc" and
    // three NULs gives "abc" and moves the position 10 bytes.
    position = text_start + static_cast<size_t>(length);
    last_size = length;
    return std::string_view(bytes, text_size);
}

void DataStream::ReadStoredTextViews(std::span<std::string_view> texts) {
    for (std::string_view& text : texts) text = ReadStoredText();
}

std::string_view DataStream::ReadTextView(std::string& converted) {
    const std::string_view stored = ReadStoredText();
    if (text_is_utf8) return stored;
    // The converted text lives in the caller's string, so the returned view stays valid after this
    // call.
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
        // E.g. with max_bytes 512 and a 600-byte text, cut starts at 511 and steps back over
        // continuation bytes (10xxxxxx), so a sequence split by the limit is dropped whole.
        while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
    }
    return text;
}
