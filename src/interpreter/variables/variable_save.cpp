#include "interpreter/variables/variable_save.h"

#include <algorithm>
#include <string_view>

#include "core/random/game_random.h"
#include "core/stream/save_record.h"
#include "core/stream/save_stream.h"
#include "interpreter/text/message_text.h"

namespace {

// A table's reader goes on with the next table (kRead), ends the section at an impossible count
// quietly (kEndsRecord), or fails where an item ran past the data (overrun flag set).
using enum SavedItemRead;

// Texts have 16-bit lengths before 111 and 32-bit ones since; two-byte display codes before 125.
constexpr SavedIn kText16 = SavedUpTo(110);
constexpr SavedIn kText32 = SavedFrom(111);

template <typename Io, typename Text>
void DescribeText(Io& io, Text& text) {
    io.Text16(kText16, text);
    // Written cut to the longest text a save keeps.
    io.Item(
        kText32, text,
        [](SaveStream& s, const std::string& t) {
            s.WriteText32(std::string_view(t).substr(0, kMaxSavedTextBytes));
        },
        [](SaveStream& s, auto& t) { return s.ReadText32(t); });
    io.AfterReading(SavedUpTo(124), text,
                    [](auto& t) { t = ConvertOldControlTokens(std::move(t)); });
}

void WriteText(SaveStream& s, const std::string& text) {
    SaveRecordWriter writer(s);
    DescribeText(writer, text);
}

bool ReadText(SaveStream& s, std::string& text) {
    SaveRecordReader reader(s);
    DescribeText(reader, text);
    return reader.Succeeded();
}

// The fewest bytes a text of the stream's version takes: its length.
size_t SmallestText(const SaveStream& s) {
    return s.format_version <= kText16.until ? 2 : 4;
}

// A count followed by at least `entry_size` bytes per entry: more than the data left can hold
// is an overrun, so nothing is sized beyond what the file holds.
bool Holds(SaveStream& s, int64_t count, size_t entry_size) {
    const size_t left = s.position <= s.end ? s.end - s.position : 0;
    if (count >= 0 && uint64_t(count) <= left / entry_size) return true;
    s.overrun = true;
    return false;
}

// At most 255 values, after their count in a byte.
void WriteShortList(SaveStream& s, const std::vector<int32_t>& values) {
    const size_t n = std::min<size_t>(values.size(), 255);
    s.WriteByte(uint8_t(n));
    for (size_t i = 0; i < n; ++i) s.WriteInt32(values[i]);
}

void WriteShortList(SaveStream& s, const std::vector<std::string>& texts) {
    const size_t n = std::min<size_t>(texts.size(), 255);
    s.WriteByte(uint8_t(n));
    for (size_t i = 0; i < n; ++i) WriteText(s, texts[i]);
}

bool ReadValues(SaveStream& s, std::vector<int32_t>& values, size_t count) {
    if (!Holds(s, int64_t(count), 4)) return false;
    values.resize(count);
    for (int32_t& value : values) s.ReadInt32(value);
    return true;
}

bool ReadTexts(SaveStream& s, std::vector<std::string>& texts, size_t count) {
    if (!Holds(s, int64_t(count), SmallestText(s))) return false;
    texts.resize(count);
    for (std::string& text : texts)
        if (!ReadText(s, text)) return false;
    return true;
}

SavedItemRead ReadMapSelfTable(SaveStream& s, VariableStore& store) {
    int32_t maps = 0;
    if (!s.ReadInt32(maps)) return kFailed;
    if (maps < 0) return kEndsRecord;
    if (!Holds(s, maps, 4)) return kFailed;
    store.MapSelfTable.resize(size_t(maps));
    for (auto& events : store.MapSelfTable) {
        int32_t event_count = 0;
        if (!s.ReadInt32(event_count)) return kFailed;
        if (event_count < 0) return kEndsRecord;
        if (!Holds(s, event_count, 1)) return kFailed;
        events.resize(size_t(event_count));
        for (auto& values : events) {
            uint8_t n = 0;
            if (!s.ReadByte(n) || !ReadValues(s, values, n)) return kFailed;
        }
    }
    return kRead;
}

SavedItemRead ReadNumberSets(SaveStream& s, VariableStore& store) {
    int32_t sets = 0;
    if (!s.ReadInt32(sets)) return kFailed;
    if (sets < 0 || sets > 9999) return kEndsRecord;
    store.NumberSets.resize(size_t(sets));
    for (auto& set : store.NumberSets) {
        int32_t count = 0;
        if (!s.ReadInt32(count)) return kFailed;
        if (count < 0) return kEndsRecord;
        if (!Holds(s, count, 4)) return kFailed;
        // A set never shrinks: a game whose database now asks for more keeps its larger set.
        if (set.size() < size_t(count)) set.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) s.ReadInt32(set[size_t(i)]);
        std::fill(set.begin() + count, set.end(), 0);
    }
    return kRead;
}

SavedItemRead ReadStringVariables(SaveStream& s, VariableStore& store) {
    int32_t count = 0;
    if (!s.ReadInt32(count)) return kFailed;
    if (count < 0) return kEndsRecord;
    if (!Holds(s, count, SmallestText(s))) return kFailed;
    auto& texts = store.StringVariables;
    if (texts.size() < size_t(count)) texts.resize(size_t(count));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i >= size_t(count)) {
            texts[i].clear();
        } else if (!ReadText(s, texts[i])) {
            return kFailed;
        }
    }
    return kRead;
}

// The per-common-event tables: entries of the saved events, and for events loaded now but not
// in the save, `fresh` entries.
template <typename Entry, typename ReadEntry>
SavedItemRead ReadCommonTable(SaveStream& s, std::vector<Entry>& table, const VariableStore& store,
                              const Entry& fresh, ReadEntry read_entry) {
    const int32_t loaded = std::max<int32_t>(0, store.Host->CommonEventCount());
    int32_t count = 0;
    if (!s.ReadInt32(count)) return kFailed;
    if (count < 0 || count > 10000) return kEndsRecord;
    if (!Holds(s, count, 1)) return kFailed;
    if (count < loaded) {
        table.resize(size_t(loaded));
        std::fill(table.begin() + count, table.end(), fresh);
    } else {
        table.resize(size_t(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t n = 0;
        if (!s.ReadByte(n) || !read_entry(s, table[size_t(i)], n)) return kFailed;
    }
    return kRead;
}

// Every table of the section in the order it is stored. `Store` is const when writing; the
// random state is written as the game's generator holds it and restored with `restore_random`.
template <typename Io, typename Store>
void DescribeVariables(Io& io, Store& store, bool restore_random) {
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore&) { s.WriteInt32(GameRandom(kGameRandomGet)); },
        [restore_random](SaveStream& s, auto&) {
            int32_t random_state = 0;
            if (!s.ReadInt32(random_state)) return false;
            if (restore_random) GameRandom(kGameRandomSet, random_state);
            return true;
        });
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore& w) {
            s.WriteInt32(int32_t(w.MapSelfTable.size()));
            for (const auto& events : w.MapSelfTable) {
                s.WriteInt32(int32_t(events.size()));
                for (const auto& values : events) WriteShortList(s, values);
            }
        },
        [](SaveStream& s, auto& read) { return ReadMapSelfTable(s, read); });
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore& w) {
            s.WriteInt32(int32_t(w.NumberSets.size()));
            for (const auto& set : w.NumberSets) {
                s.WriteInt32(int32_t(set.size()));
                for (int32_t value : set) s.WriteInt32(value);
            }
        },
        [](SaveStream& s, auto& read) { return ReadNumberSets(s, read); });
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore& w) {
            s.WriteInt32(int32_t(w.StringVariables.size()));
            for (const std::string& text : w.StringVariables) WriteText(s, text);
        },
        [](SaveStream& s, auto& read) { return ReadStringVariables(s, read); });
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore& w) {
            s.WriteInt32(int32_t(w.CommonSelfNumbers.size()));
            // A table not made yet is saved as the new one it stands for.
            static const std::vector<int32_t> kNewTable(VariableStore::kCommonSelfNumberCount, 0);
            for (const auto& values : w.CommonSelfNumbers)
                WriteShortList(s, values.empty() ? kNewTable : values);
        },
        [](SaveStream& s, auto& read) {
            // Events the save does not hold get tables not made yet.
            return ReadCommonTable(s, read.CommonSelfNumbers, read, std::vector<int32_t>(),
                                   ReadValues);
        });
    io.Item(
        kAlwaysSaved, store,
        [](SaveStream& s, const VariableStore& w) {
            s.WriteInt32(int32_t(w.CommonSelfStrings.size()));
            static const std::vector<std::string> kNewTable(VariableStore::kCommonSelfTextCount);
            for (size_t i = 0; i < w.CommonSelfStrings.size(); ++i) {
                WriteShortList(s, w.CommonSelfTextsNotMade(i) ? kNewTable : w.CommonSelfStrings[i]);
            }
        },
        [](SaveStream& s, auto& read) {
            return ReadCommonTable(s, read.CommonSelfStrings, read, std::vector<std::string>(),
                                   ReadTexts);
        });
}

}  // namespace

bool SaveVariables(const VariableStore& store, SaveStream& s) {
    SaveRecordWriter writer(s);
    DescribeVariables(writer, store, false);
    return writer.Succeeded();
}

bool LoadVariables(VariableStore& store, SaveStream& s, bool restore_random) {
    SaveRecordReader reader(s);
    DescribeVariables(reader, store, restore_random);
    return reader.Succeeded();
}
