#pragma once

// Loading the databases from their files. Each database is a ".dat" file (item codes and rows)
// and a ".project" file (names, descriptions, item settings, initial values) in the data
// folder's "BasicData": "SysDataBase", "DataBase" and "CDataBase" for the system, user and
// variable database.
//
// The row and type-data records are shared with the variable database's save section, so their
// readers take either stream.

#include <string>
#include <string_view>

#include "core/datafile/data_file.h"
#include "core/stream/record_budget.h"
#include "data/database/database.h"

class DataStream;
class SaveStream;

// Reads `data_folder` + `base_name` + ".dat" and ".project" into `db`.
//  - Ok: read.
//  - Failed: a bad version byte (no message) or a damaged file (message box); `db` keeps what
//    was read.
//  - Fatal: a file is missing (message box) or the check value failed; the program must end.
DataLoadStatus LoadDatabase(Database& db, std::string_view data_folder, std::string_view base_name);

// Rebuilds the system and user databases and, unless `skip_variable_db`, the variable database,
// and records the variable database's item kinds, initial values and row counts. Fatal when
// any LoadDatabase was fatal (the remaining ones are not read). The caller rebuilds the name
// maps (BuildDbNameMaps).
DataLoadStatus LoadAllDatabases(std::string_view data_folder, bool skip_variable_db);

// Whether the variable database holds what the last LoadAllDatabases read from its files without
// a fault; the note is cleared. Only a caller that knows that nothing changed the database since
// may take it for what a new read would give.
bool TakeVariableDbAsRead();

// A load of a save resets the running game's variable database with this; the next
// LoadAllDatabases then keeps the bytes of the variable database's files with what they give.
// When the load replaces the rows and definitions read, untouched, by a save's, it hands them to
// KeepVariableDbFileRows first; the next load of a save takes them again instead of reading files
// that hold the same bytes.
void SetVariableDbAsideForLoad();
// `db` (the variable database) still holds the rows and definitions that the last
// LoadAllDatabases gave, unchanged, and is about to take a save's: they are moved out and kept.
// Does nothing unless that LoadAllDatabases followed SetVariableDbAsideForLoad.
void KeepVariableDbFileRows(Database& db);

// The smallest type-data record: the item count (or a marker of the oldest layout's count), no
// item codes and the row count. The types of a ".dat" file or a save's section are bounded by
// their bytes alone: any count of them the bytes can hold is valid, and one past that is damage.
inline constexpr size_t kSmallestDbTypeDataBytes = 8;

// What the rows without cells of one file (or one save's section) may still ask for. A row costs
// some 30 bytes of memory besides its cells; a row with cells takes 4 bytes of the file or more,
// and is bounded by those bytes alone, but a row of a type without items takes none, so no count
// of them can be read from the bytes. The allowance is what a game gives a meaning to: the data
// count of a type sizes a variable set of up to 100,000 numbers (numbers of a set are addressed
// below 100,000), and the system database's ten such types at their largest make 1,000,000 rows,
// whatever the file's size. Larger files may have one more per 16 of their bytes, so that what
// the rows cost stays about twice the bytes.
inline constexpr RecordCost kDbRows{1'000'000, 16};
using DbRowBudget = RecordBudget;
inline DbRowBudget RowBudgetForFile(size_t file_size) {
    return DbRowBudget(kDbRows, file_size);
}

// The records. The DataStream forms throw DataStreamError when the file ends inside a record;
// the SaveStream forms set the stream's overrun flag and return false. A count that the
// remaining bytes cannot hold, or rows beyond `rows`, are refused the same way before anything
// is allocated; the rows read are taken from `rows`.
bool ReadDbTypeData(DataStream& stream, DbTypeData& type_data, DbRowBudget& rows);
bool ReadDbTypeData(SaveStream& stream, DbTypeData& type_data, DbRowBudget& rows);
bool ReadDbRow(DataStream& stream, DbRow& row, int32_t int_count, int32_t text_count);
bool ReadDbRow(SaveStream& stream, DbRow& row, int32_t int_count, int32_t text_count);
// Reads the type records of a ".project" file that was unscrambled already; the layout of a
// record follows `db_file_version` (0xC0: it ends after Description). The types and the entries
// of the records' lists are bounded by the bytes alone, each at its smallest form (a type 16
// bytes at 0xC0, else 36; an entry 4): counts past what the bytes hold throw DataStreamError.
void ReadDbProjectTypes(DataStream& stream, Database& db, int32_t db_file_version);

// The path of a database file: `data_folder` + `base_name` + `extension`.
std::string DatabaseFilePath(std::string_view data_folder, std::string_view base_name,
                             std::string_view extension);

inline constexpr std::string_view kSystemDbBaseName = "BasicData/SysDataBase";
inline constexpr std::string_view kUserDbBaseName = "BasicData/DataBase";
inline constexpr std::string_view kVariableDbBaseName = "BasicData/CDataBase";
