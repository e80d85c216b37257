/*
 * Builds default tile sets and a list that starts with one, counts the list, and turns chip
 * numbers of tile event commands into tile values, reporting any number outside the handled ranges
 * on the error screen.
 */
#include "data/tileset/tileset.h"

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "messages/message_dictionary.h"

Tileset::Tileset() : Tags(kTilesetImageCount), Flags(kTilesetImageCount, 0) {
    // Each index starts with its own number as its tag: index 5 gets tag 5.
    for (int i = 0; i < kTilesetImageCount; ++i) Tags[i] = uint8_t(i);
}

TilesetList::TilesetList() : Tilesets(1) {}

int TilesetCount(const TilesetList& list) {
    return static_cast<int>(list.Tilesets.size());
}

int32_t ConvertChipNumber(int32_t chip) {
    if (chip >= 0 && chip <= 7) return chip;
    if (chip >= 8) return int32_t(int64_t(chip) + 24);
    // -11 gives 8 and -34 gives 31, the autotile slots 8 to 31.
    if (chip >= -34 && chip <= -11) return -3 - chip;
    ShowErrorScreen(true,
                    LookupMessageText("チップ番号変換に失敗しました、開発者に連絡してください"),
                    FormatMessageText(LookupMessageText("変換しようとしたチップ番号 [%d]"), {chip}),
                    FormatProcessingLocation());
    return 0;
}
