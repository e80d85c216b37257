/*
 * Implements the out-of-line paths of VariableStore, which route one integer id space to storage
 * by range. The id picks, in turn, a literal, map or common-event self variables, the number sets,
 * string variables, random numbers, system values and strings through the host, character
 * attributes, or a database cell. Reads hand back zero, an empty text or "<<ERROR>>" for places
 * that hold nothing. Stores grow the self tables and string variables on demand, while the number
 * sets keep the sizes taken from the system database. Refusals go to the host's error display as
 * three lines, with the message text looked up through the host.
 */
#include "interpreter/variables/variable_store.h"

#include <algorithm>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "interpreter/variables/character_attribute_access.h"
#include "interpreter/variables/live_variable_host.h"

namespace {

using namespace variable_ids;

// Returned by text reads of places that hold no text, of number-only slots, and of ids that decode
// to nothing.
constexpr const char* kErrorText = "<<ERROR>>";

// Both ends are inclusive.
bool InRange(VariableId id, int32_t first, int32_t last) {
    return id >= first && id <= last;
}

std::string Decimal(int64_t value) {
    return std::to_string(value);
}

// Any kind other than User and Variable gets the system database's message.
const char* DbNumberRefusal(VariableDbKind kind) {
    switch (kind) {
        case VariableDbKind::User:
            return "ユーザDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
        case VariableDbKind::Variable:
            return "可変DBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
        default:
            return "システムDBの「変数」を格納すべき場所に「文字列変数」を代入しようとしました";
    }
}

const char* DbTextRefusal(VariableDbKind kind) {
    switch (kind) {
        case VariableDbKind::User:
            return "ユーザDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
        case VariableDbKind::Variable:
            return "可変DBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
        default:
            return "システムDBの「変数」を格納すべき場所に「文字列」を代入しようとしました";
    }
}

// A database cell named by a number of one of the three database ranges.
struct CellAddress {
    VariableDbKind kind;
    int32_t type;
    int32_t data;
    int32_t item;
};

// False for the numbers of 1,000,000,000 and up that name no database.
bool DecodeCell(VariableId id, CellAddress& cell) {
    int32_t base;
    // Every id that reaches here is at least kUserDbBase, so the else branch covers the user
    // database range.
    if (id >= kBeyondDbBase) return false;
    if (id >= kSystemDbBase) {
        base = kSystemDbBase;
        cell.kind = VariableDbKind::System;
    } else if (id >= kNoDbBase) {
        // Ids between kNoDbBase and kSystemDbBase lie between the variable and system ranges and
        // name no database.
        return false;
    } else if (id >= kVariableDbBase) {
        base = kVariableDbBase;
        cell.kind = VariableDbKind::Variable;
    } else {
        base = kUserDbBase;
        cell.kind = VariableDbKind::User;
    }
    // The type comes from the id's remainder over its range base, in millions; the data row is the
    // last six digits without the last two; the item is the last two digits. A remainder of
    // 12,004,537 gives type 12, data 45 and item 37.
    cell.type = (id % base) / 1'000'000;
    cell.data = (id % 1'000'000) / 100;
    cell.item = id % 100;
    return true;
}

CharacterRef PartyMember(int32_t member) {
    // Member 0 of the party is the player; every other member number names a follower by that
    // number.
    if (member == 0) return {CharacterKind::Player, 0};
    return {CharacterKind::Follower, member};
}

// The direction stored by attribute 6: clamped to 1..9, odd (diagonal) values turned into a
// straight direction for characters that do not move diagonally, 5 (no direction) into 2.
int32_t NormaliseDirection(int32_t value, bool map_event, bool eight_directions) {
    // Worked cases: 12 is clamped to 9, then becomes 8 for a four-direction party member but 2 for
    // a map event. 0 is clamped to 1, then becomes 2.
    if (value < 1) value = 1;
    if (value > 9) value = 9;
    if (!eight_directions && value % 2 == 1) {
        // A four-direction map event turns every odd direction to 2, including 7 and 9.
        if (map_event) {
            value = 2;
        } else if (value == 1 || value == 3) {
            value = 2;
        } else if (value == 7 || value == 9) {
            value = 8;
        }
    }
    // This also catches 5 for eight-direction characters, and for four-direction party members,
    // whose odd branch leaves 5 alone.
    if (value == 5) value = 2;
    return value;
}

}  // namespace

// The live SystemState is linked only when both arguments are null; a caller that gives a host but
// no SystemState gets a null link. Both members are set before InitVariableStore runs, which needs
// Host.
VariableStore::VariableStore(VariableHost* host, SystemState* linked)
    : LinkedSystemState(host == nullptr && linked == nullptr ? &Game().state : linked),
      Host(host ? host : &LiveVariableHost()) {
    InitVariableStore();
}

void VariableStore::InitVariableStore() {
    MapOverride = -1;
    MapSelfTable.clear();
    StringVariables.clear();
    // A negative count from the host is treated as no common events.
    int32_t common_count = std::max<int32_t>(0, Host->CommonEventCount());
    // Made on their first write: a game holds thousands of common events, most of which never
    // touch their self numbers, and an empty table reads as a new one.
    CommonSelfNumbers.assign(common_count, {});
    CommonSelfStrings.assign(common_count, {});
    // There are always ten sets, even when the database is too small to size them.
    NumberSets.assign(10, {});
    Database* system_db = Host->LiveDatabase(VariableDbKind::System);
    // Sets k = 0 to 9 are sized from system database types 14 to 23; a database with fewer than 16
    // types leaves all ten empty.
    if (Host->DbTypeCount(system_db) >= 16) {
        for (int k = 0; k < 10; ++k) {
            // A type the database lacks (16 to 23 types) leaves its set empty.
            int32_t count = Host->DbDataCount(system_db, 14 + k);
            // A missing type's negative count is clamped, so its set stays empty.
            NumberSets[k].assign(std::max<int32_t>(0, count), 0);
        }
    }
}

// An empty table past the game's common events counts as made, so writes there grow it only as far
// as the slot written.
bool VariableStore::CommonSelfTextsNotMade(size_t common) const {
    return CommonSelfStrings[common].empty() &&
           common < size_t(std::max<int32_t>(0, Host->CommonEventCount()));
}

void VariableStore::ReportError(std::string_view line1, const std::string& line2,
                                const std::string& line3) {
    // The first line is copied into a string because the host takes three strings.
    Host->ShowError(std::string(line1), line2, line3);
}

// ---------------------------------------------------------------------------------- numbers

int32_t* VariableStore::HeldMapSelfNumber(VariableId id) {
    // The range starts at a multiple of 100,000: the offset names the same event and number,
    // without the sign handling of a signed remainder.
    const auto offset = static_cast<uint32_t>(id - variable_ids::kMapSelfBase);
    // MapOverride of -1 becomes a huge unsigned index, so the size check below fails and the
    // result is null.
    const auto map = static_cast<size_t>(MapOverride);
    // An offset of 123,456 names event 2,345 and number 6.
    const auto event = static_cast<size_t>(offset % 100'000 / 10);
    const auto n = static_cast<size_t>(offset % 10);
    // Only cells that a store has already grown are returned; a read never grows the table.
    if (map < MapSelfTable.size() && event < MapSelfTable[map].size() &&
        n < MapSelfTable[map][event].size())
        return &MapSelfTable[map][event][n];
    return nullptr;
}

int32_t VariableStore::ReadOtherVariable(VariableId id, Database* db) {
    if (id >= kUserDbBase) return ReadDatabase(id, db);
    // The override is taken and cleared before any branch returns, so it applies to this one
    // access only. The database path above returns before this point and leaves it set.
    const int32_t override_map = MapOverride;
    MapOverride = -1;
    // Ids below the map self range are literals and read as themselves.
    if (id < kMapSelfBase) return id;
    if (InRange(id, kOldCommonSelfBase, kRelativeCommonSelfBase - 1)) {
        ReportError(Host->LookupMessage(
                        "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                    Host->ProcessingLocation(), "");
        return 0;
    }
    if (id < kOldCommonSelfBase) {
        // An id whose last five digits are 12,345 reads event 1,234, number 5 on that map. Any
        // missing level reads 0.
        const int32_t map = override_map >= 0 ? override_map : Host->CurrentMapId();
        const int32_t event = (id % 100'000) / 10;
        const int32_t n = id % 10;
        if (map < 0 || static_cast<size_t>(map) >= MapSelfTable.size()) return 0;
        const auto& events = MapSelfTable[map];
        if (static_cast<size_t>(event) >= events.size()) return 0;
        const auto& values = events[event];
        return static_cast<size_t>(n) < values.size() ? values[n] : 0;
    }
    if (InRange(id, kCommonSelfBase, kCommonSelfBase + 999'999)) {
        const int32_t n = id % 100;
        // Slots 5 to 9 hold texts, so a number read of them gives 0.
        if (n >= 5 && n <= 9) return 0;
        const int32_t common = (id % 1'000'000) / 100;
        // A table not made yet is empty, so the size check makes it read as zero.
        if (static_cast<size_t>(common) >= CommonSelfNumbers.size()) return 0;
        const auto& values = CommonSelfNumbers[common];
        return static_cast<size_t>(n) < values.size() ? values[n] : 0;
    }
    if (id < kStringVariableBase) {
        if (id < kNumberSetBase) return 0;  // 1,600,000 to 1,999,999 name nothing
        // The set comes from the hundred-thousands of the offset past kNumberSetBase. The index is
        // the id's last five digits, and anything past a set's size reads 0.
        const int32_t set = (id - kNumberSetBase) / 100'000;
        const int32_t index = id % 100'000;
        if (static_cast<size_t>(set) >= NumberSets.size()) return 0;
        const auto& values = NumberSets[set];
        return static_cast<size_t>(index) < values.size() ? values[index] : 0;
    }
    // The first million ids from kStringVariableBase hold texts; reading one as a number is
    // reported and yields -1.
    if (id < kStringVariableBase + 1'000'000) {
        ReportError(FormatMessageText(
                        Host->LookupMessage("「変数」呼び出し時の呼び出しIDが不適切です => ID %d"),
                        {Decimal(id)}),
                    Host->ProcessingLocation(), "");
        return -1;
    }
    // Ids from past the string range up to kRandomBase read as 0.
    if (id < kRandomBase) return 0;
    if (id < kSystemValueBase) {
        // The result lies in 0 to n inclusive: with n = 5 it is one of six values. The unsigned
        // casts keep a negative random number from giving a negative remainder.
        const uint32_t n = static_cast<uint32_t>(id % kRandomBase);
        return static_cast<int32_t>(static_cast<uint32_t>(Host->NextGameRandom()) % (n + 1));
    }
    // The store is passed so the host can reach this store's own state.
    if (id < kMapEventAttributeBase) return Host->GetSystemValue(*this, id % 1'000'000);
    if (id < kRelativeAttributeBase) return ReadAttribute(id);
    // Ids from kRelativeAttributeBase up to the database ranges read as 0.
    return 0;
}

void VariableStore::StoreOtherVariable(VariableId id, int32_t value, Database* db) {
    // The database path returns before MapOverride is cleared.
    if (id >= kUserDbBase) {
        StoreDatabase(id, value, db);
        return;
    }
    const int32_t override_map = MapOverride;
    MapOverride = -1;
    // A literal id names no place, so the value is dropped.
    if (id < kMapSelfBase) return;
    if (id < kOldCommonSelfBase) {
        const int32_t map = override_map >= 0 ? override_map : Host->CurrentMapId();
        // A negative current map id with no override drops the value.
        if (map < 0) return;  // no map to hold the value
        const int32_t event = (id % 100'000) / 10;
        const int32_t n = id % 10;
        // Every level grows just far enough, with new cells at zero. Writing number 3 of event 40
        // on map 7 leaves at least 8 maps, 41 events and 4 numbers.
        if (static_cast<size_t>(map) >= MapSelfTable.size()) MapSelfTable.resize(map + 1);
        auto& events = MapSelfTable[map];
        if (static_cast<size_t>(event) >= events.size()) events.resize(event + 1);
        auto& values = events[event];
        if (static_cast<size_t>(n) >= values.size()) values.resize(n + 1, 0);
        values[n] = value;
        return;
    }
    // Number sets never grow on write; their sizes come only from the system database in
    // InitVariableStore.
    if (InRange(id, kNumberSetBase, kStringVariableBase - 1)) {
        const int32_t set = (id - kNumberSetBase) / 100'000;
        const int32_t index = id % 100'000;
        if (static_cast<size_t>(set) < NumberSets.size() &&
            static_cast<size_t>(index) < NumberSets[set].size()) {
            NumberSets[set][index] = value;
            return;
        }
        // The message names the count that would hold the index, index + 1. Set 0 gets the
        // normal-variable wording, and any other set is named by its number.
        std::string message =
            set == 0 ? FormatMessageText(
                           Host->LookupMessage("エラー：以下の変数の保存領域が確保されていません、"
                                               "通常変数のサイズを%d個に増やしてください"),
                           {Decimal(int64_t{index} + 1)})
                     : FormatMessageText(
                           Host->LookupMessage("エラー：以下の変数の保存領域が確保されていません、"
                                               "予備変数%dのサイズを%d個に増やしてください"),
                           {Decimal(set), Decimal(int64_t{index} + 1)});
        // Unlike the other reports, the processing location comes first here and the message
        // second.
        ReportError(Host->ProcessingLocation(), message, Decimal(id));
        return;
    }
    if (InRange(id, kSystemValueBase, kMapEventAttributeBase - 1)) {
        Host->SetSystemValue(*this, id % 1'000'000, value);
        return;
    }
    if (InRange(id, kMapEventAttributeBase, kRelativeAttributeBase - 1)) {
        StoreAttribute(id, value);
        return;
    }
    if (InRange(id, kCommonSelfBase, kCommonSelfBase + 999'999)) {
        const int32_t n = id % 100;
        // Slots 5 to 9 are text slots; writing a number there is reported.
        if (n >= 5 && n <= 9) {
            ReportError(Host->LookupMessage("整数をコモンセルフの文字列域に代入しようとしました"),
                        Host->ProcessingLocation(), Decimal(id));
            return;
        }
        const int32_t common = (id % 1'000'000) / 100;
        // A common event past the table's end takes no number, and nothing is reported.
        if (static_cast<size_t>(common) >= CommonSelfNumbers.size()) return;
        // The first write turns an unmade table into 100 zeros before the value goes in.
        auto& values = MakeCommonSelfNumbers(size_t(common));
        if (static_cast<size_t>(n) < values.size()) values[n] = value;
        return;
    }
    // Every other number below 1,000,000,000 takes no number, silently.
}

// ------------------------------------------------------------------------------------ texts

std::string VariableStore::ReadStringVariable(VariableId id, Database* db) {
    // Text reads leave MapOverride as it is.
    if (id >= kUserDbBase) return ReadDatabaseString(id, db);
    if (InRange(id, kOldCommonSelfBase, kRelativeCommonSelfBase - 1)) {
        ReportError(Host->LookupMessage(
                        "読込先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数]です、読み込めません"),
                    Host->ProcessingLocation(), "");
        return kErrorText;
    }
    if (InRange(id, kStringVariableBase, kStringVariableBase + 999'999)) {
        const int32_t index = id % 1'000'000;
        // A string variable past the table's end reads as empty text rather than an error.
        return static_cast<size_t>(index) < StringVariables.size() ? StringVariables[index]
                                                                   : std::string();
    }
    if (InRange(id, kMapEventAttributeBase, kRelativeAttributeBase - 1)) {
        return ReadAttributeString(id);
    }
    if (InRange(id, kSystemStringBase, kSystemStringBase + 99'999)) {
        // The system string index is the id's last five digits.
        return Host->GetSystemString(id % 100'000);
    }
    if (InRange(id, kCommonSelfBase, kCommonSelfBase + 999'999)) {
        const int32_t n = id % 100;
        // Slots 0 to 4 and 10 to 99 hold numbers, so they read as "<<ERROR>>".
        if (n < 5 || n > 9) return kErrorText;
        const int32_t common = (id % 1'000'000) / 100;
        if (static_cast<size_t>(common) >= CommonSelfStrings.size()) return {};
        const auto& texts = CommonSelfStrings[common];
        // Slot n maps to text n − 5; an unmade table reads as empty text.
        return static_cast<size_t>(n - 5) < texts.size() ? texts[n - 5] : std::string();
    }
    return kErrorText;
}

std::string* VariableStore::OwnedText(VariableId id) {
    // This grows the table exactly as StoreStringVariable would, so the pointer always names a
    // real element.
    if (InRange(id, kStringVariableBase, kStringVariableBase + 999'999)) {
        const size_t index = size_t(id % 1'000'000);
        if (index >= StringVariables.size()) StringVariables.resize(index + 1);
        return &StringVariables[index];
    }
    if (InRange(id, kCommonSelfBase, kCommonSelfBase + 999'999)) {
        const int32_t n = id % 100;
        if (n < 5 || n > 9) return nullptr;
        const size_t common = size_t((id % 1'000'000) / 100);
        // Unlike StoreStringVariable, this never grows the table past its end and gives null
        // instead.
        if (common >= CommonSelfStrings.size()) return nullptr;
        auto& texts = CommonSelfStrings[common];
        // An unmade table of a game's common event becomes five empty texts.
        if (CommonSelfTextsNotMade(common)) texts.resize(kCommonSelfTextCount);
        // A table past the game's common events is grown only to the slot asked for.
        if (size_t(n - 5) >= texts.size()) texts.resize(size_t(n - 5) + 1);
        return &texts[size_t(n - 5)];
    }
    return nullptr;
}

void VariableStore::StoreStringVariable(VariableId id, Database* db, const std::string& text) {
    // The override is cleared before every branch, including the database one.
    MapOverride = -1;
    if (id >= kUserDbBase) {
        StoreDatabaseString(id, db, text);
        return;
    }
    if (InRange(id, kOldCommonSelfBase, kRelativeCommonSelfBase - 1)) {
        ReportError(Host->LookupMessage(
                        "格納先IDが1500000～1600000[旧ｺﾓﾝｲﾍﾞﾝﾄｾﾙﾌ変数指定]です､格納できません"),
                    Host->ProcessingLocation(), "");
        return;
    }
    if (InRange(id, kStringVariableBase, kStringVariableBase + 999'999)) {
        const int32_t index = id % 1'000'000;
        if (static_cast<size_t>(index) >= StringVariables.size()) {
            StringVariables.resize(index + 1);
        }
        StringVariables[index] = text;
        return;
    }
    if (InRange(id, kMapEventAttributeBase, kRelativeAttributeBase - 1)) {
        StoreAttributeString(id, text);
        return;
    }
    if (InRange(id, kSystemStringBase, kSystemStringBase + 99'999)) {
        Host->SetSystemString(*this, text, id % 100'000);
        return;
    }
    if (InRange(id, kCommonSelfBase, kCommonSelfBase + 999'999)) {
        const int32_t n = id % 100;
        if (n < 5 || n > 9) {
            ReportError(Host->LookupMessage("文字列をコモンセルフの整数域に代入しようとしました"),
                        Host->ProcessingLocation(),
                        FormatMessageText(Host->LookupMessage("格納先 %d"), {Decimal(id)}));
            return;
        }
        const int32_t common = (id % 1'000'000) / 100;
        // Writes past the game's common events grow the outer table.
        if (static_cast<size_t>(common) >= CommonSelfStrings.size()) {
            CommonSelfStrings.resize(common + 1);
        }
        auto& texts = CommonSelfStrings[common];
        // For an event past the game's count, writing slot 7 makes a table of three texts; for one
        // of the game's events it makes five.
        if (CommonSelfTextsNotMade(size_t(common))) texts.resize(kCommonSelfTextCount);
        if (static_cast<size_t>(n - 5) >= texts.size()) texts.resize(n - 5 + 1);
        texts[n - 5] = text;
        return;
    }
    // Ids that name neither a text place nor a database are refused, with the id and the text in
    // the message.
    ReportError(FormatMessageText(
                    Host->LookupMessage("格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき"
                                        "場所に「変数」を代入しようとしました"),
                    {Decimal(id), text}),
                Host->ProcessingLocation(), "");
}

// -------------------------------------------------------------------------------- databases

namespace {

// Grows a type so that `data` is one of its rows. A missing type (data count -1) is passed on
// too: the database reports it.
void GrowForCell(VariableHost& host, Database* db, const CellAddress& cell) {
    // A row count that is at most `data` grows to data + 1. A missing type's count of -1 also
    // triggers the call.
    if (host.DbDataCount(db, cell.type) <= cell.data) {
        host.SetDbDataCount(db, cell.type, cell.data + 1);
    }
}

// True when the cell exists after growing: the setters of the database check no ranges, so a
// cell of a missing type or item is refused here instead of being written out of bounds.
bool CellExists(VariableHost& host, Database* db, const CellAddress& cell) {
    // Type, row and item must all lie inside the database after growing.
    return cell.type < host.DbTypeCount(db) && cell.data < host.DbDataCount(db, cell.type) &&
           cell.item < host.DbItemCount(db, cell.type);
}

// The database a cell is read from or written to: the one handed in for a cell of the variable
// database, else the live database of the cell's kind.
Database* CellDatabase(VariableHost& host, const CellAddress& cell, Database* db) {
    // A handed-in database replaces only the variable database; user and system cells always go to
    // the live one.
    return cell.kind == VariableDbKind::Variable && db != nullptr ? db
                                                                  : host.LiveDatabase(cell.kind);
}

// The database a read looks in. In data before version 319 a read of the live variable database
// grows the cell's type as a store does.
Database* ReadTarget(VariableHost& host, const CellAddress& cell, Database* db) {
    Database* target = CellDatabase(host, cell, db);
    // Only reads of the live variable database grow, and only for data versions below 319.
    if (cell.kind == VariableDbKind::Variable && db == nullptr && host.DataVersion() < 319) {
        GrowForCell(host, target, cell);
    }
    return target;
}

// A store grows the cell's type to hold its row first; `set` then writes the value. False when
// the cell does not exist or the database refuses the value.
template <typename Set>
bool StoreIntoCell(VariableHost& host, const CellAddress& cell, Database* db, Set set) {
    Database* target = CellDatabase(host, cell, db);
    GrowForCell(host, target, cell);
    // `set` is never called when the cell is missing, so the value is never written out of bounds.
    return CellExists(host, target, cell) && set(target);
}

}  // namespace

int32_t VariableStore::ReadDatabase(VariableId id, Database* db) {
    CellAddress cell{};
    // An id that names no database reads as 0.
    if (!DecodeCell(id, cell)) return 0;
    Database* target = ReadTarget(*Host, cell, db);
    return Host->DbGetInt(target, cell.type, cell.data, cell.item);
}

std::string VariableStore::ReadDatabaseString(VariableId id, Database* db) {
    CellAddress cell{};
    // An id that names no database reads as "<<ERROR>>".
    if (!DecodeCell(id, cell)) return kErrorText;
    Database* target = ReadTarget(*Host, cell, db);
    return Host->DbGetString(target, cell.type, cell.data, cell.item);
}

void VariableStore::StoreDatabase(VariableId id, int32_t value, Database* db) {
    CellAddress cell{};
    // An undecodable id is reported along with the value that was to be stored.
    if (!DecodeCell(id, cell)) {
        ReportError(FormatMessageText(
                        Host->LookupMessage("格納先 %d 代入値 %d  変数処理:エラー、代入できません"),
                        {Decimal(id), Decimal(value)}),
                    Host->ProcessingLocation(), "");
        return;
    }
    if (StoreIntoCell(*Host, cell, db, [&](Database* target) {
            return Host->DbSetInt(target, cell.type, cell.data, cell.item, value);
        })) {
        return;
    }
    // Both a missing cell and a refusal from the database give the same message, chosen by
    // database kind.
    ReportError(Host->LookupMessage(DbNumberRefusal(cell.kind)), Host->ProcessingLocation(),
                FormatMessageText(Host->LookupMessage("格納先 %d"), {Decimal(id)}));
}

void VariableStore::StoreDatabaseString(VariableId id, Database* db, const std::string& text) {
    CellAddress cell{};
    if (!DecodeCell(id, cell)) {
        ReportError(
            FormatMessageText(
                Host->LookupMessage("格納先 %d 代入値「%s」  文字列操作：「文字列」を格納すべき"
                                    "場所に「変数」を代入しようとしました"),
                {Decimal(id), text}),
            Host->ProcessingLocation(), "");
        return;
    }
    if (StoreIntoCell(*Host, cell, db, [&](Database* target) {
            return Host->DbSetString(target, cell.type, cell.data, cell.item, text);
        })) {
        return;
    }
    ReportError(Host->LookupMessage(DbTextRefusal(cell.kind)), Host->ProcessingLocation(),
                FormatMessageText(Host->LookupMessage("格納先 %d"), {Decimal(id)}));
}

// ------------------------------------------------------------------------------- attributes

namespace {

// The character that an attribute number names, or false when it names none.
bool ResolveAttributeOwner(CharacterAttributeAccess* chars, VariableId id, CharacterRef& who,
                           bool& party_missing) {
    // `party_missing` tells the caller whether a party member was asked for and is absent, as
    // opposed to a map event.
    party_missing = false;
    if (chars == nullptr) {
        // Without character access, a party id still counts as a missing member, while a map event
        // id does not.
        party_missing = id >= kPartyAttributeBase;
        return false;
    }
    if (id < kPartyAttributeBase) {
        // The map event number is the remainder over kMapEventAttributeBase in tens; the last
        // digit picks the attribute.
        const int32_t event = (id % kMapEventAttributeBase) / 10;
        if (!chars->HasMapEvent(event)) return false;
        who = {CharacterKind::MapEvent, event};
        return true;
    }
    const int32_t member = (id % kPartyAttributeBase) / 10;
    // Member numbers run from 0, the player, up to FollowerCount inclusive.
    if (member > chars->FollowerCount()) {
        party_missing = true;
        return false;
    }
    who = PartyMember(member);
    return true;
}

}  // namespace

int32_t VariableStore::ReadAttribute(VariableId id) {
    CharacterAttributeAccess* chars = Host->Characters();
    CharacterRef who;
    bool party_missing = false;
    // A missing party member reads -1; a missing map event reads 0.
    if (!ResolveAttributeOwner(chars, id, who, party_missing)) return party_missing ? -1 : 0;
    switch (id % 10) {
        case 0:
            // Attributes 0 and 1 give whole tiles from half-tile positions, so half-tile X 7 reads
            // tile 3.
            return chars->HalfTileX(who) / 2;
        case 1:
            return chars->HalfTileY(who) / 2;
        case 2:
            return chars->HalfTileX(who);
        case 3:
            return chars->HalfTileY(who);
        case 4:
            return chars->Height(who);
        case 5:
            return chars->ShadowNumber(who);
        case 6:
            return chars->Direction(who);
        case 7:
            return chars->PixelOffsetX(who);
        case 8:
            return chars->PixelOffsetY(who);
        default:
            return 0;  // the graphic is a text
    }
}

void VariableStore::StoreAttribute(VariableId id, int32_t value) {
    CharacterAttributeAccess* chars = Host->Characters();
    CharacterRef who;
    bool party_missing = false;
    // A store to a missing character is dropped without a report.
    if (!ResolveAttributeOwner(chars, id, who, party_missing)) return;
    const bool map_event = who.kind == CharacterKind::MapEvent;
    switch (id % 10) {
        case 0:
            // The tile count is doubled in unsigned arithmetic, so an overflow wraps rather than
            // being undefined. Tile 3 becomes half-tile 6.
            chars->SetHalfTileX(who, static_cast<int32_t>(static_cast<uint32_t>(value) * 2u));
            break;
        case 1:
            chars->SetHalfTileY(who, static_cast<int32_t>(static_cast<uint32_t>(value) * 2u));
            break;
        case 2:
            chars->SetHalfTileX(who, value);
            break;
        case 3:
            chars->SetHalfTileY(who, value);
            break;
        case 4:
            chars->SetHeight(who, value);
            break;
        case 5:
            // A map event's page appearance is refreshed before the shadow is set, and only the
            // low eight bits are kept: 300 becomes 44.
            if (map_event) {
                chars->RefreshEventPageAppearance(who.number);
                chars->SetShadowNumber(who, value & 0xFF);
            } else if (who.kind == CharacterKind::Player) {
                chars->SetShadowNumber(who, value);
                // The player's shadow is also mirrored into system value 36, and a follower's into
                // 86 plus its number.
                Host->SetSystemValue(*this, 36, value);
            } else {
                chars->SetShadowNumber(who, value);
                Host->SetSystemValue(*this, 86 + who.number, value);
            }
            break;
        case 6:
            // The page refresh comes before the direction is set, so it does not overwrite the new
            // direction.
            if (map_event) chars->RefreshEventPageAppearance(who.number);
            chars->SetDirection(
                who, NormaliseDirection(value, map_event, chars->MovesInEightDirections(who)));
            break;
        case 7:
            // The offset is set by moving the character by the difference: from 4 to 10 is a move
            // of 6. Unsigned subtraction wraps instead of overflowing.
            chars->PixelMove(who,
                             static_cast<int32_t>(static_cast<uint32_t>(value) -
                                                  static_cast<uint32_t>(chars->PixelOffsetX(who))),
                             0);
            break;
        case 8:
            chars->PixelMove(who, 0,
                             static_cast<int32_t>(static_cast<uint32_t>(value) -
                                                  static_cast<uint32_t>(chars->PixelOffsetY(who))));
            break;
        default:
            break;  // the graphic takes no number
    }
}

std::string VariableStore::ReadAttributeString(VariableId id) {
    // Only attribute 9, the graphic, holds text.
    if (id % 10 != 9) return kErrorText;
    CharacterAttributeAccess* chars = Host->Characters();
    CharacterRef who;
    bool party_missing = false;
    if (!ResolveAttributeOwner(chars, id, who, party_missing)) return kErrorText;
    return chars->GraphicFile(who);
}

void VariableStore::StoreAttributeString(VariableId id, const std::string& text) {
    // Text stores to attributes other than 9 are dropped silently.
    if (id % 10 != 9) return;
    CharacterAttributeAccess* chars = Host->Characters();
    CharacterRef who;
    bool party_missing = false;
    if (!ResolveAttributeOwner(chars, id, who, party_missing)) return;
    // The page refresh precedes the new graphic, and a reload is requested after it.
    if (who.kind == CharacterKind::MapEvent) chars->RefreshEventPageAppearance(who.number);
    chars->SetCharacterGraphic(who, text);
    chars->RequestGraphicsReload();
}

// ---------------------------------------------------------------------------------- queries

bool VariableStore::IsNumericCell(VariableId id) {
    CellAddress cell{};
    // Undecodable ids count as numeric. The type is checked against the live database, never a
    // handed-in one, and item kind 1 counts as a number.
    if (!DecodeCell(id, cell)) return true;
    Database* db = Host->LiveDatabase(cell.kind);
    return Host->DbItemKind(db, cell.type, cell.item) == 1;
}
