// Feeds arbitrary bytes to the current map's save section and to a single character record,
// under each save format that changes their layout. Nothing may read outside the buffer or
// allocate for counts the bytes cannot hold.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "map/character/character_record.h"
#include "map/current_map/game_current_map.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const int16_t kVersions[] = {99, 104, 105, 111, 114, 115, 119, 132, 137, 138, 140};
    const int16_t version = kVersions[data[0] % (sizeof(kVersions) / sizeof(kVersions[0]))];
    const std::vector<uint8_t> bytes(data + 1, data + size);

    Game().ResetAll();
    SaveStream map_stream;
    map_stream.BeginRead(bytes, version, true);
    CurrentMap().LoadCurrentMap(map_stream, false);
    // Whatever was read must be usable.
    Game_CurrentMap& map = CurrentMap();
    map.IsTilePassable(1, 1, 2, 1, false);
    map.TileTagAt(0, 0);

    SaveStream record_stream;
    record_stream.BeginRead(bytes, version, (data[0] & 0x80) == 0);
    Game_Character character;
    ReadCharacterSave(record_stream, character);
    return 0;
}
