#include "game_description.h"

#include <stdexcept>

namespace gamebuild {

void WriteGame(const nlohmann::json& description, const std::filesystem::path& source_folder,
               const std::filesystem::path& target) {
    (void)source_folder;
    if (!description.is_object()) {
        throw std::runtime_error("the game description must be a JSON object");
    }
    std::filesystem::create_directories(target);
}

}  // namespace gamebuild
