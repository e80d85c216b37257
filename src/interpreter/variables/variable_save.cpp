#include "interpreter/variables/variable_save.h"

#include <algorithm>
#include <string_view>

#include "core/random/game_random.h"
#include "core/stream/save_stream.h"
#include "interpreter/text/message_text.h"

namespace {

// How a table's reader left the section: go on with the next table, the section ended at an
// impossible count (quietly), or an item ran past the data (overrun flag set).
enum class Step { Next, Ended, Overrun };

void WriteCutText(SaveStream& s, const std::string& text) {
    s.WriteText32(std::string_view(text).substr(0, kMaxSavedTextBytes));
}

// A count followed by at least `entry_size` bytes per entry: more than the data left can hold
// is an overrun, so nothing is sized beyond what the file holds.
bool Holds(SaveStream& s, int64_t count, size_t entry_size) {
    const size_t left = s.position <= s.end ? s.end - s.position : 0;
    if (count >= 0 && uint64_t(count) <= left / entry_size) return true;
    s.overrun = true;
    return false;
}

// Texts of older saves: 16-bit lengths before version 111; two-byte display codes before 125.
bool ReadSavedText(SaveStream& s, std::string& text) {
    const bool ok = s.format_version < 111 ? s.ReadText16(text) : s.ReadText32(text);
    if (ok && s.format_version < 125) text = ConvertOldControlTokens(std::move(text));
    return ok;
}

bool ReadValues(SaveStream& s, std::vector<int32_t>& values, size_t count) {
    if (!Holds(s, int64_t(count), 4)) return false;
    values.resize(count);
    for (int32_t& value : values) s.ReadInt32(value);
    return true;
}

Step ReadMapSelfTable(SaveStream& s, VariableStore& store) {
    int32_t maps = 0;
    if (!s.ReadInt32(maps)) return Step::Overrun;
    if (maps < 0) return Step::Ended;
    if (!Holds(s, maps, 4)) return Step::Overrun;
    store.MapSelfTable.resize(size_t(maps));
    for (auto& events : store.MapSelfTable) {
        int32_t event_count = 0;
        if (!s.ReadInt32(event_count)) return Step::Overrun;
        if (event_count < 0) return Step::Ended;
        if (!Holds(s, event_count, 1)) return Step::Overrun;
        events.resize(size_t(event_count));
        for (auto& values : events) {
            uint8_t n = 0;
            if (!s.ReadByte(n) || !ReadValues(s, values, n)) return Step::Overrun;
        }
    }
    return Step::Next;
}

Step ReadNumberSets(SaveStream& s, VariableStore& store) {
    int32_t sets = 0;
    if (!s.ReadInt32(sets)) return Step::Overrun;
    if (sets < 0 || sets > 9999) return Step::Ended;
    store.NumberSets.resize(size_t(sets));
    for (auto& set : store.NumberSets) {
        int32_t count = 0;
        if (!s.ReadInt32(count)) return Step::Overrun;
        if (count < 0) return Step::Ended;
        if (!Holds(s, count, 4)) return Step::Overrun;
        // A set never shrinks: a game whose database now asks for more keeps its larger set.
        if (set.size() < size_t(count)) set.resize(size_t(count));
        for (int32_t i = 0; i < count; ++i) s.ReadInt32(set[size_t(i)]);
        std::fill(set.begin() + count, set.end(), 0);
    }
    return Step::Next;
}

Step ReadStringVariables(SaveStream& s, VariableStore& store) {
    int32_t count = 0;
    if (!s.ReadInt32(count)) return Step::Overrun;
    if (count < 0) return Step::Ended;
    if (!Holds(s, count, s.format_version < 111 ? 2 : 4)) return Step::Overrun;
    auto& texts = store.StringVariables;
    if (texts.size() < size_t(count)) texts.resize(size_t(count));
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i >= size_t(count)) {
            texts[i].clear();
        } else if (!ReadSavedText(s, texts[i])) {
            return Step::Overrun;
        }
    }
    return Step::Next;
}

// The per-common-event tables: entries of the saved events, and for events loaded now but not
// in the save, `fresh` entries.
template <typename Entry, typename ReadEntry>
Step ReadCommonTable(SaveStream& s, std::vector<Entry>& table, int32_t loaded, const Entry& fresh,
                     ReadEntry read_entry) {
    int32_t count = 0;
    if (!s.ReadInt32(count)) return Step::Overrun;
    if (count < 0 || count > 10000) return Step::Ended;
    if (!Holds(s, count, 1)) return Step::Overrun;
    if (count < loaded) {
        table.resize(size_t(loaded));
        std::fill(table.begin() + count, table.end(), fresh);
    } else {
        table.resize(size_t(count));
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t n = 0;
        if (!s.ReadByte(n) || !read_entry(table[size_t(i)], n)) return Step::Overrun;
    }
    return Step::Next;
}

}  // namespace

bool SaveVariables(const VariableStore& store, SaveStream& s) {
    s.WriteInt32(GameRandom(kGameRandomGet));
    s.WriteInt32(int32_t(store.MapSelfTable.size()));
    for (const auto& events : store.MapSelfTable) {
        s.WriteInt32(int32_t(events.size()));
        for (const auto& values : events) {
            const size_t n = std::min<size_t>(values.size(), 255);
            s.WriteByte(uint8_t(n));
            for (size_t i = 0; i < n; ++i) s.WriteInt32(values[i]);
        }
    }
    s.WriteInt32(int32_t(store.NumberSets.size()));
    for (const auto& set : store.NumberSets) {
        s.WriteInt32(int32_t(set.size()));
        for (int32_t value : set) s.WriteInt32(value);
    }
    s.WriteInt32(int32_t(store.StringVariables.size()));
    for (const std::string& text : store.StringVariables) WriteCutText(s, text);
    s.WriteInt32(int32_t(store.CommonSelfNumbers.size()));
    for (const auto& values : store.CommonSelfNumbers) {
        const size_t n = std::min<size_t>(values.size(), 255);
        s.WriteByte(uint8_t(n));
        for (size_t i = 0; i < n; ++i) s.WriteInt32(values[i]);
    }
    s.WriteInt32(int32_t(store.CommonSelfStrings.size()));
    for (const auto& texts : store.CommonSelfStrings) {
        const size_t n = std::min<size_t>(texts.size(), 255);
        s.WriteByte(uint8_t(n));
        for (size_t i = 0; i < n; ++i) WriteCutText(s, texts[i]);
    }
    return true;
}

bool LoadVariables(VariableStore& store, SaveStream& s, bool restore_random) {
    int32_t random_state = 0;
    if (!s.ReadInt32(random_state)) return false;
    if (restore_random) GameRandom(kGameRandomSet, random_state);
    const int32_t loaded = std::max<int32_t>(0, store.Host->CommonEventCount());
    const size_t length_size = s.format_version < 111 ? 2 : 4;
    Step step = ReadMapSelfTable(s, store);
    if (step == Step::Next) step = ReadNumberSets(s, store);
    if (step == Step::Next) step = ReadStringVariables(s, store);
    if (step == Step::Next) {
        step = ReadCommonTable(
            s, store.CommonSelfNumbers, loaded, std::vector<int32_t>(100, 0),
            [&](std::vector<int32_t>& values, uint8_t n) { return ReadValues(s, values, n); });
    }
    if (step == Step::Next) {
        step = ReadCommonTable(s, store.CommonSelfStrings, loaded, std::vector<std::string>(5),
                               [&](std::vector<std::string>& texts, uint8_t n) {
                                   if (!Holds(s, n, length_size)) return false;
                                   texts.resize(n);
                                   for (std::string& text : texts)
                                       if (!ReadSavedText(s, text)) return false;
                                   return true;
                               });
    }
    return step != Step::Overrun;
}
