// Command 252: rows of a variable-database type inserted, removed or copied.

#include <algorithm>
#include <string>

#include "commands/database_addressing.h"
#include "commands/database_commands.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "messages/message_dictionary.h"

using namespace database_command;

namespace {

// The same cap as CSV imports: insertion never grows a type past this many rows.
constexpr int32_t kRowLimit = 10'000;

}  // namespace

bool DatabaseInsertRemoveCommand(Game_EventInterpreter& in) {
    const EventCommand* command = in.CurrentCommand;
    if (command == nullptr) return true;
    const Flags flags = ReadFlags(CommandArg(*command, 4));
    // Only selector 0, the variable database, can be changed here.
    if (flags.database != 0) {
        Report("DB操作：データの挿入/抜き取り　CDB以外のデータベース操作はできません",
               FormatProcessingLocation(), "");
        return true;
    }
    Address at;
    if (!ResolveRowAddress(in, *command, flags, at)) return true;
    int32_t n = in.GetOperandValue(CommandArg(*command, 5));
    const int32_t count = DbDataCount(VariableDB(), at.type);
    switch (flags.direction) {
        case 0:
            if (n <= 0) break;
            // Insertion is cut to the room left under the cap, with a missing type counting as 0
            // rows. For example, 9'998 rows with 5 asked inserts 2.
            n = int32_t(std::min<int64_t>(n, int64_t(kRowLimit) - std::max(count, 0)));
            if (n > 0 && InsertVariableDbRows(at.type, at.data, n)) {
                // Data-name indices move only after the rows have moved: by +n for inserts and by
                // -n for removals.
                ShiftDataNameIndices(kVariableDbNames, at.type, at.data, n);
            }
            break;
        case 1:
            if (n <= 0) break;
            // Removal is cut to the rows from the start to the end. For example, 10 rows, start 8
            // and 5 asked removes 2.
            n = int32_t(std::min<int64_t>(n, int64_t(count) - at.data));
            if (n > 0 && RemoveVariableDbRows(at.type, at.data, n)) {
                ShiftDataNameIndices(kVariableDbNames, at.type, at.data, -n);
            }
            break;
        case 2:
            // Copy takes n as it stands, with a negative n turned into 0. A failed copy is
            // reported with the type, the data row and n.
            if (n < 0) n = 0;
            if (!CopyVariableDbRow(at.type, n, at.data)) {
                ShowErrorScreen(
                    true,
                    FormatMessageText(
                        LookupMessageText(
                            "DB操作：データのコピーに失敗しました タイプ%d データ%d → データ%d"),
                        {at.type, at.data, n}),
                    FormatProcessingLocation(), "");
            }
            break;
        default:
            break;
    }
    return true;
}
