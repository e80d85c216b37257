#pragma once

// The game's own variables and the one integer address space through which every operand,
// condition, value code and saved variable is read and written: literals, self variables of
// map events and common events, normal and spare variables, string variables, random numbers,
// system values and strings, character attributes and database cells.
//
// A store is a plain record: copying it copies all tables (save snapshots rely on that). What
// lies outside its tables is reached through its VariableHost.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "interpreter/variables/variable_host.h"
#include "interpreter/variables/variable_ids.h"

struct SystemState;

struct VariableStore {
    // Builds an empty store and initialises it from the loaded game (InitVariableStore). With
    // no host the store belongs to the running game: the live host and the live SystemState.
    explicit VariableStore(VariableHost* host = nullptr, SystemState* linked = nullptr);

    // The SystemState whose system values this store reads and writes; a snapshot's store is
    // re-pointed at the snapshot's own by its owner.
    SystemState* LinkedSystemState = nullptr;
    // Map number for the next map-event self-variable access; -1 = the current map.
    int32_t MapOverride = -1;
    // [map][map event][n], n 0 to 9; every level grows on write.
    std::vector<std::vector<std::vector<int32_t>>> MapSelfTable;
    // Set 0 the normal variables, sets 1 to 9 the spare sets.
    std::vector<std::vector<int32_t>> NumberSets;
    std::vector<std::string> StringVariables;
    // Per common event: 100 numbers (indexes 5 to 9 unused) and 5 texts (indexes 5 to 9). An
    // empty number table is one not made yet: it reads, and is saved, as 100 zeros, and its
    // first write makes it (MakeCommonSelfNumbers). So is an empty text table of a common event
    // the game has (five empty texts); one past the game's events grows by the texts written.
    static constexpr size_t kCommonSelfNumberCount = 100;
    static constexpr size_t kCommonSelfTextCount = 5;
    std::vector<std::vector<int32_t>> CommonSelfNumbers;
    std::vector<std::vector<std::string>> CommonSelfStrings;

    VariableHost* Host = nullptr;

    // The self numbers of common event `common` (below CommonSelfNumbers.size()), made now when
    // they were not yet.
    std::vector<int32_t>& MakeCommonSelfNumbers(size_t common) {
        std::vector<int32_t>& values = CommonSelfNumbers[common];
        if (values.empty()) values.assign(kCommonSelfNumberCount, 0);
        return values;
    }
    // Whether the self texts of common event `common` (below CommonSelfStrings.size()) are a
    // table not made yet.
    bool CommonSelfTextsNotMade(size_t common) const;

    // Empties and re-sizes every table from the loaded game: one entry per common event, the
    // ten number sets sized by the system database (types 14 to 23).
    void InitVariableStore();

    // The number behind `id`. `db`, when not null, replaces the live variable database for the
    // variable-database range (single-variable access to save data).
    // Inline for the places commands use most (normal and spare variables, the self numbers of
    // common events, the self variables of the running map event); every other place is reached
    // out of line.
    int32_t ReadVariable(VariableId id, Database* db = nullptr) {
        if (id < variable_ids::kMapSelfBase) {  // a literal
            MapOverride = -1;
            return id;
        }
        if (const int32_t* cell = HeldNumber(id)) {
            MapOverride = -1;
            return *cell;
        }
        return ReadOtherVariable(id, db);
    }
    void StoreVariable(VariableId id, int32_t value, Database* db = nullptr) {
        if (int32_t* cell = HeldNumber(id)) {
            MapOverride = -1;
            *cell = value;
            return;
        }
        StoreOtherVariable(id, value, db);
    }
    // The text behind `id`; "<<ERROR>>" where the place holds no text.
    std::string ReadStringVariable(VariableId id, Database* db = nullptr);
    void StoreStringVariable(VariableId id, Database* db, const std::string& text);

    // The text the store itself keeps for `id` (a string variable or a text self variable of a
    // common event), grown into being as a store would; null for every other place. Lets a
    // long text grow in place instead of being copied out and back for every append.
    std::string* OwnedText(VariableId id);

    // False for the places that hold text (string variables, graphic attributes, system
    // strings, common text self variables, text cells of the databases).
    bool IsNumericVariableId(VariableId id) {
        using namespace variable_ids;
        if (id >= kUserDbBase) return IsNumericCell(id);
        if (id >= kRelativeCommonSelfBase + 5 && id <= kRelativeCommonSelfBase + 9) return false;
        if (id >= kStringVariableBase && id <= kStringVariableBase + 999'999) return false;
        if (id >= kMapEventAttributeBase && id <= kRelativeAttributeBase + 9'999 && id % 10 == 9)
            return false;
        if (id >= kSystemStringBase && id <= kSystemStringBase + 99'999) return false;
        if (id >= kCommonSelfBase && id <= kCommonSelfBase + 999'999 && id % 100 >= 5 &&
            id % 100 <= 9)
            return false;
        return true;
    }

  private:
    // The cell of a normal or spare variable, of a common event's self number, or of a map
    // event's self variable on a named map, that the tables hold; null for every other id, and
    // for one past a table's end or a self number 5 to 9 (which the out-of-line paths refuse,
    // report or grow).
    // Always inline: it is most of an operand's read, and the compiler would otherwise call it;
    // the map events' path, the longest, is the one call it keeps.
    [[gnu::always_inline]] int32_t* HeldNumber(VariableId id) {
        using namespace variable_ids;
        if (id >= kNumberSetBase && id < kStringVariableBase) {
            const auto set = static_cast<size_t>((id - kNumberSetBase) / 100'000);
            const auto index = static_cast<size_t>(id % 100'000);
            if (set < NumberSets.size() && index < NumberSets[set].size())
                return &NumberSets[set][index];
            return nullptr;
        }
        if (id >= kCommonSelfBase && id - kCommonSelfBase < 1'000'000) {
            const auto n = static_cast<size_t>(id % 100);
            const auto common = static_cast<size_t>((id % 1'000'000) / 100);
            if ((n < 5 || n > 9) && common < CommonSelfNumbers.size() &&
                n < CommonSelfNumbers[common].size())
                return &CommonSelfNumbers[common][n];
            return nullptr;
        }
        // A map event's self variable when the map is named (a running map event names its
        // own).
        if (id >= kMapSelfBase && id < kOldCommonSelfBase && MapOverride >= 0)
            return HeldMapSelfNumber(id);
        return nullptr;
    }
    // The cell of map event self variable `id` on map MapOverride that a store has already
    // grown; null when there is none.
    int32_t* HeldMapSelfNumber(VariableId id);
    int32_t ReadOtherVariable(VariableId id, Database* db);
    void StoreOtherVariable(VariableId id, int32_t value, Database* db);
    // Whether the database cell behind `id` holds a number (an id that names no cell counts as
    // one).
    bool IsNumericCell(VariableId id);
    int32_t ReadDatabase(VariableId id, Database* db);
    void StoreDatabase(VariableId id, int32_t value, Database* db);
    std::string ReadDatabaseString(VariableId id, Database* db);
    void StoreDatabaseString(VariableId id, Database* db, const std::string& text);
    int32_t ReadAttribute(VariableId id);
    void StoreAttribute(VariableId id, int32_t value);
    std::string ReadAttributeString(VariableId id);
    void StoreAttributeString(VariableId id, const std::string& text);
    void ReportError(std::string_view line1, const std::string& line2, const std::string& line3);
};

// The same operations as free functions, in the form the other subsystems call them.
inline int32_t ReadVariable(VariableStore& store, VariableId id, Database* db = nullptr) {
    return store.ReadVariable(id, db);
}
inline void StoreVariable(VariableStore& store, VariableId id, int32_t value,
                          Database* db = nullptr) {
    store.StoreVariable(id, value, db);
}
inline std::string ReadStringVariable(VariableStore& store, VariableId id, Database* db = nullptr) {
    return store.ReadStringVariable(id, db);
}
inline void StoreStringVariable(VariableStore& store, VariableId id, Database* db,
                                const std::string& text) {
    store.StoreStringVariable(id, db, text);
}
inline bool IsNumericVariableId(VariableStore& store, VariableId id) {
    return store.IsNumericVariableId(id);
}
