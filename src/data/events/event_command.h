#pragma once

// Event commands: every script of the game (map event pages, common events) is a list of them.

#include <cstdint>
#include <string>
#include <vector>

#include "data/events/move_route.h"

class DataStream;

// The command code that ends every loaded command list.
constexpr int32_t kEndOfCommandList = -1;

struct EventCommand {
    // The command code first, then the integer arguments. The common-event precompiler may
    // replace the code by an internal optimised code; the readers never produce one.
    std::vector<int32_t> IntArgs{0};
    int8_t Indent = 0;
    std::vector<std::string> StringArgs;  // UTF-8
    std::vector<MoveRoute> MoveRoutes;    // empty, or one route for movement commands
    // Filled only by the common-event precompiler: jump lines and small parameters, and storage
    // cells resolved in advance.
    std::vector<int32_t> OptimisedTargets;
    std::vector<int32_t*> OptimisedCells;

    int32_t Code() const { return IntArgs.empty() ? 0 : IntArgs[0]; }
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
