/*
 * Runs the prepared write and read forms of a database command on one integer cell.
 * RunDatabaseCellForm takes the database and the storage of the data number and value from the
 * command's cached cells. It finds the cell through Cell each time it runs and combines values
 * with Apply. A read that finds no cell falls back to the item's default through DefaultValue.
 */
#include "interpreter/precompiler/database_cell_forms.h"

#include <cstdint>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "messages/message_dictionary.h"

namespace {

// A write past the end of a type grows it at most to this many data; further writes are
// dropped instead of allocating without bound.
constexpr int32_t kGrowthLimit = 100'000;

// Keeps the low 32 bits by way of unsigned types, so 0x7FFFFFFF + 1 becomes -2147483648 with
// defined behaviour.
int32_t Wrap(int64_t value) {
    return int32_t(uint32_t(uint64_t(value)));
}

// `cell` (operator) `value`, 32-bit arithmetic with wrap-around.
int32_t Apply(int32_t op, int32_t cell, int32_t value) {
    switch (op) {
        case 0:
            return value;
        case 1:
            return Wrap(int64_t(cell) + value);
        case 2:
            return Wrap(int64_t(cell) - value);
        case 3:
            return Wrap(int64_t(cell) * value);
        case 4:
            // Dividing by zero leaves the cell as it is. INT32_MIN / -1 is 2147483648 in 64 bits
            // and wraps back to INT32_MIN.
            return value == 0 ? cell : Wrap(int64_t(cell) / value);
        case 5:
            // Unlike division, a zero divisor here gives 1, not the cell.
            return value == 0 ? 1 : Wrap(int64_t(cell) % value);
        case 6:
            return cell > value ? cell : value;
        case 7:
            return cell < value ? cell : value;
        default:
            return cell;
    }
}

// The integer cell `place` of row `data` of `type`, or null.
int32_t* Cell(Database& db, int32_t type, int32_t data, int32_t place) {
    // Null for any type, row or place out of range, so callers never index past an end.
    if (type < 0 || size_t(type) >= db.TypeData.size()) return nullptr;
    DbTypeData& typed = db.TypeData[size_t(type)];
    if (data < 0 || size_t(data) >= typed.Rows.size()) return nullptr;
    ThinList<int32_t>& ints = typed.Rows[size_t(data)].Ints;
    return place >= 0 && size_t(place) < ints.size() ? &ints[size_t(place)] : nullptr;
}

// The item's default value of the type, read where it lies now.
int32_t DefaultValue(Database& db, int32_t type, int32_t item) {
    if (type < 0 || size_t(type) >= db.Types.size()) return 0;
    const std::vector<int32_t>& defaults = db.Types[size_t(type)].ItemDefaults;
    return item >= 0 && size_t(item) < defaults.size() ? defaults[size_t(item)] : 0;
}

}  // namespace

void RunDatabaseCellForm(Game_EventInterpreter&, const EventCommand& command) {
    const auto t = command.OptimisedTargets();
    const auto c = command.OptimisedCells();
    // c[0] holds the database's address; c[1] and c[2] point at the data number and the value,
    // read at run time.
    Database& db = *reinterpret_cast<Database*>(c[0]);
    const int32_t type = CommandArg(command, 1);
    const int32_t item = CommandArg(command, 3);
    const int32_t data = *c[1];
    const int32_t place = t[1];
    const int32_t op = t[2];
    if (data < 0) {
        ShowErrorScreen(
            true,
            FormatMessageText(LookupMessageText("DB操作：データ番号がマイナスです！ => データ %d"),
                              {data}),
            FormatProcessingLocation(), "");
        return;
    }
    const int32_t count = DbDataCount(db, type);
    if (command.Is(CommandCode::kDatabaseCellWrite)) {
        // With t[4] at 0 and a known count, for example 5, a write to data 7 sets the count to 8.
        // Data at 100000 or above drops the write.
        if (t[4] == 0 && data >= count && count >= 0) {
            if (data >= kGrowthLimit) return;
            SetDbDataCount(db, type, data + 1);
        }
        // A place outside the row writes nothing.
        if (int32_t* cell = Cell(db, type, data, place)) *cell = Apply(op, *cell, *c[2]);
        return;
    }
    int32_t value = 0;
    // With t[4] at 1, the cell is read even past the count, and its absence gives the default.
    if (t[4] == 1 || data < count) {
        const int32_t* cell = Cell(db, type, data, place);
        value = cell != nullptr ? *cell : DefaultValue(db, type, item);
    } else {
        value = DefaultValue(db, type, item);
    }
    *c[2] = Apply(op, *c[2], value);
}
