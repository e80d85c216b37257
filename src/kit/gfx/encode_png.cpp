/*
 * Encodes premultiplied 32-bit pixel rows as an 8-bit PNG in memory and writes that encoding to a
 * file by replacing it whole. EncodePng validates the rows, sets libpng to append its output to a
 * vector, and leaves every libpng call that can fail to WriteInto. A libpng error jumps back to
 * WriteInto's setjmp through FailOnError, so WriteInto returns false and EncodePng discards the
 * partial bytes. Rows with alpha are unpremultiplied to RGBA; rows without it lose their alpha
 * byte and are written as RGB.
 */
#include <png.h>

#include <csetjmp>
#include <cstdio>

#include "kit/files/atomic_file.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"

namespace kit {
namespace {

// libpng's write callback: the io pointer is the output vector that EncodePng registered.
void AppendToVector(png_structp png, png_bytep data, png_size_t count) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + count);
}
// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}
// libpng's error handler must not return; png_longjmp lands at the setjmp in WriteInto.
void FailOnError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}
void IgnoreWarning(png_structp, png_const_charp) {}

bool WriteInto(png_structp png, png_infop info, const PixelRows& rows,
               std::vector<uint8_t>* row_bytes) {
    // The row buffer belongs to EncodePng, so a jump out of here skips no destructor of a local
    // object.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_compression_level(png, 6);
    png_set_IHDR(png, info, rows.width, rows.height, 8,
                 rows.with_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    int channels = rows.with_alpha ? 4 : 3;
    // One packed output row, reused for every row.
    row_bytes->resize(static_cast<size_t>(rows.width) * channels);
    for (int y = 0; y < rows.height; ++y) {
        const auto* src =
            reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(rows.pixels) +
                                              static_cast<size_t>(y) * rows.stride_bytes);
        uint8_t* d = row_bytes->data();
        for (int x = 0; x < rows.width; ++x) {
            // An a8r8g8b8 word: alpha in bits 24..31, then red, green and blue.
            uint32_t p = src[x];
            if (rows.with_alpha) {
                // PNG stores straight alpha, so premultiplied pixels are converted back first.
                StraightRgba c = Unpremultiply(p);
                *d++ = c.r;
                *d++ = c.g;
                *d++ = c.b;
                *d++ = c.a;
            } else {
                *d++ = static_cast<uint8_t>(p >> 16);
                *d++ = static_cast<uint8_t>(p >> 8);
                *d++ = static_cast<uint8_t>(p);
            }
        }
        png_write_row(png, row_bytes->data());
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodePng(const PixelRows& rows) {
    std::vector<uint8_t> out;
    if (!rows.pixels || rows.width <= 0 || rows.height <= 0 || rows.stride_bytes < rows.width * 4)
        return out;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, FailOnError, IgnoreWarning);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return out;
    }
    png_set_write_fn(png, &out, AppendToVector, Flush);
    std::vector<uint8_t> row_bytes;
    bool ok = WriteInto(png, info, rows, &row_bytes);
    png_destroy_write_struct(&png, &info);
    // A failed encode returns an empty vector, never a truncated file's bytes.
    if (!ok) out.clear();
    return out;
}

bool WritePngFile(const std::string& path, const PixelRows& rows) {
    std::vector<uint8_t> bytes = EncodePng(rows);
    if (bytes.empty()) return false;
    // Replaced whole: a link in its place is replaced, never written through.
    return ReplaceFileAtomically(path, bytes);
}

bool WritePngFile(const std::string& path, const FrameView& frame) {
    // A frame is always written as RGB, with its alpha byte dropped.
    return WritePngFile(
        path, PixelRows{frame.pixels, frame.width, frame.height, frame.stride_bytes, false});
}

}  // namespace kit
