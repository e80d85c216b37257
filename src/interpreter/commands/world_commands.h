#pragma once

// The commands that act on the party and on the view of the map: 270 changes the graphics of
// the six party members (the player and the five followers), hides, shows and gathers them and
// switches the followers and their formation; 280 starts and stops the map shake; 281 scrolls
// the view, scrolls it back to the player and locks or unlocks it. The map sits above this
// library and is reached through the links below.

#include <cstdint>
#include <functional>
#include <string>

class Game_EventInterpreter;
struct MapData;

bool PartyCommand(Game_EventInterpreter& interpreter);        // 270
bool ShakeScreenCommand(Game_EventInterpreter& interpreter);  // 280
bool ScrollViewCommand(Game_EventInterpreter& interpreter);   // 281

// What the commands ask of the map. Party members are numbered 1 (the player) to 6 (the fifth
// follower).
struct WorldLinkTable {
    std::function<std::string(int32_t member)> PartyGraphic = [](int32_t) { return ""; };
    // Sets the member's graphic and asks for the sprites to be loaded again.
    std::function<void(int32_t member, const std::string& file)> SetPartyGraphic =
        [](int32_t, const std::string&) {};
    // Every follower loads its shadow again, with the player's shadow number.
    std::function<void(int32_t shadow)> ReloadFollowerShadows = [](int32_t) {};
    std::function<void()> GatherFollowers = [] {};
    // The followers keep their formation (true) or walk in the player's steps; either way the
    // formation starts from its first step.
    std::function<void(bool keep)> SetKeepFormation = [](bool) {};
    std::function<void(int32_t opacity)> SetPartyOpacity = [](int32_t) {};
    // Amplitude 2^a, speed 2^b, axis 0 vertical or 1 horizontal, for frames + 1 frames.
    std::function<void(int32_t a, int32_t b, int32_t axis, int32_t frames)> StartScreenShake =
        [](int32_t, int32_t, int32_t, int32_t) {};
    std::function<void()> StopScreenShake = [] {};
    // Distances in quarter pixels.
    std::function<void(int32_t dx, int32_t dy, int32_t speed)> StartMapScroll = [](int32_t, int32_t,
                                                                                   int32_t) {};
    // Scrolls from the view's position to the one that centres the player (as a placed player
    // is centred, held inside a map that does not loop).
    std::function<void(int32_t speed)> ScrollBackToPlayer = [](int32_t) {};

    // The current map's working chip settings (one per tile-set index) and its tile set.
    std::function<void()> RestoreTilesetChips = [] {};
    // Nothing for an index outside the settings.
    std::function<void(int32_t index, int32_t value)> SetTilesetChip = [](int32_t, int32_t) {};
    // Gives the current map a copy of tile set n; false (nothing changed) for no such set.
    std::function<bool(int32_t n)> ChangeMapTileset = [](int32_t) { return false; };
    // The current map's cells; null without a map.
    std::function<MapData*()> CurrentMapData = []() -> MapData* { return nullptr; };
    std::function<int32_t()> TilesetChipCount = [] { return 0; };
};

// The links of this process (wiring between the libraries, no game state).
WorldLinkTable& WorldLinks();
void ResetWorldLinks();
