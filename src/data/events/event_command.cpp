#include "data/events/event_command.h"

#include <string>

#include "core/stream/data_stream.h"

namespace {

// A count byte is signed in the file; 0x80 and up cannot be a count.
int ReadCountByte(DataStream& stream) {
    const auto count = static_cast<int8_t>(stream.ReadByte());
    if (count < 0) throw DataStreamError("event command with a negative count");
    return count;
}

// The smallest command: count, indent, text count and route flag bytes.
constexpr size_t kSmallestCommandBytes = 4;

// Reads one command; `texts` is reused from one command to the next.
void ReadCommand(DataStream& stream, EventCommand& command, TextListBuilder& texts) {
    const int int_count = ReadCountByte(stream);
    stream.RequireItems(int_count, 4);
    command.IntArgs.resize(int_count);
    for (auto& value : command.IntArgs) value = stream.ReadInt32();
    command.Indent = static_cast<int8_t>(stream.ReadByte());
    const int text_count = ReadCountByte(stream);
    stream.RequireItems(text_count, 4);
    std::string converted;
    for (int i = 0; i < text_count; ++i) texts.Add(stream.ReadTextView(converted));
    texts.FinishInto(command.StringArgs);
    const auto route_flag = static_cast<int8_t>(stream.ReadByte());
    if (route_flag >= 1) {
        MoveRoute route;
        ReadMoveRoute(stream, route);
        command.SetMoveRoute(route);
    } else {
        command.ClearMoveRoutes();
    }
}

}  // namespace

void EventCommand::SetMoveRoute(const MoveRoute& route) {
    tables_.SetRouteBytes(PackRoutes({&route, 1}));
}

bool ReadEventCommand(DataStream& stream, EventCommand& command) {
    TextListBuilder texts;
    ReadCommand(stream, command, texts);
    return true;
}

void ReadEventCommandList(DataStream& stream, std::vector<EventCommand>& commands) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("command list with a negative count");
    stream.RequireItems(count, kSmallestCommandBytes);
    commands.clear();
    commands.resize(count);
    TextListBuilder texts;
    for (auto& command : commands) ReadCommand(stream, command, texts);
    if (commands.empty()) commands.emplace_back();
    auto& last = commands.back();
    if (last.IntArgs.empty()) last.IntArgs.push_back(kEndOfCommandList);
    last.IntArgs[0] = kEndOfCommandList;
}
