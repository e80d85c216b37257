// BMP files come from game folders and archives: any bytes must decode or fail cleanly. The
// first bytes are made a BMP file's header often enough that the reader gets past its checks.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "kit/gfx/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    kit::DecodeBmp(std::span<const uint8_t>(data, size));
    // The same bytes behind the signature, so that mutations spend themselves on the header's
    // fields and the pixels rather than on the two letters.
    std::vector<uint8_t> signed_bytes = {'B', 'M'};
    signed_bytes.insert(signed_bytes.end(), data, data + size);
    kit::DecodeBmp(signed_bytes);
    return 0;
}
