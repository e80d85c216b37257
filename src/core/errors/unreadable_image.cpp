/*
 * Explains why an image file that was read could not be decoded, and writes that reason to the
 * error output and the error log. ReportUnreadableImage asks the kit which format the bytes have
 * and whether the TIFF reader is missing. UndecodableImageText turns that answer into words in the
 * message language. ReportUnshowableFile formats the final line and writes it to both places.
 */
#include "core/errors/unreadable_image.h"

#include <cstdio>

#include "core/datafile/message_format.h"
#include "core/errors/error_log.h"
#include "core/errors/module_failure_text.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/tiff_module.h"
#include "messages/message_dictionary.h"

std::string UndecodableImageText(const kit::UndecodableImage& why,
                                 const kit::ModuleFailure& reader_failure) {
    // A missing reader is checked before the format, so a TIFF file with no module is described by
    // the module's failure rather than as a damaged file.
    if (why.reader_missing) {
        const kit::ModuleName tiff = kit::ModuleName::kTiff;
        return FormatMessageText(
            LookupMessageText("TIFF ファイルで、%s"),
            {WithoutModuleText(tiff, ShortModuleFailureText(tiff, reader_failure))});
    }
    switch (why.format) {
        case kit::ImageFormat::kPng:
            return LookupMessageText("壊れているか大きすぎる PNG ファイルです");
        case kit::ImageFormat::kJpeg:
            return LookupMessageText("壊れているか大きすぎる JPEG ファイルです");
        case kit::ImageFormat::kBmp:
            return LookupMessageText(
                "壊れているか、大きすぎるか、読めない種類（JPEG や PNG を埋め込んだもの）の BMP "
                "ファイルです");
        case kit::ImageFormat::kTiff:
            return LookupMessageText("壊れているか大きすぎる TIFF ファイルです");
        // An unknown format, like any value the switch does not list, falls through to the generic
        // text below.
        case kit::ImageFormat::kUnknown:
            break;
    }
    return LookupMessageText("読める形式（PNG、JPEG、BMP、TIFF）の画像ではありません");
}

// The module failure is passed only when the reader is missing; otherwise an empty failure is
// passed, which the text does not use.
void ReportUnreadableImage(const std::string& path, std::span<const uint8_t> bytes) {
    const kit::UndecodableImage why = kit::WhyUndecodable(bytes);
    // The TIFF module's failure is kept since WhyUndecodable found the module missing: asking for
    // it again loads nothing.
    ReportUnshowableFile(
        path, UndecodableImageText(
                  why, why.reader_missing ? kit::TheTiffModuleFailure() : kit::ModuleFailure{}));
}

void ReportUnshowableFile(const std::string& path, const std::string& reason) {
    const std::string line =
        FormatMessageText(LookupMessageText("%s は表示できません: %s"), {path, reason});
    std::fprintf(stderr, "pelta: %s\n", line.c_str());
    std::fflush(stderr);
    WriteErrorLog(line);
}
