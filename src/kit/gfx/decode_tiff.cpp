#include <tiffio.h>

#include <cstring>

#include "kit/gfx/image_codec.h"

namespace kit {
namespace {

struct MemoryFile {
    const uint8_t* data;
    toff_t size;
    toff_t position;
};

tsize_t Read(thandle_t handle, tdata_t out, tsize_t count) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (count <= 0 || file->position >= file->size) return 0;
    toff_t n = std::min<toff_t>(static_cast<toff_t>(count), file->size - file->position);
    std::memcpy(out, file->data + file->position, n);
    file->position += n;
    return static_cast<tsize_t>(n);
}

tsize_t Write(thandle_t, tdata_t, tsize_t) {
    return 0;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    toff_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->size : 0;
    file->position = base + offset;  // reads past the end return nothing
    return file->position;
}

int Close(thandle_t) {
    return 0;
}
toff_t Size(thandle_t handle) {
    return static_cast<MemoryFile*>(handle)->size;
}
int Map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void Unmap(thandle_t, tdata_t, toff_t) {}
int Silent(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

}  // namespace

std::optional<Bitmap> DecodeTiff(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8) return std::nullopt;
    MemoryFile file{bytes.data(), bytes.size(), 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return std::nullopt;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxImagePixels * 4);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map,
                                   Unmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return std::nullopt;

    std::optional<Bitmap> result;
    uint32_t width = 0, height = 0;
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    char message[1024];
    if (IsAcceptableImageSize(width, height) && TIFFRGBAImageOK(tiff, message)) {
        Bitmap bitmap;
        bitmap.width = static_cast<int>(width);
        bitmap.height = static_cast<int>(height);
        bitmap.pixels.assign(size_t{width} * height, 0);
        bitmap.has_alpha =
            TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types) == 1 &&
            extra_count > 0;
        // The RGBA reader gives premultiplied R, G, B, A bytes whatever the file's alpha kind;
        // stop at the first damaged strip or tile instead of leaving holes.
        if (TIFFReadRGBAImageOriented(tiff, width, height, bitmap.pixels.data(),
                                      ORIENTATION_TOPLEFT, 1)) {
            for (uint32_t& p : bitmap.pixels) {
                uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
                if (!bitmap.has_alpha) a = 255;
                p = (a << 24) | (r << 16) | (g << 8) | b;
            }
            result = std::move(bitmap);
        }
    }
    TIFFClose(tiff);
    return result;
}

}  // namespace kit
