/*
 * Drives a whole game build from one JSON description. It creates the target folder, then calls
 * each writer in turn for event data, game settings, databases and saves, and finally packs
 * folders from what those wrote. The data folder defaults to "Data" under the target and is the
 * base for most outputs, while saves and extra common-event files are placed relative to the
 * target itself.
 */
#include "game_description.h"

#include <fstream>
#include <stdexcept>

#include "archive_writer.h"
#include "common_writer.h"
#include "database_writer.h"
#include "map_writer.h"
#include "save_writer.h"
#include "settings_writer.h"
#include "tileset_writer.h"

namespace gamebuild {

namespace {

// Creates missing parent folders first; a failed open or write leaves the stream failed, which
// becomes a runtime_error naming the file.
void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
}

// Common events, extra common-event files, tile sets and maps. Extra common-event files are
// placed relative to the game folder, where the event command that loads them looks.
void WriteEventData(const nlohmann::json& description, const std::filesystem::path& target) {
    const std::filesystem::path data = target / description.value("data_folder", "Data");
    if (description.contains("common_events")) {
        WriteBytes(data / "BasicData" / "CommonEvent.dat",
                   WriteCommonEventFile(description.at("common_events")));
    }
    if (description.contains("tilesets")) {
        WriteBytes(data / "BasicData" / "TileSetData.dat",
                   WriteTilesetFile(description.at("tilesets")));
    }
    for (const auto& map : description.value("maps", nlohmann::json::array())) {
        // Map paths are relative to the data folder, while the extra common-event paths below are
        // relative to the target.
        WriteBytes(data / map.at("file").get<std::string>(), WriteMapFile(map));
    }
    for (const auto& file : description.value("extra_common_events", nlohmann::json::array())) {
        WriteBytes(target / file.at("file").get<std::string>(), WriteExtraCommonEventFile(file));
    }
}

}  // namespace

void WriteGame(const nlohmann::json& description, const std::filesystem::path& source_folder,
               const std::filesystem::path& target) {
    (void)source_folder;
    if (!description.is_object()) {
        throw std::runtime_error("the game description must be a JSON object");
    }
    // Creating the target first means even a description with no writable sections still yields
    // the folder.
    std::filesystem::create_directories(target);
    WriteEventData(description, target);
    const std::filesystem::path data_folder = target / description.value("data_folder", "Data");
    WriteGameSettingsFromDescription(description, data_folder);
    WriteDatabasesFromDescription(description, data_folder);
    WriteSavesFromDescription(description, target);
    // Last: folders asked to be packed are packed from what was written above.
    PackFoldersFromDescription(description, target, data_folder);
}

}  // namespace gamebuild
