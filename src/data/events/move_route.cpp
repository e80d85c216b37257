/*
 * Reads move routes and route commands from data files, where a damaged count throws, and from
 * save data, where a shortfall sets the stream's overrun flag and returns false; it also writes
 * the save form. Both readers share the settings order through ReadRouteSettings and the trimming
 * of texts through TakeUntilNul. A route's command count is checked against kMaxRouteCommands and
 * against the bytes left, at three bytes per command, before the command list is sized.
 */
#include "data/events/move_route.h"

#include <algorithm>
#include <cstring>

#include "core/stream/data_stream.h"
#include "core/stream/save_stream.h"

namespace {

// The smallest route command: code, integer count and text length bytes, no integers and no text
// (an empty text is stored with no bytes).
constexpr size_t kSmallestRouteCommandBytes = 3;

// The six setting bytes come in this order in both forms, not in the record's order.
template <typename ByteReader>
bool ReadRouteSettings(MoveRoute& route, ByteReader read) {
    // && stops at the first failed read, so a save stream that runs short inside the settings
    // leaves the later ones untouched.
    return read(route.AnimationSpeed) && read(route.Speed) && read(route.Frequency) &&
           read(route.MoveType) && read(route.Flags) && read(route.RouteOptions);
}

// Bytes up to the first NUL among `length` bytes at the stream position.
std::string TakeUntilNul(const uint8_t* bytes, size_t length) {
    const auto* end = static_cast<const uint8_t*>(std::memchr(bytes, 0, length));
    // Example: length 4 holding 'a', 'b', 0, 'c' gives "ab"; the callers still advance the
    // position past all four bytes.
    return std::string(reinterpret_cast<const char*>(bytes), end ? end - bytes : length);
}

}  // namespace

bool ReadRouteCommand(DataStream& stream, RouteCommand& command) {
    command.Code = stream.ReadByte();
    const uint8_t count = stream.ReadByte();
    // Checks that count integers fit in what is left before resizing, so a short command fails
    // before anything is allocated for it.
    stream.RequireItems(count, 4);
    command.IntArgs.resize(count);
    for (auto& value : command.IntArgs) value = stream.ReadInt32();
    const uint8_t length = stream.ReadByte();
    stream.RequireItems(length, 1);
    command.Text = TakeUntilNul(stream.Bytes().data() + stream.position, length);
    stream.position += length;
    stream.last_size = length;
    return true;
}

bool ReadMoveRoute(DataStream& stream, MoveRoute& route) {
    // The lambda always answers true: this reader reports no failure by its return value.
    ReadRouteSettings(route, [&](uint8_t& value) {
        value = stream.ReadByte();
        return true;
    });
    const int32_t count = stream.ReadInt32();
    if (count < 0 || count > kMaxRouteCommands) {
        throw DataStreamError("move route with an impossible command count");
    }
    stream.RequireItems(count, kSmallestRouteCommandBytes);
    stream.TakeRecords(count, kSmallestRouteCommandBytes);
    route.Commands.resize(count);
    for (auto& command : route.Commands) ReadRouteCommand(stream, command);
    return true;
}

bool ReadRouteCommand(SaveStream& stream, RouteCommand& command) {
    uint8_t count = 0;
    if (!stream.ReadByte(command.Code) || !stream.ReadByte(count)) return false;
    // Checked before the resize: at most 255 integers need 1,020 bytes, and a count the data
    // cannot hold sets overrun without allocating.
    if (stream.position + size_t{count} * 4 > stream.end) {
        stream.overrun = true;
        return false;
    }
    command.IntArgs.resize(count);
    for (auto& value : command.IntArgs) stream.ReadInt32(value);
    uint8_t length = 0;
    if (!stream.ReadByte(length)) return false;
    if (stream.position + length > stream.end) {
        stream.overrun = true;
        return false;
    }
    command.Text = TakeUntilNul(stream.buffer.data() + stream.position, length);
    stream.position += length;
    stream.last_size = length;
    return true;
}

bool ReadMoveRoute(SaveStream& stream, MoveRoute& route) {
    if (!ReadRouteSettings(route, [&](uint8_t& value) { return stream.ReadByte(value); })) {
        return false;
    }
    int32_t count = 0;
    if (!stream.ReadInt32(count)) return false;
    if (count < 0 || count > kMaxRouteCommands) return false;
    // Three bytes at least per command: a count the data cannot hold is an overrun, found
    // before anything is allocated for it.
    if (stream.position + size_t(count) * kSmallestRouteCommandBytes > stream.end) {
        stream.overrun = true;
        return false;
    }
    route.Commands.resize(count);
    // A failed command leaves the earlier ones read and the later ones as the resize left them.
    for (auto& command : route.Commands) {
        if (!ReadRouteCommand(stream, command)) return false;
    }
    return true;
}

bool WriteRouteCommand(SaveStream& stream, const RouteCommand& command) {
    // Example: 300 integers are written as 255, and a 260-byte text as 254 bytes plus the NUL, so
    // the length byte is at most 255.
    const size_t count = std::min<size_t>(command.IntArgs.size(), 255);
    const std::string_view text = std::string_view(command.Text).substr(0, 254);
    stream.WriteByte(command.Code);
    stream.WriteByte(static_cast<uint8_t>(count));
    for (size_t i = 0; i < count; ++i) stream.WriteInt32(command.IntArgs[i]);
    stream.WriteByte(static_cast<uint8_t>(text.size() + 1));
    for (char c : text) stream.WriteByte(static_cast<uint8_t>(c));
    stream.WriteByte(0);
    return true;
}

bool WriteMoveRoute(SaveStream& stream, const MoveRoute& route) {
    for (uint8_t value : {route.AnimationSpeed, route.Speed, route.Frequency, route.MoveType,
                          route.Flags, route.RouteOptions}) {
        stream.WriteByte(value);
    }
    stream.WriteInt32(static_cast<int32_t>(route.Commands.size()));
    for (const auto& command : route.Commands) WriteRouteCommand(stream, command);
    return true;
}
