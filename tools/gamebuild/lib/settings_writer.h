#pragma once

// Writes "Game.dat": the byte, text and short slots of the game's settings, the offset of the
// version byte and the two offset arrays from which the runtime assembles a hidden text.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "scramble_writer.h"

namespace gamebuild {

struct GameSettingsFile {
    std::vector<int8_t> bytes;
    std::vector<std::string> texts;  // UTF-8; converted when the file is not UTF-8
    std::vector<int16_t> shorts;
    std::string assembled;  // the text spelled by the two offset arrays
    uint8_t version_byte = 0xC2;
    bool version_offset_outside = false;  // point the version offset past the end (damage)
    ContainerOptions container;
    int code_page = 932;  // of the texts when container.utf8 is false
};

// The defaults the editor writes for a new game: 35 byte slots, 21 short slots with data version
// 320 and the current editor version, 13 text slots.
GameSettingsFile DefaultGameSettingsFile();

std::vector<uint8_t> WriteGameSettingsFile(const GameSettingsFile& file);

// From the description's "settings" object: "form" ("plain", "keyed", "scrambled"), "seeds",
// "key", "utf8", "code_page", "bytes" / "shorts" / "texts" (whole lists) and "set_bytes" /
// "set_shorts" / "set_texts" (objects of slot number to value, over the defaults),
// "version_byte", "assembled".
GameSettingsFile GameSettingsFromJson(const nlohmann::json& settings);

// Reads the container options shared by every data-file description: "form", "seeds", "key",
// "utf8", "wrong_check".
ContainerOptions ContainerFromJson(const nlohmann::json& description);

// Writes <data folder>/BasicData/Game.dat when the description has "settings".
void WriteGameSettingsFromDescription(const nlohmann::json& description,
                                      const std::filesystem::path& data_folder);

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace gamebuild
