#pragma once

// A small game that can be saved and loaded: variables in every number set, a variable database
// with integer and text cells, and a start map. Tests run their steps inside a frame of the
// running game, where the error screen records what it shows.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace save_test {

using nlohmann::json;

inline constexpr int32_t kNormalVariables = 40;
inline constexpr int32_t kSpareVariables = 3;

inline json SaveGame() {
    json game = test_support::SmallGame();
    json& types = game["system_database"]["types"];
    // Types 8 to 13 are not used here; 14 sizes the normal variables, 15 to 23 the spare sets.
    while (types.size() < 24) {
        const int32_t n = int32_t(types.size());
        json rows = json::array();
        const int32_t count = n == 14 ? kNormalVariables : n > 14 ? kSpareVariables : 0;
        for (int32_t i = 0; i < count; ++i)
            rows.push_back(json::object({{"cells", json::array()}}));
        types.push_back(json::object({{"name", "Type" + std::to_string(n)}, {"rows", rows}}));
    }
    json items = json::array({json::object({{"name", "Hp"}, {"kind", "int"}}),
                              json::object({{"name", "Name"}, {"kind", "text"}}),
                              json::object({{"name", "Mp"}, {"kind", "int"}})});
    json rows = json::array();
    for (int i = 0; i < 3; ++i)
        rows.push_back(
            json::object({{"name", "Row" + std::to_string(i)},
                          {"cells", json::array({10 * i, "n" + std::to_string(i), i})}}));
    game["variable_database"] = json::object(
        {{"types",
          json::array({json::object({{"name", "Party"}, {"items", items}, {"rows", rows}})})}});
    return game;
}

inline std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Runs the game for `frames` frames and calls `step` after the interpreters of each frame.
inline void PlayFrames(test_support::FrameDriver& game, int frames,
                       const std::function<void(int frame)>& step) {
    ASSERT_EQ(game.Run(frames, step), 0);
}

}  // namespace save_test
