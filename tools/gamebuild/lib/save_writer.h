#pragma once

// Save files, written from a description with the game writer's own code: the 20-byte head with
// its key bytes, filler and check value, the scrambled body with the title and format version,
// and the seven sections of a saved game. Everything not described is written as a new game
// holds it, so a description names only what a test needs: the map, variables, the player's
// position and an input recording.
//
//   "saves": [{"file": "Save/SaveData01.sav", "title": "Game", "key_seed": 7,
//              "random_state": 1234, "map": {"id": 0}, "player": {"x": 2, "y": 4},
//              "variables": {"sets": [[1, 2], []], "strings": ["a"]},
//              "recording": [[250, 1234], [30, 8], [12, 0]]}]

#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

namespace gamebuild {

// The file's bytes. "key_seed" seeds the C library generator that draws the three key bytes
// (drawn once more when all are 0) and the twenty head bytes; "plain": true stores the body
// unscrambled with zero keys.
std::vector<uint8_t> WriteSaveFile(const nlohmann::json& save);

void WriteSavesFromDescription(const nlohmann::json& description,
                               const std::filesystem::path& target);

}  // namespace gamebuild
