#pragma once

// A saved record described once. Each record has one function template, `Describe...(io, record)`,
// that lists its items in the order they are stored, each with the save format versions that hold
// it; the same list runs with a SaveRecordWriter to write the record and with a SaveRecordReader
// to read it back, so that writing and reading cannot drift apart. The writer writes the newest
// form (every item still stored); the reader reads the form of the stream's format version and
// leaves the items that version lacks as they are. The record is const when it is written.
//
// The reader stops at the first item that fails (runs past the end, or is refused as damage):
// the items read so far are kept and no later item or step runs. A record may also end its
// reading early without a failure (an impossible count a save ends quietly with).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/stream/save_stream.h"

inline constexpr int16_t kSavedUntilNow = INT16_MAX;

// The save format versions an item is stored in: from `from` on, up to `until`.
struct SavedIn {
    int16_t from = 0;
    int16_t until = kSavedUntilNow;
};
inline constexpr SavedIn kAlwaysSaved{};
constexpr SavedIn SavedFrom(int16_t version) {
    return {version, kSavedUntilNow};
}
constexpr SavedIn SavedUpTo(int16_t version) {
    return {0, version};
}

// How an item with its own encoding was read: whole, whole but ending the record's reading
// without a failure, or failed (the item itself set the stream's overrun flag where it found
// damage).
enum class SavedItemRead : uint8_t { kRead, kEndsRecord, kFailed };

// Writes the newest form: every item that the current version still stores.
class SaveRecordWriter {
  public:
    static constexpr bool kReads = false;

    explicit SaveRecordWriter(SaveStream& stream) : s_(stream) {}

    static constexpr bool Holds(SavedIn v) { return v.until == kSavedUntilNow; }

    void Field(SavedIn v, uint8_t value) {
        if (Holds(v)) s_.WriteByte(value);
    }
    void Field(SavedIn v, int16_t value) {
        if (Holds(v)) s_.WriteInt16(value);
    }
    void Field(SavedIn v, int32_t value) {
        if (Holds(v)) s_.WriteInt32(value);
    }
    template <typename T, size_t N>
    void Field(SavedIn v, const std::array<T, N>& values) {
        for (const T& value : values) Field(v, value);
    }
    // An item stored as `written` and read back into `field`.
    template <typename T>
    void FieldWrittenAs(SavedIn v, const T& /*field*/, T written) {
        Field(v, written);
    }
    // An item a load reads past: the value stays as it is in the running game.
    void NotReadBack(SavedIn v, int32_t written) { Field(v, written); }
    void Text16(SavedIn v, std::string_view text) {
        if (Holds(v)) s_.WriteText16(text);
    }
    void Text32(SavedIn v, std::string_view text) {
        if (Holds(v)) s_.WriteText32(text);
    }
    // A list with its int32 count, merged into the running list when read (see the reader).
    void List(SavedIn v, const std::vector<std::string>& texts) {
        if (Holds(v)) s_.WriteTexts(texts);
    }
    void List(SavedIn v, const std::vector<int32_t>& values) {
        if (Holds(v)) s_.WriteInts(values);
    }
    // An item with its own encoding: `write(stream, record)` writes it and `read(stream, record)`
    // reads it back, telling how it went (a bool, true when read whole, or a SavedItemRead). Both
    // sit side by side in the description; `read` takes the record as `auto&`, so that it is
    // compiled only for reading.
    template <typename Record, typename Write, typename Read>
    void Item(SavedIn v, Record& record, Write&& write, Read&& /*read*/) {
        if (Holds(v)) write(s_, record);
    }
    // An item only older versions store, read by `read(stream, record)`; the newest form has no
    // place for it.
    template <typename Record, typename Read>
    void ItemOfOlderVersions(SavedIn, Record&, Read&&) {}
    // A step a load takes on the record read so far (`step(record)`, taking it as `auto&`), at its
    // place in the order; nothing when writing.
    template <typename Record, typename Step>
    void AfterReading(SavedIn, Record&, Step&&) {}

    bool Succeeded() const { return true; }
    SaveStream& stream() { return s_; }

  private:
    SaveStream& s_;
};

// Reads the form of the stream's version.
class SaveRecordReader {
  public:
    static constexpr bool kReads = true;

    explicit SaveRecordReader(SaveStream& stream) : s_(stream), version_(stream.format_version) {}

    // True when the stream's version stores the item and reading goes on.
    bool Holds(SavedIn v) const {
        return state_ == State::kReading && version_ >= v.from && version_ <= v.until;
    }

    void Field(SavedIn v, uint8_t& value) {
        if (Holds(v)) Check(s_.ReadByte(value));
    }
    void Field(SavedIn v, int16_t& value) {
        if (Holds(v)) Check(s_.ReadInt16(value));
    }
    void Field(SavedIn v, int32_t& value) {
        if (Holds(v)) Check(s_.ReadInt32(value));
    }
    template <typename T, size_t N>
    void Field(SavedIn v, std::array<T, N>& values) {
        for (T& value : values) Field(v, value);
    }
    template <typename T>
    void FieldWrittenAs(SavedIn v, T& field, T /*written*/) {
        Field(v, field);
    }
    void NotReadBack(SavedIn v, int32_t /*written*/) {
        int32_t skipped = 0;
        Field(v, skipped);
    }
    void Text16(SavedIn v, std::string& text) {
        if (Holds(v)) Check(s_.ReadText16(text));
    }
    void Text32(SavedIn v, std::string& text) {
        if (Holds(v)) Check(s_.ReadText32(text));
    }
    // The list grows to the stored count when it is shorter, and the stored entries overwrite it
    // in order; a list that ran out of data is left as it was.
    template <typename T>
    void List(SavedIn v, std::vector<T>& list) {
        if (!Holds(v)) return;
        std::vector<T> stored;
        if constexpr (std::is_same_v<T, std::string>) {
            Check(s_.ReadTexts(stored));
        } else {
            Check(s_.ReadInts(stored));
        }
        if (state_ != State::kReading) return;
        if (list.size() < stored.size()) list.resize(stored.size());
        for (size_t i = 0; i < stored.size(); ++i) list[i] = std::move(stored[i]);
    }
    template <typename Record, typename Write, typename Read>
    void Item(SavedIn v, Record& record, Write&& /*write*/, Read&& read) {
        ItemOfOlderVersions(v, record, read);
    }
    template <typename Record, typename Read>
    void ItemOfOlderVersions(SavedIn v, Record& record, Read&& read) {
        if (!Holds(v)) return;
        const auto outcome = read(s_, record);
        if constexpr (std::is_same_v<decltype(outcome), const bool>) {
            Check(outcome);
        } else if (outcome == SavedItemRead::kEndsRecord) {
            EndQuietly();
        } else if (outcome == SavedItemRead::kFailed) {
            state_ = State::kFailed;
        }
    }
    // Taken when the stream's version holds `v` and everything before it was read.
    template <typename Record, typename Step>
    void AfterReading(SavedIn v, Record& record, Step&& step) {
        if (Holds(v)) step(record);
    }

    // The record's data is damaged: the overrun flag is set and reading stops.
    void Overrun() {
        s_.overrun = true;
        state_ = State::kFailed;
    }
    // The record ends here without a failure: no later item is read.
    void EndQuietly() {
        if (state_ == State::kReading) state_ = State::kEnded;
    }

    bool Succeeded() const { return state_ != State::kFailed; }
    SaveStream& stream() { return s_; }

  private:
    enum class State : uint8_t { kReading, kEnded, kFailed };
    void Check(bool read) {
        if (!read) state_ = State::kFailed;
    }
    SaveStream& s_;
    int16_t version_;
    State state_ = State::kReading;
};
