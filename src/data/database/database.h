#pragma once

// The game's three databases (user, variable, system) and their cell accessors.
//
// A database has numbered types; a type has items (columns) and data (rows); a cell holds an
// integer or a text. The variable database is the only one that event commands change and that
// save data keeps. Range errors of the accessors are reported on the error screen with the
// processing location and give a neutral value; they never stop the game.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/database/db_name_map.h"
#include "data/storage/cell_arena.h"
#include "data/storage/text_list.h"
#include "data/storage/thin_list.h"
#include "kit/files/file_layer.h"

// A row's cells. Rows read from a file or a save view their cells in their type's arena (a few
// large blocks for all of the type's rows); a row changed to another size, and a copy, owns
// its cells. The integers never lie inside the row: a pointer to a cell stays valid while rows
// are added to the type.
struct DbRow {
    ThinList<int32_t> Ints;
    // Packed in one block: most cells are short or empty.
    TextList Strings = TextList(1);
};

// One type's data: the item codes and the rows. Item code 1000 + k is the integer cell k of a
// row, 2000 + k the text cell k; any other code is neither.
//
// A copy packs the rows' cells into its own arena, a few blocks instead of one or two per row,
// and a copy over rows of the same shape writes them where they are (see DbRowCells): a save
// copies every row of the game.
struct DbTypeData {
    DbTypeData() = default;
    DbTypeData(const DbTypeData& other);
    DbTypeData(DbTypeData&&) noexcept = default;
    DbTypeData& operator=(const DbTypeData& other);
    DbTypeData& operator=(DbTypeData&&) noexcept = default;

    std::vector<int32_t> ItemCodes{2000};
    std::vector<DbRow> Rows{DbRow{}};
    int32_t Marker = -2;
    int32_t NamingMode = 0;
    // The cells that the rows read view.
    CellArena Cells;
};

// One type's definition from the ".project" file. The runtime reads Name, DataNames, ItemNames
// and ItemDefaults; the other settings are kept and copied.
struct DbType {
    std::string Name;
    std::string Description;
    // One per row; a large type names tens of thousands, so they are packed in one block.
    TextList DataNames = TextList(1);
    std::vector<std::string> ItemNames{std::string()};
    std::vector<uint8_t> ItemSettingBytes = std::vector<uint8_t>(100, 0);
    std::vector<std::string> ItemSettingTexts{std::string()};
    std::vector<std::vector<std::string>> ItemSettingTextLists{{}};
    std::vector<std::vector<int32_t>> ItemSettingIntLists{{}};
    std::vector<int32_t> ItemDefaults{0};

    bool operator==(const DbType&) const = default;
};

enum DbKind : int32_t { kUserDb = 0, kVariableDb = 1, kSystemDb = 2 };

// A database. A default-built one has no types; copies are member-wise. The three references
// point at the global databases once BuildDbNameMaps ran (data names may come from another
// database); they stay valid because those databases live for the whole run.
struct Database {
    Database() = default;
    explicit Database(int32_t kind) : Kind(kind) {}

    int32_t Kind = kVariableDb;
    Database* SystemDbRef = nullptr;
    Database* UserDbRef = nullptr;
    Database* VariableDbRef = nullptr;
    std::vector<DbTypeData> TypeData;
    std::vector<DbType> Types;
    int8_t ProjectSeed = 0;
};

// Name-map set numbers.
enum DbNameSet : int { kVariableDbNames = 0, kSystemDbNames = 1, kUserDbNames = 2 };

// The variable database as its files gave it, kept from one load of a save to the next so that
// files that did not change are not read again (see LoadAllDatabases).
struct KeptVariableDbRead {
    // Set when a load of a save sets the running game's variable database aside: the next
    // LoadAllDatabases keeps what it reads.
    bool LoadPending = false;
    // The variable database holds the rows and definitions of the files below as read.
    bool Lent = false;
    // Rows and Types hold them.
    bool Held = false;
    // The files' bytes as read, and what else their reading depended on and gave.
    std::vector<uint8_t> DatBytes;
    std::vector<uint8_t> ProjectBytes;
    int CodePage = -1;
    int32_t FileVersion = 0;
    bool TextUtf8 = false;
    int8_t ProjectSeed = 0;
    std::vector<DbTypeData> Rows;
    std::vector<DbType> Types;
    // The files' stamps, taken before their bytes were read last. When every time in them lay
    // this far back then, a later change of the files must give other stamps: equal stamps are
    // then taken for equal bytes without reading the files.
    std::optional<kit::RealFileStamp> DatStamp;
    std::optional<kit::RealFileStamp> ProjectStamp;
    bool StampsSettled = false;
    int64_t SettledAfterNs = 2'000'000'000;
};

// Everything the databases keep between calls, in one record so that one call resets it.
struct DatabaseState {
    Database SystemDB{kSystemDb};
    Database UserDB{kUserDb};
    Database VariableDB{kVariableDb};

    // Version byte of the last ".dat" file read; selects the ".project" layout.
    int32_t DbFileVersion = 0xC1;
    // Whether the texts of the last database file read were UTF-8; the variable database's
    // ".project" file is read again with it when a save is loaded.
    bool LastDataTextUtf8 = false;
    // The user database's ".project" seed, kept to read the variable database's ".project" file
    // again when a save is loaded.
    int8_t VariableDbProjectSeed = 0;
    // Per type of the variable database as loaded: item kinds, item initial values, row counts.
    std::vector<std::vector<int32_t>> VariableDbItemKinds;
    std::vector<std::vector<int32_t>> VariableDbItemDefaults;
    std::vector<int32_t> VariableDbDataCounts;
    KeptVariableDbRead KeptVariableDb;
    // Set when the last LoadAllDatabases read the variable database from its files without a
    // fault (see TakeVariableDbAsRead).
    bool VariableDbAsRead = false;

    // Indexed by DbNameSet.
    std::array<DbNameMap, 3> DbTypeNameMaps;
    std::array<std::vector<DbNameMap>, 3> DbDataNameMaps;
    std::array<std::vector<DbNameMap>, 3> DbItemNameMaps;

    // Set by the accessors after reporting a missing type, data or item; the interpreter
    // reports and clears it.
    int32_t DbMissingReadFlag = 0;
};

DatabaseState& Databases();
// Back to the state of program start.
void ResetDatabaseState();

inline Database& SystemDB() {
    return Databases().SystemDB;
}
inline Database& UserDB() {
    return Databases().UserDB;
}
inline Database& VariableDB() {
    return Databases().VariableDB;
}

// Replaces `db` by a freshly built database of `kind`. Building a database also sets
// DbFileVersion back to 0xC1.
void ReplaceWithFreshDatabase(Database& db, int32_t kind);

// The database's name in messages.
std::string DbDisplayName(const Database& db);

// Counts (no messages).
int32_t DbTypeCount(const Database& db);
int32_t DbDataCount(const Database& db, int32_t type);  // -1 for a type that does not exist
int32_t DbItemCount(const Database& db, int32_t type);  // 0 for a type that does not exist
int32_t DbItemKind(const Database& db, int32_t type, int32_t item);  // 1 int, 2 text, -1
// The integer cell, or null when any number is out of range or the item holds no integer.
int32_t* DbGetIntPointer(Database& db, int32_t type, int32_t data, int32_t item);

// Cells.
int32_t DbGetInt(Database& db, int32_t type, int32_t data, int32_t item);
std::string DbGetString(Database& db, int32_t type, int32_t data, int32_t item,
                        std::string* also = nullptr);
bool DbSetInt(Database& db, int32_t type, int32_t data, int32_t item, int32_t value);
bool DbSetString(Database& db, int32_t type, int32_t data, int32_t item, std::string_view text);

// Names; "×NoData" and "×LoopError" come from the message dictionary.
std::string DbTypeName(const Database& db, int32_t type);
std::string DbItemName(const Database& db, int32_t type, int32_t item);
std::string DbDataName(const Database& db, int32_t type, int32_t data, int depth = 0);

// Structure.
void SetDbDataCount(Database& db, int32_t type, int32_t count);
void SetDbTypeCount(Database& db, int32_t count);

// Row operations on the variable database for the database commands.
void ResetVariableDbRow(int32_t type, int32_t data);
bool InsertVariableDbRows(int32_t type, int32_t data, int32_t count);
bool RemoveVariableDbRows(int32_t type, int32_t data, int32_t count);
bool CopyVariableDbRow(int32_t type, int32_t target, int32_t source);

// Points each database at the three global databases.
void PointDatabases();
// Points each database at the three global databases and rebuilds every name map. A name
// shared by several entries maps to the lowest number.
void BuildDbNameMaps();
// Keeps a type's data-name map right after rows were inserted (delta > 0) or removed
// (delta < 0) at `data`: names of removed rows map to -1.
void ShiftDataNameIndices(int set, int32_t type, int32_t data, int32_t delta);

// Number of integer and text codes among a type's item codes.
struct DbCellCounts {
    int32_t ints = 0;
    int32_t texts = 0;
};
DbCellCounts CountDbCells(const std::vector<int32_t>& item_codes);
