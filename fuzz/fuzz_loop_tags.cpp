// Music files carry loop tags in their first bytes: any bytes must give tags or none, never a
// read past the end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "sound/manager/loop_tags.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // An exact-size copy, so that a read past the end is caught.
    std::vector<uint8_t> bytes(data, data + size);
    FindLoopTags(bytes.data(), bytes.size());
    return 0;
}
