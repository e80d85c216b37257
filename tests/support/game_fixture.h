#pragma once

// Game descriptions for gamebuild that start as a real game does: "Game.dat", the three
// databases, "CommonEvent.dat", "TileSetData.dat" and a start map named by the system
// database.

#include <nlohmann/json.hpp>
#include <string>

namespace test_support {

// The start map's file below the data folder.
inline constexpr const char* kStartMapFile = "MapData/Start.mps";

// A small complete game: 640 x 480 at 60 frames a second, a 20 x 15 start map with tile set 0,
// the start position (0, 0) on map 0, no common events.
nlohmann::json SmallGame();

// Adds to `description` what it lacks of SmallGame() (each top-level key separately), so that
// a description of common events alone starts like a whole game. A description without a
// system database but with maps gets one whose map settings name its maps in order, each with
// the loop mode of its "loop" (0 none, 1 across, 2 down, 3 both; 0 when not given).
nlohmann::json CompleteGame(nlohmann::json description);

}  // namespace test_support
