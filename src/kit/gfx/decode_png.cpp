#include <png.h>

#include <csetjmp>
#include <cstring>

#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"

namespace kit {
namespace {

struct MemoryReader {
    const uint8_t* data;
    size_t size;
    size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->position) png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

void IgnoreWarning(png_structp, png_const_charp) {}
void FailOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

// Everything that may end in png_error lives here: the caller owns every object with a
// destructor, so the jump back to setjmp skips none.
bool ReadInto(png_structp png, png_infop info, Bitmap* out, std::vector<png_bytep>* rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_sig_bytes(png, 0);
    png_read_info(png, info);
    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!IsAcceptableImageSize(width, height)) return false;
    int colour_type = png_get_color_type(png, info);
    bool has_trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    out->has_alpha = (colour_type & PNG_COLOR_MASK_ALPHA) != 0 || has_trns;

    png_set_expand(png);  // palette, low-bit grey and tRNS to 8-bit channels
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);  // bytes B, G, R, A: a little-endian a8r8g8b8 word
    if (!out->has_alpha) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != width * 4) return false;

    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->pixels.assign(static_cast<size_t>(width) * height, 0);
    rows->resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        (*rows)[y] = reinterpret_cast<png_bytep>(out->pixels.data() + size_t{y} * width);
    png_read_image(png, rows->data());
    png_read_end(png, nullptr);  // a file cut before its end chunk is damaged
    return true;
}

}  // namespace

std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes) {
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return std::nullopt;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
    if (!png) return std::nullopt;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return std::nullopt;
    }
    MemoryReader reader{bytes.data(), bytes.size(), 0};
    png_set_read_fn(png, &reader, ReadFromMemory);
    // Image-size limits of our own apply; also bound libpng's chunk allocations.
    png_set_chunk_malloc_max(png, 64 * 1024 * 1024);

    Bitmap bitmap;
    std::vector<png_bytep> rows;
    bool ok = ReadInto(png, info, &bitmap, &rows);
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok) return std::nullopt;
    if (bitmap.has_alpha) {
        for (uint32_t& p : bitmap.pixels)
            p = PremultipliedPixel((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF, p >> 24);
    }
    return bitmap;
}

}  // namespace kit
