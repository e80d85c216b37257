#pragma once

// What the event-control and call commands ask of the map and the screen: the map events of the
// current map with their pages, start flags and erase fades, the characters that take forced
// move routes, the held screen of the hidden map, and every interpreter the map owns. The map
// and presentation libraries sit above the interpreter, so they fill this table when the
// runtime is wired together. Each entry starts as the behaviour of a game without a map: no map
// events, no characters, nothing held.
//
// Characters are named by a reference: 0 and up a map event's id, -2 the player, -3 to -7 the
// followers.

#include <cstdint>
#include <functional>
#include <vector>

#include "data/events/event_command.h"
#include "data/events/move_route.h"

class Game_EventInterpreter;

struct EventControlLinks {
    // --- map events of the current map
    // The number of pages of map event `id`, or -1 when the current map has no such event.
    std::function<int32_t(int32_t id)> MapEventPageCount = [](int32_t) { return -1; };
    // Copies the commands of page `page` of map event `id` (a negative page: its active page;
    // an event without an active page gives an empty list). False when there is no such page.
    std::function<bool(int32_t id, int32_t page, std::vector<EventCommand>& commands)>
        CopyMapEventPage = [](int32_t, int32_t, std::vector<EventCommand>&) { return false; };
    // Sets the start flag of map event `id` (it then starts with its active page).
    std::function<void(int32_t id)> RequestEventStart = [](int32_t) {};
    // Starts the erase fade of map event `id` over `frames` frames.
    std::function<void(int32_t id, int32_t frames)> StartEventErase = [](int32_t, int32_t) {};

    // --- characters
    std::function<bool(int32_t character)> CharacterExists = [](int32_t) { return false; };
    // Refreshes the page of map event `id` (before it takes a forced route).
    std::function<void(int32_t id)> RefreshEventPage = [](int32_t) {};
    std::function<void(int32_t character, const MoveRoute& route)> StartForcedRoute =
        [](int32_t, const MoveRoute&) {};
    // Runs the first step of the character's forced route at once.
    std::function<void(int32_t character)> RunForcedRoute = [](int32_t) {};

    // --- screen
    // Copies the current draw screen (the whole game screen) into the held screen that is shown
    // while the map is hidden.
    std::function<void()> HoldScreen = [] {};

    // --- interpreters outside the interpreter library's records
    // Calls `visit` for every interpreter that the map holds (the parallel pages of map events),
    // children not included.
    std::function<void(const std::function<void(Game_EventInterpreter&)>& visit)>
        ForEachMapInterpreter = [](const std::function<void(Game_EventInterpreter&)>&) {};
};

// The links of this process (wiring between the libraries, no game state).
EventControlLinks& ControlLinks();
// Puts every link back to its default.
void ResetControlLinks();

// The character an operand names for the running event: the operand is read with the
// interpreter's operand reader; -1 is this map event. kNoCharacter when it names none or the
// character does not exist.
inline constexpr int32_t kNoCharacter = -1000;
int32_t ResolveCharacterRef(Game_EventInterpreter& interpreter, int32_t operand);
