#pragma once

// What the three database commands share: the flag word's fields, the database a selector
// names, name-to-number lookups with their reports, and the negative-number reports.

#include <cstdint>
#include <string>

#include "data/database/database.h"

struct EventCommand;
class Game_EventInterpreter;

namespace database_command {

// Fields of the flag word (integer 4).
struct Flags {
    int32_t value_kind = 0;  // bits 0-3
    int32_t op = 0;          // bits 4-7
    int32_t database = 0;    // bits 8-11: 0 variable, 1 system, 2 user
    int32_t direction = 0;   // bits 12-15
    bool type_by_name = false;
    bool data_by_name = false;
    bool item_by_name = false;
};
inline Flags ReadFlags(int32_t word) {
    Flags flags;
    flags.value_kind = word & 15;
    flags.op = (word >> 4) & 15;
    flags.database = (word >> 8) & 15;
    flags.direction = (word >> 12) & 15;
    flags.type_by_name = (word & (1 << 16)) != 0;
    flags.data_by_name = (word & (1 << 17)) != 0;
    flags.item_by_name = (word & (1 << 18)) != 0;
    return flags;
}

// The database a selector names (0 variable, 1 system, 2 user), or null for any other value.
inline Database* SelectedDatabase(int32_t selector) {
    DatabaseState& state = Databases();
    switch (selector) {
        case 0:
            return &state.VariableDB;
        case 1:
            return &state.SystemDB;
        case 2:
            return &state.UserDB;
        default:
            return nullptr;
    }
}
// The first variable number of the selected database's cells.
int64_t CellBase(int32_t selector);
// The variable number of a cell; 0 when the numbers do not address a cell.
int32_t CellId(int32_t selector, int32_t type, int32_t data, int32_t item);

// Type, data and item numbers, with names turned into numbers where the flags ask for it.
struct Address {
    int32_t type = 0;
    int32_t data = 0;
    int32_t item = 0;
};
// Looks up each flagged name (texts 1, 2, 3) in the selected database's name maps, when the
// command has at least `min_texts` texts. False after reporting a name that is not there.
bool ResolveNames(const EventCommand& command, const Flags& flags, int32_t min_texts,
                  Address& address);

// The type and data row a row command names: operands 1 and 2, or their names in texts 1 and 2
// where the flags ask (an item name is never read). False after reporting a name that is not
// there; negative numbers are reported, then still attempted: the database refuses them itself.
bool ResolveRowAddress(Game_EventInterpreter& in, const EventCommand& command, const Flags& flags,
                       Address& at);

// Reports of negative numbers; `type_line` puts the type number on the second line.
void ReportNegativeType(int32_t type, bool type_line);
void ReportNegativeData(int32_t data);
void ReportNegativeItem();

// 32-bit arithmetic with wrap-around: target (op) value, a zero divisor counting as 1; 6 keeps
// the larger, 7 the smaller. Unknown operators keep the target.
int32_t ApplyOperator(int32_t op, int32_t target, int32_t value);

// An error screen whose first line is a message looked up in the dictionary.
void Report(const char* key, std::string line2, std::string line3);

}  // namespace database_command
