// Command 251: rows of a type written to a CSV file below the game folder, or read back.

#include <algorithm>
#include <string>

#include "commands/database_addressing.h"
#include "commands/database_commands.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/files/file_utils.h"
#include "core/files/safe_path.h"
#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "data/database/database.h"
#include "data/database/database_csv.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/text/message_text.h"
#include "messages/message_dictionary.h"

using namespace database_command;

namespace {

// A type grows by a CSV import at most to this many rows, the limit of row insertion.
constexpr int32_t kRowLimit = 10'000;

// When the rows may reach past the type's end, the import runs in two calls. The call with false
// gives a record count that is used to grow the type first, and the call with true follows.
void ImportRows(Database& db, const std::string& path, const Address& at, int32_t rows) {
    const int32_t count = DbDataCount(db, at.type);
    if (count < 0) {
        // The import reports a missing type through the database's own accessors.
        ImportDbCsv(db, path, at.type, at.data, rows, true);
        return;
    }
    // Example: 5 rows, start 3, 4 rows asked. Since 3 + 4 reaches 5, the first call runs. If it
    // reports 4 records, the type grows to 7 rows, capped at kRowLimit. A type is never shrunk
    // here.
    if (int64_t(at.data) + rows >= count) {
        const int32_t records = ImportDbCsv(db, path, at.type, at.data, rows, false);
        const int64_t wanted = std::min<int64_t>(int64_t(at.data) + records, kRowLimit);
        if (wanted >= count) SetDbDataCount(db, at.type, int32_t(wanted));
    }
    ImportDbCsv(db, path, at.type, at.data, rows, true);
}

void ExportRows(Database& db, const std::string& name, const Address& at, int32_t rows) {
    const int32_t count = DbDataCount(db, at.type);
    // Rows are cut to those from the start row to the end. For example, 10 rows, start 7 and 5
    // asked gives 3. A start at or past the end gives 0 rows, and the export call still runs.
    rows = int32_t(std::min<int64_t>(rows, int64_t(count) - at.data));
    const std::string& folder = Game().globals.ProgramFolder;
    MakeDirectories(name, folder);
    if (rows < 0) rows = 0;
    if (!ExportDbCsv(db, folder + name, at.type, at.data, rows)) {
        ShowErrorScreen(
            true, LookupMessageText("【テキスト出力】 ファイルを出力できませんでした。"),
            LookupMessageText("フォルダが存在しないか、アクセス制限されている可能性があります"),
            name);
    }
}

}  // namespace

bool DatabaseCsvCommand(Game_EventInterpreter& in) {
    const EventCommand* command = in.CurrentCommand;
    if (command == nullptr) return true;
    const Flags flags = ReadFlags(CommandArg(*command, 4));
    Database* db = SelectedDatabase(flags.database);
    if (db == nullptr) {
        Report("DB操作：CSV読み書き　データベース指定がおかしいです", FormatProcessingLocation(),
               "");
        return true;
    }
    Address at;
    if (!ResolveRowAddress(in, *command, flags, at)) return true;
    const int32_t rows = in.GetOperandValue(CommandArg(*command, 5));
    // A zero or negative row count does nothing, before the file name is even read.
    if (rows <= 0) return true;
    const std::string name = DecodeMessageText(ExpandMessageText(
        std::string(CommandText(*command, 0)), in.ThisMapEventId, in.ThisCommonEventId, in.MapId));
    // The path check runs for both directions, before any file is touched.
    if (!IsSafeRelativePath(name) || !StaysInsideFolderOnDisk(Game().globals.ProgramFolder, name)) {
        ShowErrorScreen(
            true,
            LookupMessageText(
                "エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
            name, FormatProcessingLocation());
        return true;
    }
    if (flags.direction == 0) {
        // The import gets the full path, while the export gets the bare name and joins it to the
        // folder itself.
        ImportRows(*db, Game().globals.ProgramFolder + name, at, rows);
    } else if (flags.direction == 1) {
        ExportRows(*db, name, at, rows);
    }
    return true;
}
