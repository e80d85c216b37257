#pragma once

// What the map and its characters ask of the modules around them: the map settings of the
// system database, the move-route runner, the player's step record and view, the panorama
// settings, the common-event triggers. Each entry starts as a harmless default, so the map
// works before those modules are connected; the player executable and tests fill them.
// Wiring, not game state: a reset of the game keeps it.

#include <cstdint>
#include <functional>
#include <string>

class Game_Character;
class Game_EventInterpreter;

struct MapServices {
    // Map settings (system database type 0, one row per map number). While no text source is
    // connected there are no map files to load: SetupMap then gives an empty map.
    std::function<std::string(int32_t map, int32_t item)> MapSettingText;
    std::function<int32_t(int32_t map, int32_t item)> MapSettingInt = [](int32_t, int32_t) {
        return 0;
    };
    // Number of items of the map settings type.
    std::function<int32_t()> MapSettingItemCount = [] { return 0; };

    // Characters.
    std::function<void(Game_Character&)> RunForcedRoute = [](Game_Character&) {};
    std::function<void(Game_Character&, int32_t direction)> RecordPlayerStep = [](Game_Character&,
                                                                                  int32_t) {};
    // The view follows the player after a pixel move.
    std::function<void(Game_Character&)> FollowPlayerView = [](Game_Character&) {};

    // Panorama settings of a map: the number, or (number -2) a file setting with its
    // speeds and follow divisor (an empty file name: no panorama); `reload` asks the panorama to
    // load its image again.
    std::function<void(int32_t number, const std::string& file, int32_t speed_x, int32_t speed_y,
                       int32_t divisor, bool reload)>
        SetPanorama = [](int32_t, const std::string&, int32_t, int32_t, int32_t, bool) {};

    // Common-event triggers: built when the map has none, restarted when pages refresh.
    std::function<void()> BuildCommonEventTriggers = [] {};
    std::function<void()> RestartCommonEventTriggers = [] {};
    // The map number whose self variables page conditions read.
    std::function<void(int32_t map)> SetVariableMapNumber = [](int32_t) {};
    // Runs the parallel page of a map event and its autonomous movement (the event module).
    std::function<void(Game_Character&)> UpdateEvent = [](Game_Character&) {};
    // Draws the key-input box of the string input that this interpreter (or the innermost
    // interpreter it called) holds, if any (the string-input module).
    std::function<void(Game_EventInterpreter&)> DrawStringInput = [](Game_EventInterpreter&) {};
};

MapServices& MapHooks();
void ResetMapHooks();
