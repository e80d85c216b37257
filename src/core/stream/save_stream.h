#pragma once

// The bounded channel over a save file's body. Writing runs twice: a measuring pass that only
// advances the position, then a storing pass into a buffer of the measured size. Reading is
// bounded: an item that would end past `end` sets `overrun` and fails, leaving the position
// before that item, and the section reader gives up at once.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class SaveStream {
  public:
    // Writing. During the measuring pass nothing is stored.
    void WriteByte(uint8_t value);
    void WriteInt16(int16_t value);
    void WriteInt32(int32_t value);
    void WriteText16(std::string_view text);  // int16 length counting the NUL, bytes, NUL
    void WriteText32(std::string_view text);  // int32 length counting the NUL, bytes, NUL
    void WriteTexts(const std::vector<std::string>& texts);  // int32 count, then text32 each
    void WriteInts(const std::vector<int32_t>& values);      // int32 count, then int32 each
    // Each value as an int32, one after the other (no count): large tables in one step.
    void WriteInt32Run(std::span<const int32_t> values);

    // Bounded reading; false (and `overrun` set) when the item would end past `end`.
    bool ReadByte(uint8_t& value);
    bool ReadInt16(int16_t& value);
    bool ReadInt32(int32_t& value);
    // `values.size()` int32 values at once; nothing is read when they do not all fit.
    bool ReadInt32Run(std::span<int32_t> values);
    // Texts of a save whose texts are not UTF-8 are converted from the game's code page, keeping
    // encoded display codes.
    bool ReadText16(std::string& text);
    bool ReadText32(std::string& text);
    // Lists: the list grows to the stored count when it is shorter, and its entries are then
    // overwritten in order (a longer list keeps its tail). A count that cannot fit in the data
    // left is an overrun; a negative count reads as 0.
    bool ReadTexts(std::vector<std::string>& texts);
    bool ReadInts(std::vector<int32_t>& values);

    // Starts the measuring pass (position 0, nothing stored).
    void BeginMeasure();
    // Starts the storing pass into a buffer of the measured size.
    void BeginStore();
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
    void Store(const void* bytes, size_t size);
    void StoreText(std::string_view text);
    bool Fits(size_t size);
    bool ReadTextBytes(size_t start, int64_t length, std::string& text);
    bool ReadCount(int32_t& count, size_t min_item_size);
};
