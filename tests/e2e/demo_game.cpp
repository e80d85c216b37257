/*
 * Gives end-to-end tests the demo's description, parsed from demo/game.json in the source tree,
 * and copies the built demo art into a test game's data folder.
 */
#include "e2e/demo_game.h"

#include <fstream>
#include <stdexcept>

namespace e2e {

nlohmann::json DemoDescription() {
    std::ifstream in(PELTA_SOURCE_DIR "/demo/game.json");
    if (!in) throw std::runtime_error("demo/game.json cannot be read");
    return nlohmann::json::parse(in);
}

void CopyDemoArt(const std::filesystem::path& game_folder) {
    const std::filesystem::path art = PELTA_BINARY_DIR "/demo-game/Data";
    if (!std::filesystem::exists(art)) return;
    std::filesystem::copy(
        art, game_folder / "Data",
        std::filesystem::copy_options::recursive | std::filesystem::copy_options::skip_existing);
}

}  // namespace e2e
