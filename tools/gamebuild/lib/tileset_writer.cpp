/*
 * Writes the tile-set data file from its JSON description: a version byte, a record count, one
 * record per tile set and a trailer byte. FinishDataFile then wraps the body as a tile-set data
 * file. Each record holds a name, the image names the format fixes, a check byte, the tags as a
 * counted byte list and the flags as a counted list of bytes or int32s.
 */
#include "tileset_writer.h"

#include <stdexcept>
#include <vector>

#include "event_writer.h"

namespace gamebuild {

namespace {

// Formats 1 and 2 give 8 names, format 3 gives 16 and format 4 gives 32.
size_t ImageNameCount(int format) {
    if (format >= 4) return 32;
    if (format == 3) return 16;
    return 8;
}

void WriteRecord(EventByteWriter& out, const nlohmann::json& tileset, int format) {
    out.Text(tileset.value("name", std::string()));
    auto images = tileset.value("images", std::vector<std::string>());
    const size_t names = ImageNameCount(format);
    // More names than the format holds throws; fewer are padded with empty names up to the fixed
    // count.
    if (images.size() > names) {
        throw std::runtime_error("a tile set of this format holds " + std::to_string(names) +
                                 " image names");
    }
    images.resize(names);
    for (const auto& image : images) out.Text(image);
    out.Byte(tileset.value("check_byte", 255));
    const auto tags = tileset.value("tags", std::vector<int>());
    out.Int32(static_cast<int64_t>(tags.size()));
    for (int tag : tags) out.Byte(tag);
    const auto flags = tileset.value("flags", std::vector<int64_t>());
    out.Int32(static_cast<int64_t>(flags.size()));
    for (int64_t flag : flags) {
        // Only format 1 stores each flag as a single byte; formats 2 to 4 store int32s.
        if (format == 1) {
            out.Byte(static_cast<int>(flag));
        } else {
            out.Int32(flag);
        }
    }
}

}  // namespace

std::string WriteTilesetFile(const nlohmann::json& file) {
    const bool utf8 = file.value("utf8", true);
    const int format = file.value("format", 4);
    if (format < 1 || format > 4) throw std::runtime_error("tile-set format 1 to 4");
    EventByteWriter out(utf8, file.value("code_page", 932));
    const auto tilesets = file.value("tilesets", nlohmann::json::array());
    // The default version is derived from the format: format 4 gives 0xCE + 4 = 0xD2.
    out.Byte(file.value("version", 0xCE + format));
    // "count" replaces only the stored count; the records written are still those in "tilesets".
    out.Int32(file.value("count", static_cast<int64_t>(tilesets.size())));
    for (const auto& tileset : tilesets) WriteRecord(out, tileset, format);
    out.Byte(file.value("trailer", 0xCF));
    return FinishDataFile(file, kTilesetFileKind, utf8, std::move(out.bytes()));
}

}  // namespace gamebuild
