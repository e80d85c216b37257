#include "kit/gfx/image_codec.h"

namespace kit {

std::optional<Bitmap> DecodeImage(std::span<const uint8_t> bytes) {
    if (bytes.size() < 4) return std::nullopt;
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return DecodePng(bytes);
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes);
    if ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42) ||
        (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43))
        return DecodeTiff(bytes);
    return std::nullopt;
}

}  // namespace kit
