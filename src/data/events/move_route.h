#pragma once

// Move routes: the custom or forced movement of a character, as a list of route commands with
// the movement settings that come with it. Routes are read from map and common-event files
// (inside event commands and event pages) and written to and read from save data (inside the
// character records).

#include <cstdint>
#include <string>
#include <vector>

class DataStream;
class SaveStream;

struct RouteCommand {
    uint8_t Code = 0;
    std::vector<int32_t> IntArgs;
    // Stored as read: route texts are never converted from the game's code page.
    std::string Text;
};

// RouteOptions bits.
constexpr uint8_t kRouteRepeats = 0x01;
constexpr uint8_t kRouteSkipsBlockedMoves = 0x02;
constexpr uint8_t kRouteWaitsUntilDone = 0x04;

struct MoveRoute {
    uint8_t MoveType = 0;  // 0 none, 1 custom route, 2 random, 3 approach
    uint8_t AnimationSpeed = 3;
    uint8_t Speed = 3;
    uint8_t Frequency = 3;
    uint8_t Flags = 3;  // bits: see the accessors
    uint8_t RouteOptions = kRouteSkipsBlockedMoves;
    std::vector<RouteCommand> Commands;

    int HasSteppingAnimation() const { return Flags & 1; }
    int HasWalkingAnimation() const { return (Flags >> 1) & 1; }
    int HasDirectionFix() const { return (Flags >> 2) & 1; }
    int IsPassThrough() const { return (Flags >> 3) & 1; }
    int IsAlwaysOnTop() const { return (Flags >> 4) & 1; }
    int HasTallFootprint() const { return (Flags >> 5) & 1; }
    int IsShiftedHalfTileUp() const { return (Flags >> 6) & 1; }
    int IsShiftedHalfTileLeft() const { return (Flags >> 7) & 1; }
};

// The most route commands a route may hold; a larger count marks damaged data.
constexpr int32_t kMaxRouteCommands = 65536;

// Data-file form. A damaged or truncated route (a count that is negative, above
// kMaxRouteCommands or larger than the bytes left) throws DataStreamError; otherwise true.
bool ReadMoveRoute(DataStream& stream, MoveRoute& route);
bool ReadRouteCommand(DataStream& stream, RouteCommand& command);

// Save-data form. Readers return false when the data ends inside the item (the stream's
// overrun flag is then set; fields read so far keep their new values) and, without the flag,
// for a route count that cannot be right. Writers follow the stream's two passes.
bool ReadMoveRoute(SaveStream& stream, MoveRoute& route);
bool ReadRouteCommand(SaveStream& stream, RouteCommand& command);
bool WriteMoveRoute(SaveStream& stream, const MoveRoute& route);
// The save form keeps at most 255 integers and 254 text bytes; a larger command is stored
// cut to those sizes.
bool WriteRouteCommand(SaveStream& stream, const RouteCommand& command);
