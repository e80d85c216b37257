#pragma once

// Tile sets: the images maps are drawn from (one base tile image, up to 31 autotile images) and,
// for every tile-set index, a tag byte and a flag word that decide passability and drawing.
// Tile-set index: 0 the empty autotile, 1 to 31 the autotiles of image slots 1 to 31, 32 + n the
// n-th chip of the base image (8 chips per row).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/datafile/data_file.h"
#include "data/storage/text_list.h"

class DataStream;

constexpr int kTilesetImageCount = 32;

struct Tileset {
    Tileset();  // tags 0 to 31, flags 0

    std::string Name;
    // Name 0 is the base tile image, names 1 to 31 the autotile images (empty: no image). Packed
    // in one block: 32 texts of their own took some 1,000 bytes of a tile set's memory however
    // few of them name an image.
    TextList ImageNames = TextList(size_t(kTilesetImageCount));
    std::vector<uint8_t> Tags;   // one per tile-set index
    std::vector<int32_t> Flags;  // one per tile-set index
};

struct TilesetList {
    TilesetList();  // one new Tileset

    std::vector<Tileset> Tilesets;
    // 1 to 4, from the version byte of the last file loaded.
    int TilesetFormatVersion = 0;
};

int TilesetCount(const TilesetList& list);

// Loads `data_folder` + "BasicData/TileSetData.dat" into the list. Failed without a box when the
// file cannot be opened or its version byte is unknown (the list keeps what it held; the file is
// named on the error output and in the error log, as the game goes on without it);
// Failed after the read-failure message for a wrong trailer or a file that ends too early (the
// tile sets read so far stay); Fatal when the check value fails.
DataLoadStatus LoadTilesets(TilesetList& list, std::string_view data_folder);

// Reads one record of format 1 to 4 and brings older formats to the current index layout. A
// wrong check byte inside the record shows a message and reading goes on; data running past the
// end throws DataStreamError.
void ReadTileset(DataStream& stream, Tileset& tileset, int format);

// The tile value for a chip number of a tile event command: 0 to 7 stay, 8 and up move past the
// autotiles (+ 24), -34 to -11 name autotiles 8 to 31. Any other number is reported on the
// error screen and gives 0.
int32_t ConvertChipNumber(int32_t chip);
