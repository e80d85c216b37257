// Map files come from game folders and archives: any bytes must load or be refused cleanly,
// with no read past the data and no allocation sized by a damaged count.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/datafile/data_file.h"
#include "core/stream/data_stream.h"
#include "data/map/map_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    auto opened = OpenDataFileBody(bytes, kMapFileLayout);
    if (!opened) return 0;
    DataStream stream(std::move(bytes));
    stream.position = opened->body_start;
    stream.text_is_utf8 = opened->utf8;
    MapData map;
    try {
        ReadMapBody(stream, map);
    } catch (const DataStreamError&) {
    }
    return 0;
}
