#pragma once

// Event commands: every script of the game (map event pages, common events) is a list of them.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#include "data/events/command_code.h"
#include "data/events/command_tables.h"
#include "data/events/move_route.h"
#include "data/storage/int_list.h"
#include "data/storage/route_list.h"
#include "data/storage/text_list.h"

class DataStream;

// The command code that ends every loaded command list.
constexpr int32_t kEndOfCommandList = ToInt(CommandCode::kEndOfList);

// Loaded games hold hundreds of thousands of commands, so a command is kept small: up to seven
// integers inside it, texts packed into one block, and what few commands hold (a move route, the
// precompiler's tables) in one more block made only when there is any.
struct EventCommand {
    EventCommand() = default;
    // Cells that point at the source's own arguments (the literal operands of a precompiled
    // command) point at the copy's arguments instead, so a copy never reads the source's storage
    // after the source changed or was freed.
    EventCommand(const EventCommand& other)
        : IntArgs(other.IntArgs),
          Indent(other.Indent),
          StringArgs(other.StringArgs),
          tables_(other.tables_) {
        PointCellsAtOwnArguments(other);
    }
    EventCommand& operator=(const EventCommand& other) {
        if (this != &other) *this = EventCommand(other);
        return *this;
    }
    // Arguments kept inside the command move with it, so a move points those cells again too.
    EventCommand(EventCommand&& other) noexcept
        : Indent(other.Indent),
          StringArgs(std::move(other.StringArgs)),
          tables_(std::move(other.tables_)) {
        const int32_t* first = other.IntArgs.data();
        const size_t count = other.IntArgs.size();
        IntArgs = std::move(other.IntArgs);
        PointCellsAtOwnArguments(first, count);
    }
    EventCommand& operator=(EventCommand&& other) noexcept {
        if (this != &other) {
            const int32_t* first = other.IntArgs.data();
            const size_t count = other.IntArgs.size();
            IntArgs = std::move(other.IntArgs);
            Indent = other.Indent;
            StringArgs = std::move(other.StringArgs);
            tables_ = std::move(other.tables_);
            PointCellsAtOwnArguments(first, count);
        }
        return *this;
    }
    ~EventCommand() = default;

    // The command code first, then the integer arguments. The common-event precompiler may
    // replace the code by an internal optimised code; the readers never produce one.
    // The indent shares the list's last word.
    [[no_unique_address]] IntList IntArgs{0};
    int8_t Indent = 0;
    TextList StringArgs;  // UTF-8

    int32_t Code() const { return IntArgs.empty() ? 0 : IntArgs[0]; }
    bool Is(CommandCode code) const { return Code() == ToInt(code); }

    // None, or one route for movement commands.
    RouteView MoveRoutes() const { return RouteView(tables_.RouteBytes()); }
    void SetMoveRoute(const MoveRoute& route);
    void ClearMoveRoutes() { tables_.SetRouteBytes({}); }

    // Filled only by the common-event precompiler: jump lines and small parameters, and storage
    // cells resolved in advance. Values are written in place through the spans; the setters
    // change a table's size (an empty table costs nothing).
    TableSpan<int32_t> OptimisedTargets() { return tables_.Targets(); }
    TableSpan<const int32_t> OptimisedTargets() const { return tables_.Targets(); }
    CellsView<int32_t*> OptimisedCells() { return tables_.Cells(); }
    CellsView<int32_t* const> OptimisedCells() const { return tables_.Cells(); }
    void SetOptimisedTargets(std::span<const int32_t> targets) { tables_.SetTargets(targets); }
    void SetOptimisedTargets(std::initializer_list<int32_t> targets) {
        tables_.SetTargets({targets.begin(), targets.size()});
    }
    // Both at once, in one block.
    void SetOptimisedTables(std::span<int32_t* const> cells, std::span<const int32_t> targets) {
        tables_.SetCellsAndTargets(cells, targets);
    }
    void ClearOptimisedTargets() { tables_.SetTargets({}); }
    void ClearOptimisedCells() { tables_.SetCells({}); }

  private:
    void PointCellsAtOwnArguments(const EventCommand& source) {
        PointCellsAtOwnArguments(source.IntArgs.data(), source.IntArgs.size());
    }
    // Cells inside the `count` arguments that began at `first` point at the same arguments here.
    void PointCellsAtOwnArguments(const int32_t* first, size_t count) {
        if (count == 0 || first == IntArgs.data()) return;
        const int32_t* last = first + count;
        const std::less<const int32_t*> before;
        for (int32_t*& cell : tables_.Cells()) {
            if (cell != nullptr && !before(cell, first) && before(cell, last)) {
                cell = IntArgs.data() + (cell - first);
            }
        }
    }

    CommandTables tables_;
};

// Reads one command in data-file form. A count byte of 0x80 or more, or a command running past
// the end of the data, throws DataStreamError. Texts are converted from the game's code page
// unless the stream's texts are UTF-8.
bool ReadEventCommand(DataStream& stream, EventCommand& command);

// Reads an int32 count and that many commands into `commands` (cleared first). After loading the
// list always ends with a command whose code is kEndOfCommandList: the last command's code is
// overwritten (an empty last command gets one), and a count of 0 gives a list holding just the
// end command. A negative count, or one larger than the data left, throws DataStreamError.
void ReadEventCommandList(DataStream& stream, std::vector<EventCommand>& commands);
