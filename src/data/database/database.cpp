/*
 * Reads and writes database cells by type, data (row) and item (column) number, giving a neutral
 * value for bad numbers instead of failing. An item's code picks the cell: 1000 + k is integer
 * cell k of the row, 2000 + k text cell k, and CellIndex turns the code into that index. The cell
 * getters check, in order, for a variable database without types, then the type, the row and the
 * item, reporting each failure on the error screen and setting DbMissingReadFlag in the shared
 * DatabaseState. The setters and DbGetIntPointer give false or null without a report, except for
 * the missing variable database.
 */
#include "data/database/database.h"

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "data/database/db_row_cells.h"
#include "messages/message_dictionary.h"

namespace {

// Integer items have codes 1000 to 1999; code 1005 names integer cell 5.
bool IsIntCode(int32_t code) {
    return code >= 1000 && code <= 1999;
}
bool IsTextCode(int32_t code) {
    return code >= 2000 && code <= 2999;
}

bool TypeExists(const Database& db, int32_t type) {
    return type >= 0 && static_cast<size_t>(type) < db.TypeData.size();
}

// True (after reporting) when `db` is the variable database of a save that did not keep it.
bool ReportMissingVariableDb(const Database& db) {
    // Only a variable database with no types counts as missing; the cell getters and setters call
    // this before looking at any number.
    if (db.Kind != kVariableDb || !db.TypeData.empty()) return false;
    ShowErrorScreen(
        true,
        LookupMessageText("【DBアクセスエラー】 対象のセーブデータ内に可変DBが存在しません！"),
        LookupMessageText("※Tips:「セーブデータへの書き込み」機能で無から作成したセーブデータには"
                          "可変DBが保存されません"),
        FormatProcessingLocation());
    Databases().DbMissingReadFlag = 1;
    return true;
}

void ReportMissingType(const Database& db, int32_t type) {
    ShowErrorScreen(
        false,
        FormatMessageText(
            LookupMessageText("【%s】エラー：存在しないタイプ番号 %d を読みに行っています"),
            {DbDisplayName(db), type}),
        FormatProcessingLocation(), "");
    Databases().DbMissingReadFlag = 1;
}

void ReportMissingData(const Database& db, int32_t type, int32_t data) {
    ShowErrorScreen(
        false,
        FormatMessageText(
            LookupMessageText(
                "【%s】エラー：タイプ %d に存在しないデータ番号 %d を読みに行っています"),
            {DbDisplayName(db), type, data}),
        FormatProcessingLocation(), "");
    Databases().DbMissingReadFlag = 1;
}

void ReportMissingItem(const Database& db, int32_t type, int32_t data, int32_t item) {
    ShowErrorScreen(
        false, LookupMessageText("エラー：存在しない内容番号を読みに行っています"),
        FormatMessageText(LookupMessageText("【%s】タイプ %d データ番号%d 項目%d(Max%d種)"),
                          {DbDisplayName(db), type, data, item, DbItemCount(db, type)}),
        FormatProcessingLocation());
    Databases().DbMissingReadFlag = 1;
}

bool ItemInRange(const Database& db, int32_t type, int32_t item) {
    return item >= 0 && item < DbItemCount(db, type);
}

// Reads the item's initial value from Types, which can hold fewer types or defaults than TypeData
// has; a missing one gives 0. Callers have already checked that item is not negative.
int32_t ItemDefault(const Database& db, int32_t type, int32_t item) {
    if (static_cast<size_t>(type) >= db.Types.size()) return 0;
    const auto& defaults = db.Types[static_cast<size_t>(type)].ItemDefaults;
    return static_cast<size_t>(item) < defaults.size() ? defaults[static_cast<size_t>(item)] : 0;
}

// The cell's place in a row when type, data and item are valid and the code is of the wanted
// kind; -1 otherwise.
template <class Cells>
int32_t CellIndex(const Cells& cells, int32_t code, int32_t base) {
    // For example code 1003 with base 1000 gives 3, kept only while the row holds at least four
    // cells; with three it gives -1.
    const int32_t index = code - base;
    return index >= 0 && static_cast<size_t>(index) < cells.size() ? index : -1;
}

}  // namespace

// Rows is built empty rather than with the default single row, so the assignment builds every row
// from other's.
DbTypeData::DbTypeData(const DbTypeData& other) : Rows() {
    *this = other;
}

DbTypeData& DbTypeData::operator=(const DbTypeData& other) {
    if (this == &other) return *this;
    ItemCodes = other.ItemCodes;
    Marker = other.Marker;
    NamingMode = other.NamingMode;
    // Rows beyond other's count are cut first and missing ones added empty, so rows already here
    // are reused while every row's cells are copied through `cells`; Complete runs once, after the
    // last row.
    DbRowCells cells(*this);
    const size_t rows = other.Rows.size();
    if (Rows.size() > rows) Rows.resize(rows);
    Rows.reserve(rows);
    // Every row copied replaces its cells: new rows start without a block.
    while (Rows.size() < rows) Rows.push_back(DbRow{{}, TextList()});
    for (size_t i = 0; i < rows; ++i) {
        cells.CopyInts(other.Rows[i].Ints, Rows[i].Ints);
        cells.CopyTexts(other.Rows[i].Strings, Rows[i].Strings);
    }
    cells.Complete();
    return *this;
}

DatabaseState& Databases() {
    // The state is one part of the running game, so ResetDatabaseState replaces all three
    // databases and every map and flag together.
    return Game().Part<DatabaseState>();
}

void ResetDatabaseState() {
    Databases() = DatabaseState{};
}

void ReplaceWithFreshDatabase(Database& db, int32_t kind) {
    // A default Database has the variable kind and no types, so the kind is written after the
    // reset.
    db = Database{};
    db.Kind = kind;
    Databases().DbFileVersion = 0xC1;
}

std::string DbDisplayName(const Database& db) {
    switch (db.Kind) {
        case kUserDb:
            return LookupMessageText("ユーザDB");
        case kVariableDb:
            return LookupMessageText("可変DB");
        case kSystemDb:
            return LookupMessageText("システムDB");
        default:
            // An unknown kind gets a fixed text that is not looked up in the message dictionary.
            return "Error DB";
    }
}

DbCellCounts CountDbCells(const std::vector<int32_t>& item_codes) {
    DbCellCounts counts;
    // A code in neither range, such as 0 or 3000, adds to neither count.
    for (int32_t code : item_codes) {
        if (IsIntCode(code)) ++counts.ints;
        if (IsTextCode(code)) ++counts.texts;
    }
    return counts;
}

int32_t DbTypeCount(const Database& db) {
    return static_cast<int32_t>(db.TypeData.size());
}

// Returns -1 rather than 0 for a missing type, so a check such as data >= DbDataCount rejects
// every data number there.
int32_t DbDataCount(const Database& db, int32_t type) {
    if (!TypeExists(db, type)) return -1;
    return static_cast<int32_t>(db.TypeData[static_cast<size_t>(type)].Rows.size());
}

int32_t DbItemCount(const Database& db, int32_t type) {
    if (!TypeExists(db, type)) return 0;
    return static_cast<int32_t>(db.TypeData[static_cast<size_t>(type)].ItemCodes.size());
}

int32_t DbItemKind(const Database& db, int32_t type, int32_t item) {
    if (!TypeExists(db, type) || !ItemInRange(db, type, item)) return -1;
    // The kind is the code's thousands: 1500 gives 1 (integer), 2003 gives 2 (text); any other
    // code gives its own quotient, such as 0 for code 7.
    return db.TypeData[static_cast<size_t>(type)].ItemCodes[static_cast<size_t>(item)] / 1000;
}

int32_t* DbGetIntPointer(Database& db, int32_t type, int32_t data, int32_t item) {
    // Reports nothing: each failed check gives null, which DbSetInt turns into false.
    if (!TypeExists(db, type) || data < 0 || data >= DbDataCount(db, type) ||
        !ItemInRange(db, type, item)) {
        return nullptr;
    }
    DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    const int32_t code = typed.ItemCodes[static_cast<size_t>(item)];
    if (!IsIntCode(code)) return nullptr;
    DbRow& row = typed.Rows[static_cast<size_t>(data)];
    const int32_t index = CellIndex(row.Ints, code, 1000);
    return index < 0 ? nullptr : &row.Ints[static_cast<size_t>(index)];
}

int32_t DbGetInt(Database& db, int32_t type, int32_t data, int32_t item) {
    if (ReportMissingVariableDb(db)) return 0;
    if (!TypeExists(db, type)) {
        ReportMissingType(db, type);
        return 0;
    }
    if (data < 0 || data >= DbDataCount(db, type)) {
        // A row beyond the type reads as the item's initial value.
        if (db.Kind != kVariableDb) {
            // Only user and system databases report a missing row; a variable database reads it
            // silently, so data 9 of a type with 5 rows returns the item's initial value and
            // reports only a bad item.
            ReportMissingData(db, type, data);
        } else if (!ItemInRange(db, type, item)) {
            ReportMissingItem(db, type, data, item);
            return 0;
        }
        return ItemInRange(db, type, item) ? ItemDefault(db, type, item) : 0;
    }
    if (!ItemInRange(db, type, item)) {
        ReportMissingItem(db, type, data, item);
        return 0;
    }
    const DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    const int32_t code = typed.ItemCodes[static_cast<size_t>(item)];
    // An item that holds text reads as 0 without a report.
    if (!IsIntCode(code)) return 0;
    const DbRow& row = typed.Rows[static_cast<size_t>(data)];
    const int32_t index = CellIndex(row.Ints, code, 1000);
    return index < 0 ? 0 : row.Ints[static_cast<size_t>(index)];
}

std::string DbGetString(Database& db, int32_t type, int32_t data, int32_t item, std::string* also) {
    static constexpr std::string_view kError = "<<ERROR>>";
    if (ReportMissingVariableDb(db)) return std::string(kError);
    if (!TypeExists(db, type)) {
        ReportMissingType(db, type);
        return std::string(kError);
    }
    const DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    if (data < 0 || data >= DbDataCount(db, type)) {
        if (db.Kind != kVariableDb) {
            ReportMissingData(db, type, data);
            return std::string(kError);
        }
        if (!ItemInRange(db, type, item)) {
            ReportMissingItem(db, type, data, item);
            return std::string(kError);
        }
        // A variable database's missing row reads as empty text for a text item and as the error
        // text otherwise.
        return IsTextCode(typed.ItemCodes[static_cast<size_t>(item)]) ? std::string()
                                                                      : std::string(kError);
    }
    if (!ItemInRange(db, type, item)) {
        ReportMissingItem(db, type, data, item);
        return std::string(kError);
    }
    const int32_t code = typed.ItemCodes[static_cast<size_t>(item)];
    if (!IsTextCode(code)) return std::string(kError);
    const DbRow& row = typed.Rows[static_cast<size_t>(data)];
    const int32_t index = CellIndex(row.Strings, code, 2000);
    if (index < 0) return std::string(kError);
    const std::string_view text = row.Strings[static_cast<size_t>(index)];
    // `also` receives a copy of the text only on success; every error path leaves it untouched.
    if (also != nullptr) *also = text;
    return std::string(text);
}

bool DbSetInt(Database& db, int32_t type, int32_t data, int32_t item, int32_t value) {
    // A missing variable database returns true after the report, with nothing written; bad numbers
    // give false without a report.
    if (ReportMissingVariableDb(db)) return true;
    int32_t* cell = DbGetIntPointer(db, type, data, item);
    if (cell == nullptr) return false;
    *cell = value;
    return true;
}

bool DbSetString(Database& db, int32_t type, int32_t data, int32_t item, std::string_view text) {
    if (ReportMissingVariableDb(db)) return true;
    if (!TypeExists(db, type) || data < 0 || data >= DbDataCount(db, type) ||
        !ItemInRange(db, type, item)) {
        return false;
    }
    DbTypeData& typed = db.TypeData[static_cast<size_t>(type)];
    const int32_t code = typed.ItemCodes[static_cast<size_t>(item)];
    if (!IsTextCode(code)) return false;
    DbRow& row = typed.Rows[static_cast<size_t>(data)];
    const int32_t index = CellIndex(row.Strings, code, 2000);
    if (index < 0) return false;
    row.Strings.Set(static_cast<size_t>(index), text);
    return true;
}
