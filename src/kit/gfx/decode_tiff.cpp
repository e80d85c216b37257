#include <new>

#include "kit/gfx/image_codec.h"
#include "kit/gfx/tiff_module.h"

namespace kit {
namespace {

// The module's words go straight into the bitmap's pixels.
uint32_t* AllocatePixels(void* user, int32_t width, int32_t height, int32_t has_alpha) {
    Bitmap& bitmap = *static_cast<Bitmap*>(user);
    if (!IsAcceptableImageSize(width, height)) return nullptr;
    try {
        bitmap.pixels.assign(size_t(width) * size_t(height), 0);
    } catch (const std::bad_alloc&) {
        // No exception crosses the module's C code: the image is refused like a damaged one.
        return nullptr;
    }
    bitmap.width = width;
    bitmap.height = height;
    bitmap.has_alpha = has_alpha != 0;
    return bitmap.pixels.data();
}

}  // namespace

std::optional<Bitmap> DecodeTiff(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    const PeltaTiffModuleFunctions* module = TheTiffModule();
    if (module == nullptr) return std::nullopt;
    Bitmap bitmap;
    if (module->decode(bytes.data(), bytes.size(), AllocatePixels, &bitmap) == 0)
        return std::nullopt;
    return bitmap;
}

}  // namespace kit
