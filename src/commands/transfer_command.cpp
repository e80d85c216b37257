#include "commands/transfer_command.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/game_state.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/current_map/game_current_map.h"
#include "map/transfer/place_character.h"
#include "presentation/transition/screen_transition.h"

namespace {

// How the first argument names whom to move when it is not an operand.
constexpr int32_t kStoredPlayer = -1;
constexpr int32_t kStoredThisEvent = -2;
constexpr int32_t kStoredRegisteredPosition = -10001;
// Operand values at or below this name nobody.
constexpr int32_t kNoOneAtOrBelow = -1000;
// The operand value that names the player.
constexpr int32_t kOperandPlayer = -2;
// The system database type of the registered positions: items 0, 1, 2 are map, x and y.
constexpr int32_t kPositionType = 7;
// The flag word is present from this many arguments on (the code included).
constexpr size_t kArgsWithFlags = 6;

enum class Whom { Nobody, Player, Character };

struct Target {
    Whom whom = Whom::Nobody;
    int32_t character = -1;
    bool through_operand = false;
};

Target DecideWhom(Game_EventInterpreter& in, int32_t stored) {
    if (stored == kStoredPlayer || stored == kStoredRegisteredPosition) return {Whom::Player};
    if (stored == kStoredThisEvent) {
        const int32_t self = in.MapEventId();
        return self < 0 ? Target{} : Target{Whom::Character, self};
    }
    // Read once: an operand may draw a random number.
    const int32_t value = in.GetOperandValue(stored);
    if (value <= kNoOneAtOrBelow) return {};
    if (value == kOperandPlayer) return {Whom::Player, -1, true};
    const int32_t character = value == -1 ? in.MapEventId() : value;
    if (character == -1 || character < -7) return {};
    return {Whom::Character, character, true};
}

// The screen as last drawn fades out over the scene of the new position; kind 2 first covers
// the whole screen. The screen's side decides whether it can start (no window, no other fade).
void StartTransition(int32_t flags) {
    const int32_t kind = (flags >> 4) & 0x0F;
    if (kind == 1 || kind == 2) StartTransferTransition(kind);
}

// A position given in tiles (or half tiles, scale 1) as half tiles; one past the ends of 32
// bits stays at the end, and the player's move then brings it inside the map with its message.
int32_t HalfTiles(int32_t position, int32_t scale) {
    return int32_t(std::clamp<int64_t>(int64_t(position) * scale, INT32_MIN, INT32_MAX));
}

}  // namespace

bool TransferCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t stored = CommandArg(command, 1);
    const bool has_flags = command.IntArgs.size() >= kArgsWithFlags;
    const int32_t flags = has_flags ? CommandArg(command, 5) : 0;
    const int32_t unit = (flags & 1) != 0 ? 1 : 0;
    const Target target = DecideWhom(in, stored);

    if (target.whom == Whom::Nobody) return true;
    if (target.whom == Whom::Character) {
        const int32_t x = in.GetOperandValue(CommandArg(command, 2));
        const int32_t y = in.GetOperandValue(CommandArg(command, 3));
        if (!PlaceCharacter(target.character, x, y, unit)) return true;
        if (has_flags) StartTransition(flags);
        return true;
    }

    SystemControl& control = Game().control;
    // One transfer at a time: the command runs again next frame.
    if (control.TransferPending != 0 || control.Transition.Running()) return false;
    const int32_t current_map = CurrentMap().MapId;
    int32_t map = current_map;
    int32_t x = 0;
    int32_t y = 0;
    if (stored == kStoredRegisteredPosition) {
        const int32_t n = in.GetOperandValue(CommandArg(command, 2));
        Database& db = SystemDB();
        map = in.GetOperandValue(DbGetInt(db, kPositionType, n, 0));
        x = HalfTiles(in.GetOperandValue(DbGetInt(db, kPositionType, n, 1)), 2);
        y = HalfTiles(in.GetOperandValue(DbGetInt(db, kPositionType, n, 2)), 2);
    } else {
        const int32_t operand_map = in.GetOperandValue(CommandArg(command, 4));
        // The player named through an operand stays on the current map.
        if (operand_map != -1 && !target.through_operand) map = operand_map;
        const int32_t scale = unit == 1 ? 1 : 2;
        x = HalfTiles(in.GetOperandValue(CommandArg(command, 2)), scale);
        y = HalfTiles(in.GetOperandValue(CommandArg(command, 3)), scale);
    }
    control.TransferPending = 1;
    control.TargetMap = map;
    control.TargetX = x;
    control.TargetY = y;
    // The interpreter pauses at least one frame; the run loop also holds while a transfer to
    // another map is pending.
    in.WaitTicks = 1;
    if (has_flags) StartTransition(flags);
    return true;
}
