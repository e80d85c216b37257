// Names, name maps and the operations that change the shape of a database.

#include <algorithm>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "messages/message_dictionary.h"

namespace {

// DbDataName gives up after this many hops through modes 2 and 10000..39999 and returns the
// loop-error text, so names that point at each other in a circle still end.
constexpr int kMaxNameDepth = 50;
// InsertVariableDbRows refuses any insert after which a type would hold more rows than this.
constexpr int32_t kMaxVariableDbRows = 10000;

// Item codes 1000..1999 are integer items; the code minus 1000 is the item's index in a row's
// Ints.
bool IsIntCode(int32_t code) {
    return code >= 1000 && code <= 1999;
}

// The text used wherever a type, data or item has no name.
std::string NoData() {
    return LookupMessageText("×NoData");
}

// A row sized to the type's cells, integer items at their initial values.
DbRow NewRow(const DbTypeData& typed, const DbType* definition) {
    const DbCellCounts counts = CountDbCells(typed.ItemCodes);
    DbRow row;
    row.Ints.assign(static_cast<size_t>(counts.ints), 0);
    row.Strings = TextList(static_cast<size_t>(counts.texts));
    // Only the first (ints + texts) codes are walked. Each integer default is taken from the
    // item's position j among the codes but lands at its code's index: codes {2000, 1000} with
    // defaults {0, 7} put 7 in Ints[0]. Codes whose index falls outside Ints are skipped, and
    // texts stay empty.
    const size_t cells = std::min(typed.ItemCodes.size(), static_cast<size_t>(counts.ints) +
                                                              static_cast<size_t>(counts.texts));
    for (size_t j = 0; j < cells; ++j) {
        const int32_t code = typed.ItemCodes[j];
        const size_t index = static_cast<size_t>(code - 1000);
        if (!IsIntCode(code) || index >= row.Ints.size()) continue;
        const bool has_default = definition != nullptr && j < definition->ItemDefaults.size();
        row.Ints[index] = has_default ? definition->ItemDefaults[j] : 0;
    }
    return row;
}

// Null for a negative type or one past Types, which can be shorter than TypeData.
const DbType* Definition(const Database& db, int32_t type) {
    return type >= 0 && static_cast<size_t>(type) < db.Types.size()
               ? &db.Types[static_cast<size_t>(type)]
               : nullptr;
}

// Every type of TypeData has a definition (a ".project" file with fewer types gets defaults).
void EnsureDefinitions(Database& db) {
    // Only grows Types, adding default definitions; definitions beyond TypeData are kept.
    if (db.Types.size() < db.TypeData.size()) db.Types.resize(db.TypeData.size());
}

// `set` indexes the three map sets in the order BuildDbNameMaps fills them: 0 variable, 1 system,
// 2 user. Null when the set or the type is out of range.
DbNameMap* DataNameMap(int set, int32_t type) {
    if (set < 0 || set > 2) return nullptr;
    auto& maps = Databases().DbDataNameMaps[static_cast<size_t>(set)];
    return type >= 0 && static_cast<size_t>(type) < maps.size() ? &maps[static_cast<size_t>(type)]
                                                                : nullptr;
}

// The name `name` points at, or the "no data" text when it is null; `scratch` holds that text.
std::string_view NameView(const std::string* name, std::string& scratch) {
    if (name != nullptr) return *name;
    // The view into scratch lasts until scratch is next written, which is enough for
    // DbNameMap::Assign, whose name_of results need to last only until the next call.
    scratch = NoData();
    return scratch;
}

const std::string* TypeNameIfDefined(const Database& db, size_t type) {
    return type < db.Types.size() ? &db.Types[type].Name : nullptr;
}

// DbDataName without copying the name where it is held as it stands: in the type's data names
// or in the first text of the row.
std::string_view DataNameView(const Database& db, int32_t type, int32_t data,
                              std::string& scratch) {
    const DbType* definition = Definition(db, type);
    if (definition != nullptr && data >= 0 &&
        static_cast<size_t>(data) < definition->DataNames.size()) {
        const bool has_data = static_cast<size_t>(type) < db.TypeData.size();
        const int32_t mode = has_data ? db.TypeData[static_cast<size_t>(type)].NamingMode : 0;
        // Modes 0 and 1 hand out views of the stored names. Every other case, including a mode-1
        // number past the rows, falls through to a copy in scratch.
        if (mode == 0) return definition->DataNames[static_cast<size_t>(data)];
        if (mode == 1) {
            const auto& rows = db.TypeData[static_cast<size_t>(type)].Rows;
            if (static_cast<size_t>(data) < rows.size()) {
                const TextList& texts = rows[static_cast<size_t>(data)].Strings;
                // A row without texts is named by the empty string, not the no-data text.
                return texts.empty() ? std::string_view() : texts[0];
            }
        }
    }
    scratch = DbDataName(db, type, data);
    return scratch;
}
}  // namespace

std::string DbTypeName(const Database& db, int32_t type) {
    const DbType* definition = Definition(db, type);
    return definition != nullptr ? definition->Name : NoData();
}

std::string DbItemName(const Database& db, int32_t type, int32_t item) {
    const DbType* definition = Definition(db, type);
    if (definition == nullptr || item < 0 ||
        static_cast<size_t>(item) >= definition->ItemNames.size()) {
        return NoData();
    }
    return definition->ItemNames[static_cast<size_t>(item)];
}

// Resolves the name by the type's NamingMode. Mode 0 uses the type's own data names, and mode 1
// uses the first text of row `data`. Mode 2 uses the nearest earlier type whose mode is not 2.
// Modes 10000..39999 use type mode % 10000 of the system, user or variable database, and any other
// mode gives the empty string. A number outside the type's data names gives the no-data text
// whatever the mode.
std::string DbDataName(const Database& db, int32_t type, int32_t data, int depth) {
    if (depth > kMaxNameDepth) return LookupMessageText("×LoopError");
    const DbType* definition = Definition(db, type);
    if (definition == nullptr || data < 0 ||
        static_cast<size_t>(data) >= definition->DataNames.size()) {
        return NoData();
    }
    // A defined type without TypeData names its data as in mode 0.
    if (static_cast<size_t>(type) >= db.TypeData.size()) {
        return std::string(definition->DataNames[static_cast<size_t>(data)]);
    }
    const int32_t mode = db.TypeData[static_cast<size_t>(type)].NamingMode;
    if (mode == 0) return std::string(definition->DataNames[static_cast<size_t>(data)]);
    if (mode == 1) {
        const auto& rows = db.TypeData[static_cast<size_t>(type)].Rows;
        if (static_cast<size_t>(data) >= rows.size()) return NoData();
        const auto& texts = rows[static_cast<size_t>(data)].Strings;
        return texts.empty() ? std::string() : std::string(texts[0]);
    }
    if (mode == 2) {
        // Example: with types 3 and 4 both in mode 2, asking type 4 walks back to type 2 and names
        // by it. A run reaching type 0 ends at -1, which has no definition and gives the no-data
        // text.
        int32_t earlier = type - 1;
        while (earlier >= 0 && static_cast<size_t>(earlier) < db.TypeData.size() &&
               db.TypeData[static_cast<size_t>(earlier)].NamingMode == 2) {
            --earlier;
        }
        const DbType* source = Definition(db, earlier);
        if (source == nullptr || static_cast<size_t>(data) >= source->DataNames.size()) {
            return NoData();
        }
        return DbDataName(db, earlier, data, depth + 1);
    }
    const Database* other = nullptr;
    if (mode >= 10000 && mode <= 19999) other = db.SystemDbRef;
    if (mode >= 20000 && mode <= 29999) other = db.UserDbRef;
    if (mode >= 30000 && mode <= 39999) other = db.VariableDbRef;
    // A database not yet linked by PointDatabases names in these modes as the empty string.
    if (other == nullptr) return std::string();
    // Example: mode 20005 names by type 5 of the user database.
    const int32_t target = mode % 10000;
    const DbType* source = Definition(*other, target);
    // A target whose own mode equals this one, such as type 5 of the user database in mode 20005,
    // would point back at itself and is refused. Longer cycles end at kMaxNameDepth.
    if (source == nullptr || static_cast<size_t>(data) >= source->DataNames.size() ||
        (static_cast<size_t>(target) < other->TypeData.size() &&
         other->TypeData[static_cast<size_t>(target)].NamingMode == mode)) {
        return NoData();
    }
    return DbDataName(*other, target, data, depth + 1);
}

// Sets the row count of one type. Growing appends rows built by NewRow and as many empty data
// names; shrinking drops trailing rows and any data names past the new count. A negative count
// acts as 0. A negative type is ignored silently, and a type past the last shows an error screen
// and changes nothing.
void SetDbDataCount(Database& db, int32_t type, int32_t count) {
    if (type < 0 || type >= DbTypeCount(db)) {
        if (type >= 0) {
            ShowErrorScreen(
                false,
                FormatMessageText(LookupMessageText("このDBにタイプ%dは存在しません、"
                                                    "対象DBを間違えていないかご確認下さい"),
                                  {type}),
                FormatProcessingLocation(), "");
        }
        return;
    }
    if (count < 0) count = 0;
    EnsureDefinitions(db);
    DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    DbType& definition = db.Types[static_cast<size_t>(type)];
    const size_t old_rows = typed.Rows.size();
    const size_t new_rows = static_cast<size_t>(count);
    if (old_rows < new_rows) {
        typed.Rows.reserve(new_rows);
        for (size_t r = old_rows; r < new_rows; ++r)
            typed.Rows.push_back(NewRow(typed, &definition));
        definition.DataNames.InsertEmpty(definition.DataNames.size(), new_rows - old_rows);
    } else {
        typed.Rows.resize(new_rows);
        if (definition.DataNames.size() > new_rows) definition.DataNames.resize(new_rows);
    }
    // Every row, old ones included, is then resized to the type's present integer and text counts,
    // so rows made before an item change match the item codes.
    const DbCellCounts counts = CountDbCells(typed.ItemCodes);
    for (DbRow& row : typed.Rows) {
        row.Ints.resize(static_cast<size_t>(counts.ints));
        row.Strings.resize(static_cast<size_t>(counts.texts));
    }
}

// Growing adds types one at a time, each with a definition and one row. Shrinking cuts TypeData
// and Types to the same count, so definitions past it are dropped too.
void SetDbTypeCount(Database& db, int32_t count) {
    if (count < 0) count = 0;
    EnsureDefinitions(db);
    if (db.TypeData.size() < static_cast<size_t>(count)) {
        while (db.TypeData.size() < static_cast<size_t>(count)) {
            db.TypeData.emplace_back();
            if (db.Types.size() < db.TypeData.size()) db.Types.emplace_back();
            // The type is appended first, because SetDbDataCount checks it against DbTypeCount.
            SetDbDataCount(db, static_cast<int32_t>(db.TypeData.size()) - 1, 1);
        }
    } else {
        db.TypeData.resize(static_cast<size_t>(count));
        db.Types.resize(static_cast<size_t>(count));
    }
}

// Zeroes every integer, empties every text, then writes the defaults of the integer items through
// DbSetInt, addressed by item position j; it stops at the first item without a default. A type
// past the last and a negative data number each show an error screen, and both can show in one
// call. Other out-of-range arguments do nothing.
void ResetVariableDbRow(int32_t type, int32_t data) {
    Database& db = VariableDB();
    if (type >= 0 && type < DbTypeCount(db) && data >= 0 && data < DbDataCount(db, type)) {
        const DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
        DbRow& row = db.TypeData[static_cast<size_t>(type)].Rows[static_cast<size_t>(data)];
        std::fill(row.Ints.begin(), row.Ints.end(), 0);
        row.Strings = TextList(row.Strings.size());
        const DbType* definition = Definition(db, type);
        const size_t cells = std::min(typed.ItemCodes.size(), row.Ints.size() + row.Strings.size());
        for (size_t j = 0; j < cells; ++j) {
            if (definition == nullptr || j >= definition->ItemDefaults.size()) break;
            if (IsIntCode(typed.ItemCodes[j])) {
                DbSetInt(db, type, data, static_cast<int32_t>(j), definition->ItemDefaults[j]);
            }
        }
        return;
    }
    if (type >= DbTypeCount(db)) {
        ShowErrorScreen(
            false,
            FormatMessageText(
                LookupMessageText("DB初期化:初期化しようとしたタイプ番号%dがありません"), {type}),
            FormatProcessingLocation(), "");
    }
    if (data < 0) {
        ShowErrorScreen(
            false,
            FormatMessageText(
                LookupMessageText("DB初期化:初期化しようとしたデータ番号 %d はマイナスです"),
                {data}),
            FormatProcessingLocation(), "");
    }
}

bool InsertVariableDbRows(int32_t type, int32_t data, int32_t count) {
    Database& db = VariableDB();
    if (type < 0 || data < 0 || count < 0 || type >= DbTypeCount(db)) return false;
    // Inserting past the end first grows the type to `data` rows: that counts too.
    const int64_t rows = std::max<int64_t>(DbDataCount(db, type), data);
    // Computed in 64 bits so that rows + count cannot overflow. Example: for a type of 20 rows
    // with data 30 and count 5, rows is 30 and 35 is within the limit. The type grows to 30 rows,
    // then five default rows go in at 30..34.
    if (rows + count > kMaxVariableDbRows) return false;
    if (DbDataCount(db, type) <= data) SetDbDataCount(db, type, data);
    EnsureDefinitions(db);
    DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    // One default row is built and copied `count` times; a count of 0 inserts nothing yet returns
    // true.
    const DbRow row = NewRow(typed, Definition(db, type));
    typed.Rows.insert(typed.Rows.begin() + data, static_cast<size_t>(count), row);
    return true;
}

// Removes up to `count` rows starting at `data`, cutting a range that runs past the end at the
// last row. Returns false for negative arguments or a start at or past the row count. Data names
// are left as they are.
bool RemoveVariableDbRows(int32_t type, int32_t data, int32_t count) {
    Database& db = VariableDB();
    if (type < 0 || data < 0 || count < 0 || data >= DbDataCount(db, type)) return false;
    auto& rows = db.TypeData[static_cast<size_t>(type)].Rows;
    const size_t end =
        std::min(rows.size(), static_cast<size_t>(data) + static_cast<size_t>(count));
    rows.erase(rows.begin() + data, rows.begin() + static_cast<std::ptrdiff_t>(end));
    return true;
}

// Copies row source over row target. When target is past the end, the type first grows to target +
// 1 rows. Target is limited to 0..9999, and source must already exist before any growth.
bool CopyVariableDbRow(int32_t type, int32_t target, int32_t source) {
    Database& db = VariableDB();
    if (type < 0 || target < 0 || target > 9999 || source < 0 || source >= DbDataCount(db, type)) {
        return false;
    }
    if (target >= DbDataCount(db, type)) SetDbDataCount(db, type, target + 1);
    auto& rows = db.TypeData[static_cast<size_t>(type)].Rows;
    rows[static_cast<size_t>(target)] = rows[static_cast<size_t>(source)];
    return true;
}

// Each database gets pointers to all three, itself included, which DbDataName follows for modes
// 10000..39999.
void PointDatabases() {
    DatabaseState& state = Databases();
    for (Database* db : {&state.VariableDB, &state.SystemDB, &state.UserDB}) {
        db->SystemDbRef = &state.SystemDB;
        db->UserDbRef = &state.UserDB;
        db->VariableDbRef = &state.VariableDB;
    }
}

// Rebuilds the type, data and item name maps of the variable, system and user databases (sets 0,
// 1, 2). The links are set first because data names may follow them. One scratch string serves
// every lambda, since Assign is done with each name before asking for the next.
void BuildDbNameMaps() {
    DatabaseState& state = Databases();
    Database* all[] = {&state.VariableDB, &state.SystemDB, &state.UserDB};
    PointDatabases();
    std::string scratch;
    for (size_t set = 0; set < 3; ++set) {
        const Database& db = *all[set];
        const int32_t type_count = DbTypeCount(db);
        auto& data_maps = state.DbDataNameMaps[set];
        auto& item_maps = state.DbItemNameMaps[set];
        // Maps that stay are rebuilt only when their names changed (see DbNameMap::Assign).
        data_maps.resize(db.TypeData.size());
        item_maps.resize(db.TypeData.size());
        state.DbTypeNameMaps[set].Assign(static_cast<size_t>(type_count), [&](size_t t) {
            return NameView(TypeNameIfDefined(db, t), scratch);
        });
        for (int32_t t = 0; t < type_count; ++t) {
            const DbType* definition = Definition(db, t);
            const size_t rows = static_cast<size_t>(DbDataCount(db, t));
            DbNameMap& data_map = data_maps[static_cast<size_t>(t)];
            // Rows named by the type's own data names (the common case) take them as they are.
            if (definition != nullptr && db.TypeData[static_cast<size_t>(t)].NamingMode == 0 &&
                rows <= definition->DataNames.size()) {
                // When there are fewer rows than names, only the first `rows` names are taken. The
                // TextList overload shares the list's block where it can.
                data_map.Assign(definition->DataNames, rows);
            } else {
                // Other modes, or more rows than data names, name each row through DataNameView;
                // the extra rows get the no-data text.
                data_map.Assign(rows, [&](size_t d) {
                    return DataNameView(db, t, static_cast<int32_t>(d), scratch);
                });
            }
            item_maps[static_cast<size_t>(t)].Assign(
                static_cast<size_t>(DbItemCount(db, t)), [&](size_t i) {
                    // Items past the definition's item names, or a type without a definition, get
                    // the no-data text.
                    const bool named = definition != nullptr && i < definition->ItemNames.size();
                    return NameView(named ? &definition->ItemNames[i] : nullptr, scratch);
                });
        }
    }
}

// Keeps a data-name map's numbers in step after `delta` rows are inserted (positive) or removed
// (negative) at `data`. Example: data 5 with delta -2 turns 5 and 6 into -1 and 7 into 5, leaving
// 0..4 unchanged. Delta 3 moves 5 and up by 3. Numbers() marks the map so that the next Assign
// rebuilds it.
void ShiftDataNameIndices(int set, int32_t type, int32_t data, int32_t delta) {
    DbNameMap* map = DataNameMap(set, type);
    if (map == nullptr || delta == 0) return;
    for (int32_t& number : map->Numbers()) {
        if (delta > 0) {
            if (number >= data) number += delta;
        } else if (number >= data && number < data - delta) {
            number = -1;
        } else if (number >= data - delta) {
            number += delta;
        }
    }
}
