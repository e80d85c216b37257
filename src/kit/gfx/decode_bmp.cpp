// Windows and OS/2 bitmap files (.bmp), read by the kit itself: 1, 4 and 8 bits through a
// palette (stored plainly or run-length coded), 16 and 32 bits through channel masks (555 when
// the file gives none), 24 bits, rows stored bottom-up or top-down. Nothing in the file is
// trusted: every offset, count and mask is checked against the bytes there are.

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "kit/gfx/image_codec.h"
#include "kit/gfx/pixel.h"

namespace kit {

namespace {

enum Compression : uint32_t {
    kPlain = 0,
    kRunLength8 = 1,
    kRunLength4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6,
};

constexpr size_t kFileHeader = 14;
constexpr size_t kCoreHeader = 12;  // the OS/2 form: 16-bit sizes, three-byte palette entries

uint32_t U16(std::span<const uint8_t> b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8;
}

uint32_t U32(std::span<const uint8_t> b, size_t at) {
    return U16(b, at) | U16(b, at + 2) << 16;
}

// One channel of a masked pixel, widened to 0..255 by rounding (a 5-bit 16 gives 132).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t top = 0;  // the largest value the mask holds
    explicit Channel(uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        top = m >> shift;
    }
    uint32_t operator()(uint32_t pixel) const {
        if (top == 0) return 0;
        const uint64_t v = (pixel & mask) >> shift;
        return uint32_t((std::min<uint64_t>(v, top) * 255 + top / 2) / top);
    }
};

struct Header {
    int64_t width = 0, height = 0;
    bool top_down = false;
    uint32_t bits = 0;
    uint32_t compression = kPlain;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha
    size_t palette_at = 0;
    size_t palette_entries = 0;
    size_t palette_entry_size = 4;
    size_t pixels_at = 0;
};

bool ReadHeader(std::span<const uint8_t> b, Header& h) {
    if (b.size() < kFileHeader + 4 || b[0] != 'B' || b[1] != 'M') return false;
    h.pixels_at = U32(b, 10);
    const uint32_t size = U32(b, kFileHeader);
    if (size > b.size() - kFileHeader) return false;
    if (size == kCoreHeader) {
        h.width = U16(b, 18);
        h.height = U16(b, 20);
        h.bits = U16(b, 24);
        h.palette_entry_size = 3;
    } else if (size >= 40) {
        h.width = int32_t(U32(b, 18));
        h.height = int32_t(U32(b, 22));
        h.bits = U16(b, 28);
        h.compression = U32(b, 30);
        h.palette_entries = U32(b, 46);
    } else {
        return false;
    }
    if (h.height < 0) {
        h.top_down = true;
        h.height = -h.height;
    }
    if (!IsAcceptableImageSize(h.width, h.height)) return false;
    size_t after_header = kFileHeader + size;
    if (h.compression == kBitFields || h.compression == kAlphaBitFields) {
        // Masks in the header from its 52-byte form on; after a 40-byte header they follow it.
        const int count = h.compression == kAlphaBitFields ? 4 : 3;
        const size_t at = size >= 52 ? kFileHeader + 40 : after_header;
        if (size < 52) after_header += size_t(count) * 4;
        if (at + size_t(count) * 4 > b.size()) return false;
        for (int i = 0; i < count; ++i) h.masks[i] = U32(b, at + size_t(i) * 4);
        if (size >= 56) h.masks[3] = U32(b, kFileHeader + 52);
        if (h.bits != 16 && h.bits != 32) return false;
    } else if (h.compression == kPlain) {
        if (h.bits == 16) {
            h.masks[0] = 0x7C00, h.masks[1] = 0x03E0, h.masks[2] = 0x001F;
        } else if (h.bits == 32) {
            h.masks[0] = 0xFF0000, h.masks[1] = 0xFF00, h.masks[2] = 0xFF, h.masks[3] = 0xFF000000;
        } else if (h.bits != 1 && h.bits != 4 && h.bits != 8 && h.bits != 24) {
            return false;
        }
    } else if (!(h.compression == kRunLength8 && h.bits == 8) &&
               !(h.compression == kRunLength4 && h.bits == 4)) {
        return false;  // embedded JPEG or PNG, or a coding that does not fit the depth
    }
    // Run-length files are stored bottom-up only.
    if (h.top_down && (h.compression == kRunLength8 || h.compression == kRunLength4)) return false;
    if (h.bits > 8) {
        h.palette_entries = 0;  // a palette of a deeper file is only a hint for displays
    } else {
        const size_t most = size_t(1) << h.bits;
        if (h.palette_entries == 0 || h.palette_entries > most) h.palette_entries = most;
        h.palette_at = after_header;
        // A palette cut short by the pixels' offset or the file's end keeps what is there;
        // indexes past it read black.
        const size_t end = std::min(b.size(), std::max(h.pixels_at, h.palette_at));
        h.palette_entries =
            std::min(h.palette_entries, (end - std::min(end, h.palette_at)) / h.palette_entry_size);
    }
    return h.pixels_at < b.size();
}

std::vector<uint32_t> ReadPalette(std::span<const uint8_t> b, const Header& h) {
    std::vector<uint32_t> palette(256, 0xFF000000u);
    for (size_t i = 0; i < h.palette_entries; ++i) {
        const size_t at = h.palette_at + i * h.palette_entry_size;
        palette[i] = 0xFF000000u | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 1]) << 8 | b[at];
    }
    return palette;
}

// Pictures of up to this many pixels are decoded from run-length codes whatever the codes hold:
// a file may end its picture early and leave the rest at palette entry 0.
constexpr size_t kRunLengthFreePixels = size_t(2048) * 2048;
// The most pixels two bytes of run-length codes paint: one run.
constexpr size_t kMostPixelsPerRunCode = 255;

// Whether run-length codes of `code_bytes` bytes may make a picture of `pixels` pixels: one of
// more than their runs could paint would be mostly pixels the file never names, left to
// palette entry 0 by codes that end a row or the picture early or skip ahead. Such a picture is
// taken up to kRunLengthFreePixels, not beyond, so that a few bytes cannot make the reader fill
// the largest picture there may be.
bool RunLengthCodesMayFill(size_t code_bytes, size_t pixels) {
    return pixels <= kRunLengthFreePixels || pixels / kMostPixelsPerRunCode <= code_bytes / 2;
}

// Decodes the run-length codes into `pixels` (the bitmap's, top row first) through the palette,
// bottom row first; pixels the file skips (or never reaches) keep what they hold; codes cut short
// by the file's end leave the rows read so far.
void ReadRunLength(std::span<const uint8_t> b, const Header& h,
                   const std::vector<uint32_t>& palette, PixelVector& pixels) {
    const size_t w = size_t(h.width), rows = size_t(h.height);
    const bool four = h.compression == kRunLength4;
    size_t at = h.pixels_at, x = 0, y = 0;
    const auto put = [&](uint8_t index) {
        if (x < w && y < rows) pixels[(rows - 1 - y) * w + x] = palette[index];
        ++x;
    };
    while (y < rows) {
        if (at + 2 > b.size()) return;
        const uint8_t count = b[at], value = b[at + 1];
        at += 2;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(four ? uint8_t(i % 2 == 0 ? value >> 4 : value & 0xF) : value);
            continue;
        }
        if (value == 0) {  // end of the row
            x = 0, ++y;
        } else if (value == 1) {  // end of the picture
            break;
        } else if (value == 2) {  // move right and up
            if (at + 2 > b.size()) return;
            x += b[at], y += b[at + 1];
            at += 2;
        } else {  // `value` pixels stored as they are, padded to a whole 16-bit word
            const size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            if (at + bytes > b.size()) return;
            for (int i = 0; i < value; ++i)
                put(four ? uint8_t(i % 2 == 0 ? b[at + size_t(i / 2)] >> 4
                                              : b[at + size_t(i / 2)] & 0xF)
                         : b[at + size_t(i)]);
            at += (bytes + 1) & ~size_t(1);
        }
    }
}

}  // namespace

std::optional<Bitmap> DecodeBmp(std::span<const uint8_t> bytes) {
    Header h;
    if (!ReadHeader(bytes, h)) return std::nullopt;
    const size_t w = size_t(h.width), rows = size_t(h.height);
    const bool run_length = h.compression == kRunLength8 || h.compression == kRunLength4;
    const size_t stride = (w * h.bits + 31) / 32 * 4;
    const size_t last_row = (w * h.bits + 7) / 8;
    // Every row whole, the last one perhaps without its padding (checked before the pixels are
    // made, so that a header alone cannot make the reader allocate a large picture).
    const size_t there = bytes.size() - h.pixels_at;
    if (!run_length && (there < last_row || (there - last_row) / stride < rows - 1))
        return std::nullopt;
    if (run_length && !RunLengthCodesMayFill(there, w * rows)) return std::nullopt;
    const std::vector<uint32_t> palette = ReadPalette(bytes, h);
    Bitmap bitmap;
    try {
        // Pixels a run-length file never names show palette entry 0.
        bitmap.pixels.assign(w * rows, run_length ? palette[0] : 0);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    bitmap.width = int(w);
    bitmap.height = int(rows);
    // The file's row r (in storage order) is the bitmap's row `out_row(r)`.
    const auto out_row = [&](size_t r) {
        return bitmap.pixels.data() + (h.top_down ? r : rows - 1 - r) * w;
    };

    if (run_length) {
        ReadRunLength(bytes, h, palette, bitmap.pixels);
        return bitmap;
    }

    if (h.bits <= 8) {
        const uint32_t per_byte = 8 / h.bits, low = (1u << h.bits) - 1;
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* in = bytes.data() + h.pixels_at + r * stride;
            uint32_t* out = out_row(r);
            for (size_t x = 0; x < w; ++x) {
                const uint32_t shift = 8 - h.bits * (uint32_t(x % per_byte) + 1);
                out[x] = palette[(in[x / per_byte] >> shift) & low];
            }
        }
        return bitmap;
    }
    if (h.bits == 24) {
        for (size_t r = 0; r < rows; ++r) {
            const uint8_t* in = bytes.data() + h.pixels_at + r * stride;
            uint32_t* out = out_row(r);
            for (size_t x = 0; x < w; ++x, in += 3)
                out[x] = 0xFF000000u | uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
        }
        return bitmap;
    }

    // 16 and 32 bits: each channel through its mask.
    const Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(h.masks[3]);
    const size_t pixel_bytes = h.bits / 8;
    const auto word = [&](const uint8_t* p) {
        return pixel_bytes == 2 ? uint32_t(p[0]) | uint32_t(p[1]) << 8
                                : uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                                      uint32_t(p[3]) << 24;
    };
    // Alpha counts only when some pixel has any: paint programs leave the fourth byte of their
    // 32-bit files zero throughout, meaning an opaque picture.
    bool any_alpha = false;
    if (alpha.top != 0)
        for (size_t r = 0; r < rows && !any_alpha; ++r) {
            const uint8_t* in = bytes.data() + h.pixels_at + r * stride;
            for (size_t x = 0; x < w && !any_alpha; ++x, in += pixel_bytes)
                any_alpha = (word(in) & alpha.mask) != 0;
        }
    for (size_t r = 0; r < rows; ++r) {
        const uint8_t* in = bytes.data() + h.pixels_at + r * stride;
        uint32_t* out = out_row(r);
        for (size_t x = 0; x < w; ++x, in += pixel_bytes) {
            const uint32_t p = word(in);
            const uint32_t a = any_alpha ? alpha(p) : 255;
            if (a != 255) bitmap.has_alpha = true;
            out[x] = PremultipliedPixel(red(p), green(p), blue(p), a);
        }
    }
    return bitmap;
}

}  // namespace kit
