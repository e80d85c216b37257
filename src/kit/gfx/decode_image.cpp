/*
 * Picks a decoder from the file's first bytes alone and hands it the whole buffer. The same check
 * also supplies the reason a buffer failed and tells when a TIFF cannot be read because there is
 * no TIFF module. FormatOf is the only place formats are told apart, so decoding, describing and
 * the module check always agree on the format.
 */
#include "kit/gfx/image_codec.h"
#include "kit/gfx/tiff_module.h"

namespace kit {

namespace {

enum class ImageFormat { kUnknown, kPng, kJpeg, kTiff, kBmp };

ImageFormat FormatOf(std::span<const uint8_t> bytes) {
    // Fewer than four bytes can match no signature, and every check below reads up to bytes[3]
    // without a further size check.
    if (bytes.size() < 4) return ImageFormat::kUnknown;
    if (bytes[0] == 0x89 && bytes[1] == 'P' && bytes[2] == 'N' && bytes[3] == 'G')
        return ImageFormat::kPng;
    // JPEG and BMP are told by two bytes only; their decoders check their own headers again and
    // refuse what does not fit.
    if (bytes[0] == 0xFF && bytes[1] == 0xD8) return ImageFormat::kJpeg;
    // Either byte order, each with either of two version numbers.
    if ((bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 42 && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 42) ||
        (bytes[0] == 'I' && bytes[1] == 'I' && bytes[2] == 43 && bytes[3] == 0) ||
        (bytes[0] == 'M' && bytes[1] == 'M' && bytes[2] == 0 && bytes[3] == 43))
        return ImageFormat::kTiff;
    if (bytes[0] == 'B' && bytes[1] == 'M') return ImageFormat::kBmp;
    return ImageFormat::kUnknown;
}

}  // namespace

std::optional<Bitmap> DecodeImage(std::span<const uint8_t> bytes) {
    switch (FormatOf(bytes)) {
        case ImageFormat::kPng:
            return DecodePng(bytes);
        case ImageFormat::kJpeg:
            return DecodeJpeg(bytes);
        case ImageFormat::kTiff:
            return DecodeTiff(bytes);
        case ImageFormat::kBmp:
            return DecodeBmp(bytes);
        case ImageFormat::kUnknown:
            break;
    }
    return std::nullopt;
}

namespace {

// The reason in words; the TIFF module's absence is told by the caller.
const char* UndecodableReason(ImageFormat format) {
    switch (format) {
        case ImageFormat::kPng:
            return "a PNG file that is damaged or too large";
        case ImageFormat::kJpeg:
            return "a JPEG file that is damaged or too large";
        case ImageFormat::kBmp:
            return "a BMP file that is damaged, too large or of a kind not read (embedded JPEG "
                   "or PNG)";
        case ImageFormat::kTiff:
            return "a TIFF file that is damaged or too large";
        case ImageFormat::kUnknown:
            break;
    }
    return "not an image in a format that can be read (PNG, JPEG, BMP or TIFF)";
}

}  // namespace

// The reason comes from the signature alone, not from an attempt to decode.
std::string DescribeUndecodableImage(std::span<const uint8_t> bytes) {
    return UndecodableReason(FormatOf(bytes));
}

bool IsTiffWithoutItsModule(std::span<const uint8_t> bytes) {
    // DecodeTiff returns nullopt before reading anything when TheTiffModule() is null, so such a
    // file fails for this reason alone.
    return FormatOf(bytes) == ImageFormat::kTiff && TheTiffModule() == nullptr;
}

}  // namespace kit
