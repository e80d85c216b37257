// The TIFF module's only exported symbol: the table with its decoder, a plain C call
// (kit/gfx/tiff_module_api.h). Decoding trusts nothing: a damaged, truncated or oversized file
// gives 0, never a crash.

#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "kit/gfx/bitmap.h"
#include "kit/gfx/tiff_module_api.h"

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

int Decode(const uint8_t* bytes, size_t size, PeltaTiffAllocate allocate, void* user) {
    if (size < 8) return 0;
    MemoryFile file{bytes, size, 0};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (!options) return 0;
    TIFFOpenOptionsSetErrorHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, Silent, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxImagePixels * 4);
    TIFF* tiff = TIFFClientOpenExt("memory", "rm", &file, Read, Write, Seek, Close, Size, Map,
                                   Unmap, options);
    TIFFOpenOptionsFree(options);
    if (!tiff) return 0;

    int decoded = 0;
    uint32_t width = 0, height = 0;
    uint16_t extra_count = 0;
    uint16_t* extra_types = nullptr;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    char message[1024];
    if (IsAcceptableImageSize(width, height) && TIFFRGBAImageOK(tiff, message)) {
        const bool has_alpha =
            TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &extra_count, &extra_types) == 1 &&
            extra_count > 0;
        uint32_t* pixels = allocate(user, int32_t(width), int32_t(height), has_alpha ? 1 : 0);
        // The RGBA reader gives premultiplied R, G, B, A bytes whatever the file's alpha kind;
        // stop at the first damaged strip or tile instead of leaving holes.
        if (pixels != nullptr &&
            TIFFReadRGBAImageOriented(tiff, width, height, pixels, ORIENTATION_TOPLEFT, 1)) {
            for (uint32_t* p = pixels; p != pixels + size_t{width} * height; ++p) {
                uint32_t r = TIFFGetR(*p), g = TIFFGetG(*p), b = TIFFGetB(*p), a = TIFFGetA(*p);
                if (!has_alpha) a = 255;
                *p = (a << 24) | (r << 16) | (g << 8) | b;
            }
            decoded = 1;
        }
    }
    TIFFClose(tiff);
    return decoded;
}

constexpr PeltaTiffModuleFunctions kFunctions{PELTA_TIFF_MODULE_VERSION, Decode};

}  // namespace
}  // namespace kit

extern "C" __attribute__((visibility("default"))) const PeltaTiffModuleFunctions*
pelta_tiff_module_functions(uint32_t version) {
    return version == PELTA_TIFF_MODULE_VERSION ? &kit::kFunctions : nullptr;
}

// The kit looks the entry up by this name and calls it through this type.
static_assert(std::string_view(PELTA_TIFF_MODULE_ENTRY) == "pelta_tiff_module_functions");
[[maybe_unused]] static constexpr PeltaTiffModuleEntry kEntryHasItsType =
    pelta_tiff_module_functions;
