#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>

namespace gamebuild {

// Writes the game folder that `description` describes into `target`.
// Throws std::runtime_error with a readable message when the description is wrong.
void WriteGame(const nlohmann::json& description, const std::filesystem::path& source_folder,
               const std::filesystem::path& target);

}  // namespace gamebuild
