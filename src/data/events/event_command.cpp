#include "data/events/event_command.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream/data_stream.h"

namespace {

// A count byte is signed in the file; 0x80 and up cannot be a count.
int ReadCountByte(DataStream& stream) {
    const auto count = static_cast<int8_t>(stream.ReadByte());
    if (count < 0) throw DataStreamError("event command with a negative count");
    return count;
}

// The smallest command: count, indent, text count and route flag bytes (a command without
// integers is read as any other; the last of a list then gets the end code).
constexpr size_t kSmallestCommandBytes = 4;

// What reading texts needs from one command to the next of a list, made once per list.
struct TextScratch {
    // Views of UTF-8 texts as they lie in the data; a command rarely holds more than a few.
    std::string_view few[4];
    std::vector<std::string_view> many;
    // Code-page texts are converted one by one and packed together.
    std::string converted;
    TextListBuilder packed;
};

// The head of a command read item by item: the count, the integers, the indent and the text
// count, each checked by the stream so that the item that does not fit reports itself.
int ReadHeadItemByItem(DataStream& stream, EventCommand& command) {
    const int int_count = ReadCountByte(stream);
    stream.RequireItems(int_count, 4);
    int32_t* values = command.IntArgs.ResizeForOverwrite(size_t(int_count));
    for (int i = 0; i < int_count; ++i) values[i] = stream.ReadInt32();
    command.Indent = static_cast<int8_t>(stream.ReadByte());
    const int text_count = ReadCountByte(stream);
    stream.RequireItems(text_count, 4);
    return text_count;
}

// The same in one step where the data hold the whole head and the texts' smallest size: the
// head of almost every command. Anything else (a negative count, data cut short) is read item by
// item from the same place, so a damaged command fails as it always has. Returns the text count.
int ReadHead(DataStream& stream, EventCommand& command) {
    const std::span<const uint8_t> bytes = stream.Bytes();
    const size_t at = stream.position;
    if (at < bytes.size()) {
        const uint8_t* head = bytes.data() + at;
        const size_t left = bytes.size() - at;
        const auto int_count = static_cast<int8_t>(head[0]);
        // Count byte, integers, indent byte and text count byte.
        const size_t head_bytes = 3 + 4 * size_t(uint8_t(int_count));
        if (int_count >= 0 && head_bytes <= left) {
            const auto text_count = static_cast<int8_t>(head[head_bytes - 1]);
            if (text_count >= 0 && size_t(text_count) <= (left - head_bytes) / 4) {
                int32_t* values = command.IntArgs.ResizeForOverwrite(size_t(int_count));
                for (int i = 0; i < int_count; ++i)
                    values[i] = LittleEndianInt32At(head + 1 + 4 * i);
                command.Indent = static_cast<int8_t>(head[head_bytes - 2]);
                stream.position = at + head_bytes;
                return text_count;
            }
        }
    }
    return ReadHeadItemByItem(stream, command);
}

// UTF-8 texts are packed straight from the data; code-page texts after their conversion.
// `fresh`: the command was just made, with no texts and no route to let go.
void ReadTexts(DataStream& stream, int count, TextList& texts, TextScratch& scratch, bool fresh) {
    if (count == 0) {
        if (!fresh) texts.clear();
    } else if (stream.text_is_utf8) {
        std::span<std::string_view> views(scratch.few, size_t(count));
        if (size_t(count) > std::size(scratch.few)) {
            scratch.many.resize(size_t(count));
            views = scratch.many;
        }
        stream.ReadStoredTextViews(views);
        texts.Assign(views);
    } else {
        for (int i = 0; i < count; ++i) scratch.packed.Add(stream.ReadTextView(scratch.converted));
        scratch.packed.FinishInto(texts);
    }
}

void ReadCommand(DataStream& stream, EventCommand& command, TextScratch& scratch, bool fresh) {
    const int text_count = ReadHead(stream, command);
    ReadTexts(stream, text_count, command.StringArgs, scratch, fresh);
    if (static_cast<int8_t>(stream.ReadByte()) >= 1) {
        MoveRoute route;
        ReadMoveRoute(stream, route);
        command.SetMoveRoute(route);
    } else if (!fresh) {
        command.ClearMoveRoutes();
    }
}

}  // namespace

void EventCommand::SetMoveRoute(const MoveRoute& route) {
    tables_.SetRouteBytes(PackRoutes({&route, 1}));
}

bool ReadEventCommand(DataStream& stream, EventCommand& command) {
    TextScratch scratch;
    ReadCommand(stream, command, scratch, false);
    return true;
}

void ReadEventCommandList(DataStream& stream, std::vector<EventCommand>& commands) {
    const int32_t count = stream.ReadInt32();
    if (count < 0) throw DataStreamError("command list with a negative count");
    stream.RequireItems(count, kSmallestCommandBytes);
    stream.TakeRecords(count, kSmallestCommandBytes);
    // Sized once: an empty list still holds the end command.
    commands.clear();
    commands.resize(std::max<size_t>(size_t(count), 1));
    TextScratch scratch;
    for (int32_t i = 0; i < count; ++i) ReadCommand(stream, commands[size_t(i)], scratch, true);
    IntList& last = commands.back().IntArgs;
    if (last.empty()) {
        last.push_back(kEndOfCommandList);
    } else {
        last[0] = kEndOfCommandList;
    }
}
