#pragma once

// Writes "TileSetData.dat" from JSON:
//   {"utf8":true, "code_page":932, "form":"plain", "seeds":[0,0,0], "format":4,
//    "trailer":0xCF,
//    "tilesets":[{"name":"", "images":["base", "auto1", ...], "check_byte":255,
//                 "tags":[...], "flags":[...]}]}
// Format 1 to 4 selects how many image names a record holds (8, 8, 16, 32) and whether flags
// are bytes (format 1) or int32 (2 to 4). "version" replaces the version byte itself.

#include <nlohmann/json.hpp>
#include <string>

namespace gamebuild {

std::string WriteTilesetFile(const nlohmann::json& file);

}  // namespace gamebuild
