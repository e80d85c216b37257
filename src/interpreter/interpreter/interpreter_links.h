#pragma once

// What the interpreters ask of the subsystems above them (the map and its characters, the
// screen's windows and transitions, the input and string-input commands). The interpreter
// library sits below those subsystems, so it reaches them through this table, which they fill
// when the runtime is wired together. Every entry starts as the behaviour of a game without
// that subsystem: no map events, no characters, nothing that waits.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/events/event_command.h"

class Game_EventInterpreter;

// A map event that asked to be run by the main interpreter.
struct StartedMapEvent {
    int32_t id = -1;
    std::vector<EventCommand> commands;  // a copy of its active page's list
};

struct InterpreterLinks {
    // --- map and characters
    // Refreshes every map event page and re-evaluates the common-event triggers. The default
    // only re-evaluates the triggers (there are no map events without a map).
    std::function<void()> RefreshAllEventPages;
    // Asks for a refresh of the event pages after this frame's interpreters ran.
    std::function<void()> RequestEventRefresh;
    // Whether a refresh of the event pages was asked for and has not run yet. Without a map
    // nobody asks.
    std::function<bool()> EventRefreshRequested = [] { return false; };
    // The first map event, in the map's order, whose start flag is set and that is not being
    // erased: its start flag is cleared (unless it runs automatically), it turns toward the
    // player and its list is copied. False when there is none.
    std::function<bool(StartedMapEvent& started)> TakeStartedMapEvent = [](StartedMapEvent&) {
        return false;
    };
    // Whether the current map has a map event with this id.
    std::function<bool(int32_t id)> MapEventExists = [](int32_t) { return false; };
    // Turns a map event back to the direction it had before it turned to the player.
    std::function<void(int32_t id)> RestoreEventDirection = [](int32_t) {};
    // Whether the character that `operand` names (read with the interpreter's operand reader:
    // -1 this event, -2 the player, -3 to -7 followers, 0 and up a map event) has a forced route.
    std::function<bool(Game_EventInterpreter& interpreter, int32_t operand)>
        CharacterHasForcedRoute = [](Game_EventInterpreter&, int32_t) { return false; };
    // Whether the player, a follower or a map event has a forced route.
    std::function<bool()> AnyForcedRoute = [] { return false; };
    // Clears the forced-route flag of the player, every follower and every map event.
    std::function<void()> ClearForcedRoutes = [] {};
    std::function<bool()> IsMapScrolling = [] { return false; };

    // --- screen
    std::function<void()> CancelTransition = [] {};
    // The transition of a map transfer: kind 1 a fade, 2 a fade that first covers the whole
    // screen; it starts only while no window is open and no transition runs.
    std::function<void(int32_t kind)> StartTransferTransition = [](int32_t) {};
    // Gives font slot 0..4 the face that a system string named.
    std::function<void(int32_t slot, const std::string& face)> SetFontFace =
        [](int32_t, const std::string&) {};
    // Mouse confinement: -1 applies the present switch, 0 and 1 (clamped) set it first.
    std::function<void(int32_t mode)> ConfineMouse = [](int32_t) {};

    // --- input commands
    // Runs one frame of a key wait (sets WaitingForKey to 0 when answered).
    std::function<void(Game_EventInterpreter& interpreter)> WaitForKeyInput =
        [](Game_EventInterpreter&) {};
    // One frame of a running string input: true when the input ended (the interpreter goes
    // on), false while it is still typed.
    std::function<bool(Game_EventInterpreter& interpreter)> PollStringInput =
        [](Game_EventInterpreter&) { return true; };
    // Deletes the kit's text-entry handle of a string input that is broken off.
    std::function<void(int32_t handle)> DeleteStringInput = [](int32_t) {};

    // --- downloads (command 260)
    // Whether the download whose job number the download command stored is still running.
    std::function<bool(int32_t job_number)> DownloadRunning = [](int32_t) { return false; };

    // --- watches
    // Write a watch line for a store of a number or a text into `id` (absolute) when the debug
    // window watches it; called before the value is stored.
    std::function<void(Game_EventInterpreter& interpreter, int32_t id, int32_t value)>
        WatchNumberStore;
    std::function<void(Game_EventInterpreter& interpreter, int32_t id, const std::string& text)>
        WatchTextStore;
};

// The links as a process starts with them.
InterpreterLinks DefaultInterpreterLinks();
// The links of this process (inline: a store of a variable passes its watch link).
inline InterpreterLinks& Links() {
    // Wiring between the libraries, like the frame loop's hooks: it holds no game state.
    static InterpreterLinks links = DefaultInterpreterLinks();
    return links;
}
// Puts every link back to its default.
void ResetLinks();
