#pragma once

// Reading image files held in memory and writing PNG and JPEG files. Decoders trust nothing: a
// damaged, truncated or oversized file gives std::nullopt, never a crash.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kit/backend/backend.h"
#include "kit/gfx/bitmap.h"

namespace kit {

// Recognises PNG, JPEG, BMP and TIFF by their first bytes.
std::optional<Bitmap> DecodeImage(std::span<const uint8_t> bytes);

// Why DecodeImage refused `bytes`, in words for a person: a format it does not read, or a file of
// its format that is damaged or too large.
std::string DescribeUndecodableImage(std::span<const uint8_t> bytes);
// Whether `bytes` are a TIFF image, refused because the TIFF module could not be loaded
// (TheTiffModuleFailure says why): the caller words that, the kit has no words for it.
bool IsTiffWithoutItsModule(std::span<const uint8_t> bytes);

std::optional<Bitmap> DecodePng(std::span<const uint8_t> bytes);
std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes);
std::optional<Bitmap> DecodeTiff(std::span<const uint8_t> bytes);
// Windows and OS/2 bitmaps: 1, 4, 8 (plain or run-length coded), 16, 24 and 32 bits, stored
// bottom-up or top-down. A 32-bit file whose alpha bytes are all 0 is opaque.
std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> bytes);

// Pixels to encode: premultiplied a8r8g8b8 rows `stride_bytes` apart. With `with_alpha` the file
// gets an alpha channel (colours un-premultiplied); without, the alpha bytes are ignored and the
// file is opaque RGB.
struct PixelRows {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride_bytes = 0;
    bool with_alpha = false;
};

struct WritablePixelRows {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int stride_bytes = 0;
    bool with_alpha = false;
};

// A PNG file at zlib compression level 6; empty on failure.
std::vector<uint8_t> EncodePng(const PixelRows& rows);
// Encodes and writes to a host path, replacing the file whole as ReplaceFileAtomically does (a
// link in its place is replaced, not written through); false when encoding or writing fails.
bool WritePngFile(const std::string& path, const PixelRows& rows);
// A finished frame as an opaque RGB PNG file (the alpha byte of a frame means nothing).
bool WritePngFile(const std::string& path, const FrameView& frame);

// An opaque JPEG file (the alpha bytes are ignored) of `quality` 1 to 100; empty on failure.
std::vector<uint8_t> EncodeJpeg(const PixelRows& rows, int quality);
// Written as WritePngFile writes.
bool WriteJpegFile(const std::string& path, const PixelRows& rows, int quality);

}  // namespace kit
