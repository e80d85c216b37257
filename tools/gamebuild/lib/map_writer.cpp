/*
 * Builds a map file's bytes from JSON: a header block of format, name, tile set, size and event
 * count, then the three tile layers, then each event with its pages, all through one
 * EventByteWriter. Pages reuse the event writer's move-route and command-list writers. The
 * finished body goes to FinishDataFile with the map kind, which adds the 20-byte header and the
 * chosen form.
 */
#include "map_writer.h"

#include <stdexcept>
#include <vector>

#include "event_writer.h"

namespace gamebuild {

namespace {

// Fills every cell of the "tiles" form that no tile names.
constexpr int32_t kEmptyCell = 100000;

int64_t IntOf(const nlohmann::json& object, const char* key, int64_t fallback) {
    return object.contains(key) ? object.at(key).get<int64_t>() : fallback;
}

// An int32 count, then each value as one byte, keeping only its low eight bits.
void WriteByteList(EventByteWriter& out, const nlohmann::json& bytes) {
    out.Int32(static_cast<int64_t>(bytes.size()));
    for (const auto& value : bytes) out.Byte(value.get<int>());
}

void WriteConditions(EventByteWriter& out, const nlohmann::json& conditions) {
    out.Byte(static_cast<int>(IntOf(conditions, "start_type", 0)));
    // Defaults are four 0x20 operators and zero operands; a supplied list must have exactly four
    // entries or the page is rejected.
    const auto operators = conditions.value("operators", std::vector<int>{0x20, 0x20, 0x20, 0x20});
    const auto left = conditions.value("left", std::vector<int64_t>{0, 0, 0, 0});
    const auto right = conditions.value("right", std::vector<int64_t>{0, 0, 0, 0});
    if (operators.size() != 4 || left.size() != 4 || right.size() != 4) {
        throw std::runtime_error("page conditions need four operators and operands");
    }
    for (int value : operators) out.Byte(value);
    for (int64_t value : left) out.Int32(value);
    for (int64_t value : right) out.Int32(value);
}

void WritePage(EventByteWriter& out, const nlohmann::json& page) {
    out.Byte(0x79);  // marker, not read
    out.Int32(IntOf(page, "tile_graphic", -1));
    out.Text(page.value("graphic", std::string()));
    out.Byte(static_cast<int>(IntOf(page, "direction", 2)));
    out.Byte(static_cast<int>(IntOf(page, "pattern", 1)));
    out.Byte(static_cast<int>(IntOf(page, "opacity", 255)));
    out.Byte(static_cast<int>(IntOf(page, "blend", 0)));
    WriteConditions(out, page.value("conditions", nlohmann::json::object()));
    WriteMoveRoute(out, page.value("route", nlohmann::json::object()));
    // With raw_commands true the list is written as given, with no end command appended.
    WriteEventCommandList(out, page.value("commands", nlohmann::json::array()),
                          !page.value("raw_commands", false));
    WriteByteList(out, page.value("extra_bytes", nlohmann::json::array({0, 0, 0})));
    out.Byte(0x7A);  // end, not read
}

void WriteEvent(EventByteWriter& out, const nlohmann::json& event) {
    const auto pages = event.value("pages", nlohmann::json::array());
    out.Byte(0x6F);  // marker, not read
    out.Int32(0);    // not read
    out.Int32(IntOf(event, "id", 0));
    out.Text(event.value("name", std::string()));
    out.Int32(IntOf(event, "x", 0));
    out.Int32(IntOf(event, "y", 0));
    // page_count is written as given, even when it differs from the number of pages written after
    // it.
    out.Int32(IntOf(event, "page_count", static_cast<int64_t>(pages.size())));
    WriteByteList(out, event.value("extra_bytes", nlohmann::json::array()));
    for (const auto& page : pages) WritePage(out, page);
    out.Byte(0x70);  // end, not read
}

void WriteLayers(EventByteWriter& out, const nlohmann::json& map, int64_t width, int64_t height) {
    const int64_t cells = width * height;
    // "layers" is used when both "layers" and "tiles" are present.
    if (map.contains("layers")) {
        const auto& layers = map.at("layers");
        if (layers.size() != 3) throw std::runtime_error("a map has three layers");
        for (const auto& layer : layers) {
            if (static_cast<int64_t>(layer.size()) != cells) {
                throw std::runtime_error("a map layer needs width x height cells");
            }
            for (const auto& value : layer) out.Int32(value.get<int64_t>());
        }
    } else if (map.contains("tiles")) {
        std::vector<int32_t> codes(static_cast<size_t>(3 * cells), kEmptyCell);
        for (const auto& tile : map.at("tiles")) {
            const int64_t layer = tile.at("layer"), x = tile.at("x"), y = tile.at("y");
            if (layer < 0 || layer > 2 || x < 0 || x >= width || y < 0 || y >= height) {
                throw std::runtime_error("a tile lies outside the map");
            }
            // The index runs layer, then x, then y: in a 20 x 15 map, layer 1, x 2, y 3 lands at
            // (1*20+2)*15+3 = 333. A later tile on the same cell overwrites an earlier one.
            codes[static_cast<size_t>((layer * width + x) * height + y)] = tile.at("code");
        }
        for (int32_t code : codes) out.Int32(code);
    } else {
        out.Int32(-1);  // no tile data
    }
}

}  // namespace

std::string WriteMapFile(const nlohmann::json& map) {
    const bool utf8 = map.value("utf8", true);
    EventByteWriter out(utf8, map.value("code_page", 932));
    const auto events = map.value("events", nlohmann::json::array());
    const int64_t width = IntOf(map, "width", 20);
    const int64_t height = IntOf(map, "height", 15);
    out.Int32(0);  // not read
    // Only the format's first character is written, with no length prefix; an empty format writes
    // nothing.
    out.Raw(map.value("format", std::string("f")).substr(0, 1));
    out.Text(map.value("name", std::string()));
    out.Int32(IntOf(map, "tileset", 0));
    out.Int32(width);
    out.Int32(height);
    out.Int32(IntOf(map, "event_count", static_cast<int64_t>(events.size())));
    WriteLayers(out, map, width, height);
    for (const auto& event : events) WriteEvent(out, event);
    out.Byte(0x66);  // end, not read
    return FinishDataFile(map, kMapFileKind, utf8, std::move(out.bytes()));
}

}  // namespace gamebuild
