/*
 * Builds gamebuild JSON descriptions. SmallGame assembles a minimal whole game from a generated
 * system database and one start map. CompleteGame fills a test's partial description from
 * SmallGame, key by key. The system database is derived from the maps list, so the map settings
 * name the same maps in the same order.
 */
#include "support/game_fixture.h"

namespace test_support {

namespace {

using nlohmann::json;

json TextItem(const std::string& name) {
    return json::object({{"name", name}, {"kind", "text"}});
}
json IntItem(const std::string& name) {
    return json::object({{"name", name}, {"kind", "int"}});
}

// Type 0 names each map's file, types 1 to 3 are the sound lists, type 7 holds the start.
json SystemDatabase(const json& maps) {
    json map_rows = json::array();
    // Items: file, BGM, BGS, loop mode, panorama, BGM file, BGS file, panorama file. Music and
    // panorama -2 keep what plays and shows; the loop mode is the map's "loop" (0 without).
    for (const json& map : maps) {
        // Each map becomes one row in list order, so map 0 is the first entry; a map without
        // "file" makes at() throw.
        map_rows.push_back(json::object(
            {{"cells",
              json::array({map.at("file"), -2, -2, map.value("loop", 0), -2, "", "", ""})}}));
    }
    const json map_items = json::array({TextItem("File"), IntItem("BGM"), IntItem("BGS"),
                                        IntItem("Loop"), IntItem("Panorama"), TextItem("BGM file"),
                                        TextItem("BGS file"), TextItem("Panorama file")});
    json types = json::array();
    types.push_back(json::object({{"name", "Maps"}, {"items", map_items}, {"rows", map_rows}}));
    // Types 1 to 3 carry a single file item and no rows.
    for (const char* name : {"BGM", "BGS", "SE"}) {
        types.push_back(json::object({{"name", name}, {"items", json::array({TextItem("File")})}}));
    }
    // These fill types 4 to 6, so that the start type lands at index 7 (Maps 0, sound lists 1 to
    // 3).
    for (const char* name : {"Type4", "Type5", "Type6"}) {
        types.push_back(json::object({{"name", name}}));
    }
    // Map 0, X 0, Y 0: the game starts at the top-left of the first map.
    json start_row = json::object({{"cells", json::array({0, 0, 0})}});
    types.push_back(
        json::object({{"name", "Start"},
                      {"items", json::array({IntItem("Map"), IntItem("X"), IntItem("Y")})},
                      {"rows", json::array({start_row})}}));
    return json::object({{"types", types}});
}

json StartMap() {
    return {
        {"file", kStartMapFile}, {"name", "Start"}, {"width", 20}, {"height", 15}, {"tileset", 0}};
}

}  // namespace

json SmallGame() {
    const json maps = json::array({StartMap()});
    const json no_types = json::object({{"types", json::array()}});
    const json tileset = json::object({{"name", "Tiles"}});
    return json::object({
        {"settings", json::object()},
        {"system_database", SystemDatabase(maps)},
        {"user_database", no_types},
        {"variable_database", no_types},
        {"common_events", json::object({{"events", json::array()}})},
        {"tilesets", json::object({{"tilesets", json::array({tileset})}})},
        {"maps", maps},
    });
}

json CompleteGame(json description) {
    // This runs before the merge, so a description with its own maps gets a system database naming
    // those maps rather than SmallGame's, which names only the start map.
    if (description.contains("maps") && !description.contains("system_database")) {
        description["system_database"] = SystemDatabase(description.at("maps"));
    }
    const json whole = SmallGame();
    // Keys already present are kept whole, not merged: a description with its own "settings" keeps
    // only those settings.
    for (const auto& [key, value] : whole.items()) {
        if (!description.contains(key)) description[key] = value;
    }
    return description;
}

}  // namespace test_support
