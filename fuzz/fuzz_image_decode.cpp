// Image files come from game folders and archives: any bytes must decode or fail cleanly.

#include <cstddef>
#include <cstdint>
#include <span>

#include "kit/gfx/image_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::span<const uint8_t> bytes(data, size);
    kit::DecodeImage(bytes);
    // Each decoder also sees bytes that do not start with its own signature.
    kit::DecodePng(bytes);
    kit::DecodeJpeg(bytes);
    kit::DecodeTiff(bytes);
    kit::DecodeBmp(bytes);
    return 0;
}
