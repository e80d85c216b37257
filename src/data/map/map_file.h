#pragma once

// Reading map files into MapData. Map files are read, never written.

#include <string_view>

#include "core/datafile/data_file.h"
#include "data/map/map_data.h"

class DataStream;

// Reads `data_folder` + `name` into `map`. A file that cannot be opened leaves the map as it was
// and shows the missing-file message; a damaged or truncated file shows the damaged-map message
// and leaves the map reset (default head, no layers, no events); a failed check value renames
// the file and gives Fatal, on which the program ends.
DataLoadStatus LoadMapFile(MapData& map, std::string_view data_folder, std::string_view name);

// The body of a map file whose header has been handled (and whose body has been unscrambled):
// `stream` stands at byte 20. False for a format byte other than "e" or "f"; a damaged or
// truncated body throws DataStreamError. `map` must have been reset by the caller.
bool ReadMapBody(DataStream& stream, MapData& map);

// The record readers, in the order the body holds them. Each throws DataStreamError for data
// that runs past the end or holds a count that cannot be right.
void ReadMapHead(DataStream& stream, MapHead& head);
void ReadMapEvent(DataStream& stream, MapEventData& event);
void ReadMapEventHead(DataStream& stream, MapEventHead& head);
void ReadEventPageData(DataStream& stream, EventPageData& page);
void ReadEventPageHead(DataStream& stream, EventPageHead& head);
void ReadPageConditions(DataStream& stream, PageConditions& conditions);

// Most cells a map without tile data may have (1024 x 1024, 12 MiB of layers): such a map's size
// is backed by no bytes, so a damaged size of a file of a hundred bytes must not make the runtime
// allocate hundreds of megabytes. A map with tile data is bounded by its file.
constexpr int64_t kMaxCellsWithoutTileData = 1024 * 1024;
