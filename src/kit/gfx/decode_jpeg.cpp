// jpeglib.h needs size_t and FILE declared before it, and jerror.h needs jpeglib.h.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "kit/gfx/image_codec.h"

namespace kit {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool damaged;
};

void FailOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

// Warnings that mean the compressed data are cut short or broken; the decoder would go on and
// fill the rest of the picture with grey, which we treat as a failed load. Other warnings
// (stray bytes between markers and the like) leave the picture intact and are ignored.
void NoteWarning(j_common_ptr info, int level) {
    if (level >= 0) return;  // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    switch (errors->base.msg_code) {
        case JWRN_JPEG_EOF:
        case JWRN_HIT_MARKER:
        case JWRN_MUST_RESYNC:
        case JWRN_NOT_SEQUENTIAL:
            errors->damaged = true;
            break;
        default:
            break;
    }
}

bool ReadInto(jpeg_decompress_struct* info, ErrorManager* errors, std::span<const uint8_t> bytes,
              Bitmap* out, std::vector<uint8_t>* row) {
    if (setjmp(errors->jump)) return false;
    jpeg_mem_src(info, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(info, TRUE) != JPEG_HEADER_OK || errors->damaged) return false;
    if (!IsAcceptableImageSize(info->image_width, info->image_height)) return false;
    bool cmyk = info->jpeg_color_space == JCS_CMYK || info->jpeg_color_space == JCS_YCCK;
    info->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(info);
    out->width = static_cast<int>(info->output_width);
    out->height = static_cast<int>(info->output_height);
    out->has_alpha = false;
    out->pixels.assign(static_cast<size_t>(out->width) * out->height, 0);
    row->resize(static_cast<size_t>(out->width) * 4);
    while (info->output_scanline < info->output_height) {
        uint32_t* dest = out->pixels.data() + size_t{info->output_scanline} * out->width;
        JSAMPROW target = cmyk ? row->data() : reinterpret_cast<JSAMPROW>(dest);
        if (jpeg_read_scanlines(info, &target, 1) != 1) return false;
        if (errors->damaged) return false;
        if (cmyk) {
            // Adobe's writers store CMYK inverted; that is what nearly every CMYK file is.
            bool inverted = info->saw_Adobe_marker;
            for (int x = 0; x < out->width; ++x) {
                const uint8_t* s = row->data() + x * 4;
                auto ink = [&](int i) { return inverted ? s[i] : 255 - s[i]; };
                uint32_t k = ink(3);
                uint32_t r = ink(0) * k / 255, g = ink(1) * k / 255, b = ink(2) * k / 255;
                dest[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
            }
        }
    }
    jpeg_finish_decompress(info);
    return !errors->damaged;
}

}  // namespace

std::optional<Bitmap> DecodeJpeg(std::span<const uint8_t> bytes) {
    if (bytes.size() < 3 || bytes[0] != 0xFF || bytes[1] != 0xD8) return std::nullopt;
    jpeg_decompress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = FailOnError;
    errors.base.emit_message = NoteWarning;
    jpeg_create_decompress(&info);
    Bitmap bitmap;
    std::vector<uint8_t> row;
    bool ok = ReadInto(&info, &errors, bytes, &bitmap, &row);
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return bitmap;
}

}  // namespace kit
