/*
 * Holds the helpers the database commands share. They turn a selector plus type, data and item
 * numbers into a variable number, and turn names given in a command's texts into those numbers
 * through the selected database's name maps. They also report unknown names and negative numbers
 * on the error screen, and apply the arithmetic operators. ResolveRowAddress reads the operand
 * numbers first; ResolveNames then overwrites the flagged ones in type, data, item order. That
 * order matters because the data and item maps are chosen by the type already in the address.
 * Every failing path shows an error screen before returning false.
 */
#include "commands/database_addressing.h"

#include <utility>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/variables/variable_ids.h"
#include "messages/message_dictionary.h"

namespace database_command {

// Selectors 1 and 2 pick the system and user bases; 0 and every other value fall back to the
// variable database's base.
int64_t CellBase(int32_t selector) {
    switch (selector) {
        case 1:
            return variable_ids::kSystemDbBase;
        case 2:
            return variable_ids::kUserDbBase;
        default:
            return variable_ids::kVariableDbBase;
    }
}

int32_t CellId(int32_t selector, int32_t type, int32_t data, int32_t item) {
    // Items above 99 and data above 9999 would spill into the next field of the number.
    if (type < 0 || type > 99 || data < 0 || data > 9999 || item < 0 || item > 99) return 0;
    // The layout is base + type × 1,000,000 + data × 100 + item: type 3, data 12, item 5 gives
    // base + 3,001,205. The sum is computed in 64 bits and only then narrowed to 32 bits.
    return int32_t(CellBase(selector) + int64_t(type) * 1'000'000 + int64_t(data) * 100 + item);
}

void Report(const char* key, std::string line2, std::string line3) {
    ShowErrorScreen(true, LookupMessageText(key), std::move(line2), std::move(line3));
}

namespace {

// A set's name maps are kept one per type number, indexed by type. A negative or too large type
// gives null, which Find treats as not found.
const DbNameMap* MapOfType(const std::vector<DbNameMap>& maps, int32_t type) {
    if (type < 0 || size_t(type) >= maps.size()) return nullptr;
    return &maps[size_t(type)];
}

// Leaves number untouched unless the name is found, so after a miss the address still holds the
// operand's value.
bool Find(const DbNameMap* names, std::string_view name, int32_t& number) {
    if (names == nullptr) return false;
    const int32_t* found = names->Find(name);
    if (found == nullptr) return false;
    number = *found;
    return true;
}

}  // namespace

bool ResolveNames(const EventCommand& command, const Flags& flags, int32_t min_texts,
                  Address& address) {
    // With no name flag set, the operand numbers stand as they are and nothing is looked up.
    if (!flags.type_by_name && !flags.data_by_name && !flags.item_by_name) return true;
    // A command with fewer texts than min_texts counts as naming nothing: the numbers stay and the
    // call still succeeds.
    if (command.StringArgs.size() < size_t(min_texts)) return true;
    const DatabaseState& state = Databases();
    // Only 0, 1 and 2 pick one of the three sets of name maps. Any other database value makes each
    // flagged lookup fail with its report; set is never used to index in that case, because
    // known_set is tested first.
    const bool known_set = flags.database >= 0 && flags.database < 3;
    const size_t set = size_t(flags.database);
    if (flags.type_by_name) {
        const std::string_view name = CommandText(command, 1);
        // The type is resolved first because the data and item lookups below choose their maps by
        // address.type.
        if (!known_set || !Find(&state.DbTypeNameMaps[set], name, address.type)) {
            ShowErrorScreen(true, LookupMessageText("【DB操作】 以下のタイプ名は存在しません"),
                            std::string(name), FormatProcessingLocation());
            return false;
        }
    }
    if (flags.data_by_name) {
        const std::string_view name = CommandText(command, 2);
        // Uses the type just resolved by name, or the operand's type when the type came as a
        // number; a type with no maps gives null and lands in the report.
        if (!known_set ||
            !Find(MapOfType(state.DbDataNameMaps[set], address.type), name, address.data)) {
            ShowErrorScreen(
                true,
                FormatMessageText(
                    LookupMessageText("【DB操作】 タイプ%d  には以下のデータ名は存在しません"),
                    {address.type}),
                std::string(name), FormatProcessingLocation());
            return false;
        }
    }
    if (flags.item_by_name) {
        const std::string_view name = CommandText(command, 3);
        if (!known_set ||
            !Find(MapOfType(state.DbItemNameMaps[set], address.type), name, address.item)) {
            // The message shows address.data, which by now may be the number a data name resolved
            // to.
            ShowErrorScreen(true,
                            FormatMessageText(
                                LookupMessageText(
                                    "【DB操作】 タイプ%d データ%d には以下の項目名は存在しません"),
                                {address.type, address.data}),
                            std::string(name), FormatProcessingLocation());
            return false;
        }
    }
    return true;
}

bool ResolveRowAddress(Game_EventInterpreter& in, const EventCommand& command, const Flags& flags,
                       Address& at) {
    // The item always starts at 0 here, because a row command addresses a whole data row and never
    // reads an item name.
    at = Address{in.GetOperandValue(CommandArg(command, 1)),
                 in.GetOperandValue(CommandArg(command, 2)), 0};
    Flags names = flags;
    names.item_by_name = false;
    // min_texts 3: names are looked up only when the command carries at least three texts.
    if (!ResolveNames(command, names, 3, at)) return false;
    if (at.type < 0) ReportNegativeType(at.type, false);
    if (at.data < 0) ReportNegativeData(at.data);
    return true;
}

void ReportNegativeType(int32_t type, bool type_line) {
    // With type_line set, the number goes on the second line and the location on the third;
    // otherwise the location moves up to the second line and the third stays empty.
    if (type_line) {
        Report("DB操作：タイプ番号がマイナスです！", std::to_string(type),
               FormatProcessingLocation());
    } else {
        Report("DB操作：タイプ番号がマイナスです！", FormatProcessingLocation(), "");
    }
}

void ReportNegativeData(int32_t data) {
    ShowErrorScreen(
        true,
        FormatMessageText(LookupMessageText("DB操作：データ番号がマイナスです！ => データ %d"),
                          {data}),
        FormatProcessingLocation(), "");
}

void ReportNegativeItem() {
    Report("DB操作：内容番号がマイナスです！", FormatProcessingLocation(), "");
}

int32_t ApplyOperator(int32_t op, int32_t target, int32_t value) {
    // Keeps the low 32 bits of the 64-bit result: 2,147,483,647 + 1 becomes -2,147,483,648.
    const auto wrap = [](int64_t v) { return int32_t(uint32_t(uint64_t(v))); };
    // A zero divisor becomes 1, so 7 / 0 gives 7 and 7 % 0 gives 0.
    const int64_t divisor = value == 0 ? 1 : value;
    switch (op) {
        case 0:
            return value;
        case 1:
            return wrap(int64_t(target) + value);
        case 2:
            return wrap(int64_t(target) - value);
        case 3:
            return wrap(int64_t(target) * value);
        case 4:
            // Dividing in 64 bits keeps -2,147,483,648 / -1 from overflowing: the quotient
            // 2,147,483,648 wraps back to -2,147,483,648. The quotient truncates toward zero, so
            // -7 / 2 gives -3 and -7 % 2 gives -1.
            return wrap(int64_t(target) / divisor);
        case 5:
            return wrap(int64_t(target) % divisor);
        case 6:
            return target > value ? target : value;
        case 7:
            return target < value ? target : value;
        default:
            return target;
    }
}

}  // namespace database_command
