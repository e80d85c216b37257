// Command 250 in its plain form: one cell, counts, names and name-to-number, row resets.

#include <cstdlib>
#include <string>

#include "commands/database_addressing.h"
#include "commands/database_commands.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"
#include "messages/message_dictionary.h"

using namespace database_command;

namespace {

// Markers tested on the raw data and item arguments (command arguments 2 and 3), not on the values
// read through them. -1 asks for a count, -2 resets, and -3 asks for a name, or, with a by-name
// flag, for the number found for a name.
constexpr int32_t kAskCount = -1;
constexpr int32_t kReset = -2;
constexpr int32_t kAskName = -3;

std::string Expand(Game_EventInterpreter& in, std::string text) {
    return ExpandMessageText(std::move(text), in.ThisMapEventId, in.ThisCommonEventId, in.MapId);
}

// Tells whether a variable id holds a number rather than text. Every number-or-text check in this
// file goes through it.
bool IsNumeric(int32_t id) {
    return GameVariables().IsNumericVariableId(id);
}

// The item name with every "\d[n]" replaced by n + item. A "\d[" that is never closed is
// taken out on its own, so the loop always ends.
std::string NumberedItemName(std::string name, int32_t item) {
    // Example: the name "Lv\d[2]" with item 5. The "\d[" is found, the ']' closes it, atoi reads
    // 2, and "\d[2]" becomes "7". The search then resumes after the inserted digits, so they are
    // never scanned again. The sum is taken in 64 bits, so a large n plus the item cannot
    // overflow.
    for (size_t at = name.find("\\d["); at != std::string::npos; at = name.find("\\d[", at)) {
        const size_t close = name.find(']', at + 3);
        if (close == std::string::npos) {
            name.erase(at, 3);
            continue;
        }
        const int32_t n = std::atoi(name.substr(at + 3, close - at - 3).c_str());
        const std::string number = std::to_string(int64_t(n) + item);
        name.replace(at, close - at + 1, number);
        at += number.size();
    }
    return name;
}

// Resets before any check: the whole type (data -2) or one row (item -2), always of the
// variable database. True when the command was a reset.
bool RunReset(const Address& at, int32_t data_arg, int32_t item_arg) {
    // The data argument is checked first, so -2 in both arguments resets the whole type rather
    // than one row.
    if (data_arg == kReset) {
        const DatabaseState& state = Databases();
        // Only the types loaded with the game have a loaded row count to go back to.
        if (at.type < 0 || size_t(at.type) >= state.VariableDbDataCounts.size() ||
            at.type >= DbTypeCount(VariableDB())) {
            // A type outside the loaded counts, or outside the database, still returns true. The
            // command then ends with nothing reset and no report.
            return true;
        }
        // The row count goes back to the loaded count first. The loop then resets each row from 0
        // up to the count read back from the database.
        SetDbDataCount(VariableDB(), at.type, state.VariableDbDataCounts[size_t(at.type)]);
        const int32_t rows = DbDataCount(VariableDB(), at.type);
        for (int32_t d = 0; d < rows; ++d) ResetVariableDbRow(at.type, d);
        return true;
    }
    if (item_arg == kReset) {
        ResetVariableDbRow(at.type, at.data);
        return true;
    }
    return false;
}

void WriteCell(Game_EventInterpreter& in, const EventCommand& command, const Flags& flags,
               const Address& at) {
    // Resets run before the negative checks, so a reset never produces a negative-number report.
    if (RunReset(at, CommandArg(command, 2), CommandArg(command, 3))) return;
    if (at.type < 0) return ReportNegativeType(at.type, true);
    if (at.data < 0) return ReportNegativeData(at.data);
    if (at.item < 0) return ReportNegativeItem();
    // Whatever database the flags name, a write changes the variable database.
    const int32_t cell = CellId(0, at.type, at.data, at.item);
    // A zero cell id ends the write without a report.
    if (cell == 0) return;
    const int32_t operand = CommandArg(command, 5);
    const std::string cell_line = FormatMessageText(LookupMessageText("代入先 %d"), {cell});
    // A number cell takes its value by value kind. Kind 0 reads the operand itself, which must be
    // a number id. Kind 1 reads the operand's value as the source id, which must be a number id.
    // Kind 2, the command text, is refused. Any other kind writes nothing.
    if (IsNumeric(cell)) {
        int32_t value = 0;
        if (flags.value_kind == 0) {
            if (!IsNumeric(operand)) {
                return Report("DB書込 ERROR1：変数を格納すべき場所に文字列を代入しようとしました",
                              FormatProcessingLocation(), "");
            }
            value = in.GetOperandValue(operand);
        } else if (flags.value_kind == 1) {
            const int32_t source = in.GetOperandValue(operand);
            if (!IsNumeric(source)) {
                return Report("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました",
                              cell_line, FormatProcessingLocation());
            }
            value = in.GetOperandValue(source);
        } else if (flags.value_kind == 2) {
            return Report("DB書込 ERROR5：変数を格納すべき場所に文字列を代入しようとしました",
                          FormatProcessingLocation(), "");
        } else {
            return;
        }
        // The cell's present value goes to ApplyOperator with the new value, so any operator other
        // than setting builds on what the cell held.
        in.SetVariableNumber(cell, ApplyOperator(flags.op, in.GetOperandValue(cell), value));
        return;
    }
    std::string text;
    // A text cell follows the same rules in reverse. Kinds 0 and 1 need a text id as the source,
    // and kind 2 takes the command's text after message-code expansion.
    if (flags.value_kind == 0) {
        if (IsNumeric(operand)) {
            return Report("DB書込 ERROR2：文字列を格納すべき場所に変数を代入しようとしました",
                          cell_line, FormatProcessingLocation());
        }
        text = in.GetOperandString(operand);
    } else if (flags.value_kind == 1) {
        const int32_t source = in.GetOperandValue(operand);
        if (IsNumeric(source)) {
            return Report("DB書込 ERROR4：文字列を格納すべき場所に変数を代入しようとしました",
                          cell_line, FormatProcessingLocation());
        }
        text = in.GetOperandString(source);
    } else if (flags.value_kind == 2) {
        text = Expand(in, std::string(CommandText(command, 0)));
    } else {
        return;
    }
    // Operator 0 replaces the text and 1 appends to it. Any other operator leaves the cell as it
    // was.
    if (flags.op == 0) {
        in.SetVariableString(cell, text);
    } else if (flags.op == 1) {
        in.SetVariableString(cell, in.GetOperandString(cell) + text);
    }
}

// A name into a text target (set or append), or the report for a number target.
void StoreName(Game_EventInterpreter& in, int32_t target, int32_t op, std::string name,
               const char* refusal) {
    if (IsNumeric(target)) {
        ShowErrorScreen(true, FormatMessageText(LookupMessageText(refusal), {target}),
                        FormatProcessingLocation(), "");
        return;
    }
    // The name is expanded before storing, so message codes inside a database name take effect.
    name = Expand(in, std::move(name));
    if (op == 0) {
        in.SetVariableString(target, name);
    } else if (op == 1) {
        in.SetVariableString(target, in.GetOperandString(target) + name);
    }
}

// A number found for a name into a number target, or the report for a text target.
void StoreFoundNumber(Game_EventInterpreter& in, int32_t target, int32_t op, int32_t number) {
    if (!IsNumeric(target)) {
        return Report("DB書込 ERROR3.5：変数を格納すべき場所に文字列を代入しようとしました",
                      FormatProcessingLocation(), "");
    }
    in.SetVariableNumber(target, ApplyOperator(op, in.GetOperandValue(target), number));
}

// Picks the label for the missing-type report. Selectors 1 and 2 have their own labels; every
// other selector, 0 included, gets the variable-database one.
const char* DatabaseLabel(int32_t selector) {
    switch (selector) {
        case 1:
            return "ｼｽﾃﾑDB タイプ%d";
        case 2:
            return "ユーザDB タイプ%d";
        default:
            return "可変DB タイプ%d";
    }
}

void ReadCell(Game_EventInterpreter& in, const EventCommand& command, const Flags& flags,
              const Address& at) {
    Database* db = SelectedDatabase(flags.database);
    // A selector that names no database reads nothing.
    if (db == nullptr) return;
    const int32_t data_arg = CommandArg(command, 2);
    const int32_t item_arg = CommandArg(command, 3);
    const int32_t operand = CommandArg(command, 5);
    // With value kind 1, the operand holds the target's id indirectly. Otherwise the operand is
    // the target id.
    const int32_t target = flags.value_kind == 1 ? in.GetOperandValue(operand) : operand;
    // Name requests are tried in this order: -3 in both arguments asks about the type, -3 only in
    // the item argument asks about the data row, and -3 only in the data argument asks about the
    // item. With the matching by-name flag, the number now in the address is stored instead. For
    // example, data -3 and item 4 without the item flag stores item 4's name.
    if (data_arg == kAskName && item_arg == kAskName) {
        if (flags.type_by_name) return StoreFoundNumber(in, target, flags.op, at.type);
        return StoreName(
            in, target, flags.op, DbTypeName(*db, at.type),
            "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (タイプ名を%dに)");
    }
    if (item_arg == kAskName) {
        if (flags.data_by_name) return StoreFoundNumber(in, target, flags.op, at.data);
        return StoreName(
            in, target, flags.op, DbDataName(*db, at.type, at.data),
            "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (データ名を%dに)");
    }
    if (data_arg == kAskName) {
        if (flags.item_by_name) return StoreFoundNumber(in, target, flags.op, at.item);
        return StoreName(
            in, target, flags.op, NumberedItemName(DbItemName(*db, at.type, at.item), at.item),
            "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (項目名を%dに)");
    }
    // -1 in either argument reads a count. The item argument wins: item -1 gives the type's item
    // count even when data is -1 too. Otherwise the data row count is used.
    if (data_arg == kAskCount || item_arg == kAskCount) {
        int32_t count = DbDataCount(*db, at.type);
        // A negative row count is reported as a missing type, with the database label and the type
        // number.
        if (count < 0) {
            ShowErrorScreen(
                true, LookupMessageText("DB読込 ERROR：読み込もうとしたタイプ番号が存在しません "),
                FormatMessageText(LookupMessageText(DatabaseLabel(flags.database)), {at.type}),
                FormatProcessingLocation());
            return;
        }
        if (item_arg == kAskCount) {
            count = DbItemCount(*db, at.type);
        } else if (flags.database == 1 && at.type >= 1 && at.type <= 3) {
            // Loading adds ten rows to these system types that games do not count.
            count -= 10;
        }
        // Example: system database type 2 with a data count of 25 yields 15, which the operator
        // then combines with the target's present value.
        in.SetVariableNumber(target, ApplyOperator(flags.op, in.GetOperandValue(target), count));
        return;
    }
    // Negative addresses are checked only after the count and name requests, whose arguments carry
    // negative markers.
    if (at.type < 0) return ReportNegativeType(at.type, false);
    if (at.data < 0) return ReportNegativeData(at.data);
    if (at.item < 0) return ReportNegativeItem();
    // Unlike a write, the cell id here is taken in the selected database.
    const int32_t cell = CellId(flags.database, at.type, at.data, at.item);
    if (cell == 0) return;
    // A cell holds a number exactly when its item is a number item. A cell inside the rows is
    // read in place; past the rows the database gives the item's initial value (and the store
    // grows a variable-database type for games before version 3.19).
    const int32_t* in_place = DbGetIntPointer(*db, at.type, at.data, at.item);
    if (in_place != nullptr || DbItemKind(*db, at.type, at.item) == 1) {
        if (!IsNumeric(target)) {
            return Report(
                "DB読込 ERROR6：文字列を格納すべき場所に変数を代入しようとしました",
                FormatMessageText(LookupMessageText("代入先 %d 代入元 %d"), {target, cell}),
                FormatProcessingLocation());
        }
        // Past the rows, the number comes from reading the cell id as a variable.
        const int32_t value = in_place != nullptr ? *in_place : in.GetOperandValue(cell);
        // Setting needs nothing of the target's present value.
        const int32_t present = flags.op == 0 ? 0 : in.GetOperandValue(target);
        in.SetVariableNumber(target, ApplyOperator(flags.op, present, value));
        return;
    }
    // A text cell cannot go into a number target. The report names both ids.
    if (IsNumeric(target)) {
        ShowErrorScreen(
            true,
            FormatMessageText(
                LookupMessageText(
                    "DB読込 ERROR7：変数を格納すべき場所に文字列を代入しようとしました (%dを%dに)"),
                {cell, target}),
            FormatProcessingLocation(), "");
        return;
    }
    // The cell's text is expanded before it is set or appended, with the same operator rule as
    // writes.
    const std::string text = Expand(in, in.GetOperandString(cell));
    if (flags.op == 0) {
        in.SetVariableString(target, text);
    } else if (flags.op == 1) {
        in.SetVariableString(target, in.GetOperandString(target) + text);
    }
}

}  // namespace

// Handles command 250, and every path returns true. The address values come through
// GetOperandValue, so they may be read from variables. The negative markers are still tested on
// the raw arguments.
bool DatabaseCommand(Game_EventInterpreter& in) {
    const EventCommand* command = in.CurrentCommand;
    if (command == nullptr) return true;
    const Flags flags = ReadFlags(CommandArg(*command, 4));
    Address at{in.GetOperandValue(CommandArg(*command, 1)),
               in.GetOperandValue(CommandArg(*command, 2)),
               in.GetOperandValue(CommandArg(*command, 3))};
    const bool named = flags.type_by_name || flags.data_by_name || flags.item_by_name;
    // Names are turned into numbers only when a by-name flag is set. A failed lookup ends the
    // command with nothing read or written.
    if (named && !ResolveNames(*command, flags, 4, at)) return true;
    // Direction 0 writes and 1 reads; any other direction does nothing.
    if (flags.direction == 0) {
        WriteCell(in, *command, flags, at);
    } else if (flags.direction == 1) {
        ReadCell(in, *command, flags, at);
    }
    return true;
}
