#pragma once

// The demo game as the end-to-end tests use it: its description (demo/game.json) and the
// folder of its art, both read from the source tree.

#include <filesystem>
#include <nlohmann/json.hpp>

namespace e2e {

// Normal variables the demo's events set.
inline constexpr int kTitleDone = 2000001;    // 1 once the title has been shown
inline constexpr int kTitleAnswer = 2000002;  // 1 or 2: the title choice
inline constexpr int kTalks = 2000003;        // conversations so far
inline constexpr int kAnswer = 2000004;       // 1 or 2: the answer to the question
inline constexpr int kDoorUses = 2000005;     // times through the house door

nlohmann::json DemoDescription();

// Copies the demo's images (demo/art, when present) below `game_folder`'s data folder.
void CopyDemoArt(const std::filesystem::path& game_folder);

}  // namespace e2e
