#pragma once

// The read position over a data file held in memory. Every data file of the game, and
// "Game.ini" and the archive key file, are read item by item through it.
//
// Unlike the files it reads, the stream trusts nothing: an item that would end past the file
// throws DataStreamError and leaves the position where it was, so a truncated or damaged file
// becomes one error that the file's loader reports with the file name.
//
// A stream may hold only the first piece of a larger file (ViewingStart), so that a damaged file
// is judged by its first items before the rest of it is read. An item, or a count checked with
// RequireItems, that fits the file but not the piece throws DataStreamNeedsMore instead: the
// loader's parse is then run again over the whole file (ParseDataFile).

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The little-endian int32 at `bytes`, as every data file stores its integers; inline, for readers
// that take a run of items straight from the bytes after one size check.
inline int32_t LittleEndianInt32At(const uint8_t* bytes) {
    return static_cast<int32_t>(
        static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
        (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24));
}

class DataStreamError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Thrown by a stream over the first piece of a file for an item that lies past the piece but
// within the file. Not a DataStreamError, so that the loaders' reports of damaged files let it
// through to the read that gets the rest.
class DataStreamNeedsMore : public std::exception {
  public:
    const char* what() const noexcept override { return "data lies past the piece read"; }
};

class DataStream {
  public:
    DataStream() = default;
    explicit DataStream(std::vector<uint8_t> bytes)
        : owned_(std::move(bytes)),
          data_(owned_.data()),
          size_(owned_.size()),
          whole_size_(owned_.size()) {}
    // Reads `bytes` where they lie (a file its caller read into memory of its own) instead of a
    // copy: they must stay as they are, and where they are, while the stream reads them.
    static DataStream Viewing(std::span<const uint8_t> bytes) {
        DataStream stream;
        stream.data_ = bytes.data();
        stream.size_ = bytes.size();
        stream.whole_size_ = bytes.size();
        return stream;
    }
    // Reads `bytes`, the first bytes of a file of `whole_size` bytes (at least as many).
    static DataStream ViewingStart(std::span<const uint8_t> bytes, size_t whole_size) {
        DataStream stream = Viewing(bytes);
        stream.whole_size_ = whole_size > bytes.size() ? whole_size : bytes.size();
        return stream;
    }
    // The bytes are fixed when the stream is made, owned or viewed, so that every read goes
    // through one pointer and size. A move keeps them, since a moved vector keeps its storage.
    DataStream(DataStream&& other) noexcept { *this = std::move(other); }
    DataStream& operator=(DataStream&& other) noexcept;
    DataStream(const DataStream&) = delete;
    DataStream& operator=(const DataStream&) = delete;

    // Items; each sets last_size to the bytes it took (1, 4, or the text's stored length). The
    // two smallest are inline: a data file holds hundreds of thousands of them.
    uint8_t ReadByte() {
        if (position >= size_) ThrowPastEnd(position, 1);
        last_size = 1;
        return data_[position++];
    }
    int32_t ReadInt32() {
        if (position > size_ || size_ - position < 4) ThrowPastEnd(position, 4);
        const int32_t value = LittleEndianInt32At(data_ + position);
        position += 4;
        last_size = 4;
        return value;
    }
    // An int32 length that counts the closing NUL, then that many bytes. Code-page text is
    // converted to UTF-8 unless text_is_utf8 is set.
    std::string ReadText();
    // The same, limited to `max_bytes` - 1 bytes of (converted) text, as fixed 512-byte fields
    // are; the cut falls on a UTF-8 character boundary and the whole item is still passed.
    // 0 means no limit.
    std::string ReadTextLimited(size_t max_bytes);
    // ReadText without a copy: a UTF-8 text is a view into the bytes read, valid while they are;
    // a code-page text is converted into `converted`, which the view then shows.
    std::string_view ReadTextView(std::string& converted);
    // Runs of items read in one call, for the rows of a database. As many int32s as `values`
    // holds; throws before reading any when they do not all fit.
    void ReadInt32Run(std::span<int32_t> values);
    // As many texts as `texts` holds, as views of the texts as they lie in the bytes: what
    // ReadTextView gives for UTF-8 texts (a caller converting code-page texts reads them one by
    // one). Throws at the first text that does not fit, after those before it.
    void ReadStoredTextViews(std::span<std::string_view> texts);

    // The bytes held, owned or viewed: the whole file, or its first piece.
    std::span<const uint8_t> Bytes() const { return {data_, size_}; }
    // The size of the file the bytes held begin.
    size_t WholeSize() const { return whole_size_; }
    // Bytes held after the position.
    size_t Remaining() const { return position < size_ ? size_ - position : 0; }
    bool AtEnd() const { return position >= whole_size_; }
    // Throws unless `count` items of at least `item_size` bytes each can still follow: a count
    // read from a file is checked with it before anything is allocated for it. Items that fit
    // the file but not the bytes held throw DataStreamNeedsMore, so that once it returns the
    // items' smallest size lies in Bytes(). Inline, it checks the bytes held alone, with one
    // division: it runs for every list and route command of a file, and the file's whole size
    // matters only once that check fails.
    void RequireItems(int64_t count, size_t item_size) const {
        if (count < 0 ||
            (item_size != 0 && static_cast<uint64_t>(count) > Remaining() / item_size)) {
            ThrowItemsPastBytes(count, item_size);
        }
    }
    // Takes `count` records of a list that is sized before its records are read, each taking at
    // least `smallest_bytes` of the file (an event command 4, a route command 3). The lists of
    // one file together may take no more than the file's bytes: every valid file fits, since its
    // lists lie apart in it, while a list read inside another (a command's route) cannot ask for
    // records that the bytes the outer list still has to read must hold. Throws DataStreamError
    // past that (or for a negative count), before anything is made.
    void TakeRecords(int64_t count, size_t smallest_bytes);
    // The byte at `offset` of the file, -1 past its end, for the few items found at offsets
    // the file gives; throws DataStreamNeedsMore when the byte lies past the bytes held.
    int ByteAt(size_t offset) const {
        if (offset >= whole_size_) return -1;
        if (offset >= size_) throw DataStreamNeedsMore();
        return data_[offset];
    }

    size_t position = 0;
    int last_size = 0;
    bool text_is_utf8 = false;

  private:
    // DataStreamNeedsMore when the item fits the file, else DataStreamError.
    [[noreturn]] void ThrowPastEnd(size_t position, size_t wanted) const;
    // DataStreamNeedsMore when the items fit the file, else DataStreamError.
    [[noreturn]] void ThrowItemsPastBytes(int64_t count, size_t item_size) const;
    // The stored text as it lies in the bytes, before any conversion.
    std::string_view ReadStoredText();

    std::vector<uint8_t> owned_;  // empty while viewing
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t whole_size_ = 0;            // at least size_
    uint64_t record_bytes_taken_ = 0;  // by TakeRecords
};
