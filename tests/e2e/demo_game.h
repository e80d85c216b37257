#pragma once

// The demo game as the end-to-end tests use it: its description (demo/game.json) and the
// folder of its art, both read from the source tree.

#include <filesystem>
#include <nlohmann/json.hpp>

namespace e2e {

// Normal variables the demo's events set and read.
inline constexpr int kTitleShown = 2000001;   // 1 while the title's menu is up
inline constexpr int kTitleChoice = 2000002;  // the title's row: 0 new game, 1 continue, 2 quit
inline constexpr int kTalks = 2000003;        // conversations so far
inline constexpr int kAnswer = 2000004;       // 1 or 2: the last answer to the question
inline constexpr int kDoorUses = 2000005;     // times through the house door
inline constexpr int kInPlay = 2000008;       // 1 while walking (the cancel key opens the menu)
inline constexpr int kMenuOpen = 2000009;     // 1 while the menu is open
inline constexpr int kSaveSerial = 2000011;   // how many saves came before this one, plus 1
inline constexpr int kToldCount = 2000017;    // answers the asker keeps in the database
inline constexpr int kThunder = 2000023;      // times the thunder struck
inline constexpr int kFirstVariable = 2000001, kLastVariable = 2000023;
// String variable 1: the player's name.
inline constexpr int kPlayerName = 3000001;

nlohmann::json DemoDescription();

// Copies the demo's images (demo/art, when present) below `game_folder`'s data folder.
void CopyDemoArt(const std::filesystem::path& game_folder);

}  // namespace e2e
