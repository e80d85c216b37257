// jpeglib.h needs size_t and FILE declared before it.
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "kit/files/atomic_file.h"
#include "kit/gfx/image_codec.h"

namespace kit {
namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void FailOnError(j_common_ptr info) {
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void IgnoreMessage(j_common_ptr, int) {}

// Kept apart from EncodeJpeg so that the longjmp crosses no object with a destructor.
bool CompressInto(jpeg_compress_struct* info, ErrorManager* errors, const PixelRows& rows,
                  int quality, unsigned char** buffer, unsigned long* size) {
    if (setjmp(errors->jump)) return false;
    jpeg_mem_dest(info, buffer, size);
    info->image_width = static_cast<JDIMENSION>(rows.width);
    info->image_height = static_cast<JDIMENSION>(rows.height);
    // The screen's a8r8g8b8 words read as B, G, R, X bytes on a little-endian host.
    info->input_components = 4;
    info->in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(info);
    jpeg_set_quality(info, quality, TRUE);
    jpeg_start_compress(info, TRUE);
    while (info->next_scanline < info->image_height) {
        auto* row = const_cast<JSAMPROW>(reinterpret_cast<const JSAMPLE*>(
            reinterpret_cast<const uint8_t*>(rows.pixels) +
            static_cast<size_t>(info->next_scanline) * rows.stride_bytes));
        jpeg_write_scanlines(info, &row, 1);
    }
    jpeg_finish_compress(info);
    return true;
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const PixelRows& rows, int quality) {
    std::vector<uint8_t> out;
    if (!rows.pixels || rows.width <= 0 || rows.height <= 0 || rows.stride_bytes < rows.width * 4)
        return out;
    jpeg_compress_struct info{};
    ErrorManager errors{};
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = FailOnError;
    errors.base.emit_message = IgnoreMessage;
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = CompressInto(&info, &errors, rows, quality, &buffer, &size);
    jpeg_destroy_compress(&info);
    if (ok && buffer != nullptr) out.assign(buffer, buffer + size);
    std::free(buffer);
    return out;
}

bool WriteJpegFile(const std::string& path, const PixelRows& rows, int quality) {
    std::vector<uint8_t> bytes = EncodeJpeg(rows, quality);
    if (bytes.empty()) return false;
    // Replaced whole: a link in its place is replaced, never written through.
    return ReplaceFileAtomically(path, bytes);
}

}  // namespace kit
