// "TileSetData.dat": any body must read or be refused cleanly. The first byte chooses the
// format (1 to 4) and the text form.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/stream/data_stream.h"
#include "data/tileset/tileset.h"
#include "kit/backend/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kit::UseHeadlessBackend();
    DataStream stream(std::vector<uint8_t>(data + 1, data + size));
    stream.text_is_utf8 = (data[0] & 4) != 0;
    const int format = 1 + (data[0] & 3);
    Tileset tileset;
    try {
        while (!stream.AtEnd()) ReadTileset(stream, tileset, format);
    } catch (const DataStreamError&) {
    }
    return 0;
}
