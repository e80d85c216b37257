#pragma once

// Writes a map file from JSON:
//   {"utf8":true, "code_page":932, "form":"plain", "seeds":[0,0,0], "format":"f",
//    "name":"", "tileset":0, "width":20, "height":15,
//    "layers":[[...], [...], [...]]        (width x height codes each, x outer, y inner), or
//    "tiles":[{"layer":0, "x":1, "y":2, "code":5}, ...]   (the other cells empty, 100000),
//    neither: the file holds no tile data;
//    "events":[{"id":0, "name":"", "x":0, "y":0, "extra_bytes":[], "pages":[page, ...]}]}
//   page: {"tile_graphic":-1, "graphic":"", "direction":2, "pattern":1, "opacity":255,
//          "blend":0, "conditions":{"start_type":0, "operators":[...4], "left":[...4],
//          "right":[...4]}, "route":{...}, "commands":[...], "extra_bytes":[0,0,0]}
// (commands and routes: event_writer.h). "event_count" and an event's "page_count" override the
// stored counts, for damaged-file cases.

#include <nlohmann/json.hpp>
#include <string>

namespace gamebuild {

std::string WriteMapFile(const nlohmann::json& map);

}  // namespace gamebuild
