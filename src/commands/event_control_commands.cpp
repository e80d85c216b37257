#include "commands/event_control_commands.h"

#include <cstdint>

#include "commands/character_ref.h"
#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "data/events/move_route.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_ids.h"
#include "interpreter/variables/variable_store.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/main_event_schedule.h"
#include "map/route/route_runner.h"
#include "messages/message_dictionary.h"
#include "presentation/transition/held_screen.h"

namespace {

// From this data version on, the arguments of a forced route are read as operands.
constexpr int32_t kRouteOperandsVersion = 230;
// System value: run a forced route's first step at once.
constexpr int32_t kRunRouteAtOnceValue = 50;
// System value: how the last reset came (2: a command).
constexpr int32_t kResetHistoryValue = 120;
constexpr int32_t kResetByCommand = 2;

// A copy of `route` whose route-command arguments are read as operands for the character
// `character` (relative numbers name that character), except the variable that route commands
// 28 and 55 write.
MoveRoute CopyRouteWithOperands(Game_EventInterpreter& in, const MoveRoute& route,
                                int32_t character) {
    MoveRoute copy = route;
    const int32_t kept = in.ThisMapEventId;
    in.ThisMapEventId = character;
    for (RouteCommand& step : copy.Commands) {
        for (size_t i = 0; i < step.IntArgs.size(); ++i) {
            // Route commands 28 and 55 write into the variable their first argument names.
            if (i == 0 && (step.Code == 28 || step.Code == 55)) continue;
            step.IntArgs[i] = in.GetOperandValue(step.IntArgs[i]);
        }
    }
    in.ThisMapEventId = kept;
    return copy;
}

// Starts the erase fade of map event `id` of the current map, when it holds one.
void EraseMapEvent(int32_t id, int32_t frames) {
    if (Game_Event* event = FindMapEvent(id)) event->StartEventErase(frames);
}

}  // namespace

bool StopEventCommand(Game_EventInterpreter& in) {
    in.EndCommandList();
    return true;
}

bool EraseEventCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t stored = CommandArg(command, 1);
    const int32_t event = in.GetOperandValue(stored);
    int32_t frames = in.GetOperandValue(CommandArg(command, 2));
    if (frames < 0) frames = 0;
    if (stored >= 0) {
        EraseMapEvent(event, frames);
        // The turn ends; the next command runs in the next frame.
        in.Line += 1;
        return false;
    }
    if (in.MapEventId() == -1 && in.CommonEventId() >= 0) {
        ShowErrorScreen(true,
                        LookupMessageText("【エラー】イベントの一時消去：コモンイベントを一時消去"
                                          "することはできません。"),
                        FormatProcessingLocation(), "");
        // Reported once: the event goes on with its next command.
        return true;
    }
    if (in.MapId != CurrentMap().MapId) {
        in.EndCommandList();
        return false;
    }
    if (in.MapEventId() >= 0) EraseMapEvent(in.MapEventId(), frames);
    in.EndCommandList();
    if (in.IsMain != 0 && in.CallDepth == 0) PickNextMainEvent(in);
    return false;
}

bool ReturnToTitleCommand(Game_EventInterpreter& in) {
    Game().control.RunState = 0;
    GameVariables().StoreVariable(variable_ids::kSystemValueBase + kResetHistoryValue,
                                  kResetByCommand);
    in.EndCommandList();
    return true;
}

bool EndGameCommand(Game_EventInterpreter& in) {
    // The main loop sees the quit request after this frame's interpreters and shuts the game
    // down the ordinary way (pending saves written, everything released).
    Game().control.RunState = -1;
    in.EndCommandList();
    return false;
}

bool HideMapCommand(Game_EventInterpreter&) {
    Game().state.MapDisplayOn = 0;
    HoldScreen();
    return true;
}

bool ShowMapCommand(Game_EventInterpreter&) {
    Game().state.MapDisplayOn = 1;
    return true;
}

bool MoveRouteCommand(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    const int32_t character = ResolveCharacterRef(in, CommandArg(command, 1));
    if (character == kNoCharacter) return true;
    if (character >= 0) {
        if (Game_Event* event = FindMapEvent(character)) event->RefreshEventPage(true);
    }
    static const MoveRoute kNoRoute;
    const MoveRoute& route = command.MoveRoutes().empty() ? kNoRoute : command.MoveRoutes().front();
    if ((route.RouteOptions & kRouteWaitsUntilDone) != 0) in.WaitCharacter = CommandArg(command, 1);
    const MoveRoute copy = Game().globals.DataVersion >= kRouteOperandsVersion
                               ? CopyRouteWithOperands(in, route, character)
                               : route;
    Game_Character* moved = FindCharacter(character);
    if (moved == nullptr) return true;
    StartForcedRoute(*moved, copy);
    if (GameVariables().ReadVariable(variable_ids::kSystemValueBase + kRunRouteAtOnceValue) != 0) {
        RunForcedRoute(*moved);
    }
    return true;
}

bool WaitForRoutesCommand(Game_EventInterpreter& in) {
    in.WaitingForRoutes = 1;
    return true;
}

bool EnableMoveDuringEventCommand(Game_EventInterpreter&) {
    Game().state.MoveDuringEventFlag = 1;
    return true;
}

bool DisableMoveDuringEventCommand(Game_EventInterpreter&) {
    Game().state.MoveDuringEventFlag = 0;
    return true;
}
