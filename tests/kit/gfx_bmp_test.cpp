// BMP files as paint programs and image tools write them (ImageMagick, and a few hand-made forms
// beside them; see data/gfx/bmp/README.md) decode to the pixels of the PNG they were made from:
// every depth, run-length coding, 16-bit masks, top-down rows, the 124-byte header with an
// alpha mask, and 32-bit files whose fourth byte is zero throughout (opaque). Damaged files are
// refused without a crash, and a refusal is described for a person.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "kit/gfx/image_codec.h"

namespace {

std::vector<uint8_t> ReadBmpFixture(const std::string& name) {
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/gfx/bmp/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Form {
    const char* file;
    const char* made_from;
    bool has_alpha;
};

constexpr Form kForms[] = {
    {"bits1.bmp", "two.png", false},      {"bits4.bmp", "eight.png", false},
    {"rle4.bmp", "eight.png", false},     {"bits8.bmp", "many.png", false},
    {"rle8.bmp", "many.png", false},      {"rgb555.bmp", "many.png", false},
    {"rgb565.bmp", "many.png", false},    {"bits24.bmp", "many.png", false},
    {"top_down.bmp", "many.png", false},  {"x32.bmp", "many.png", false},
    {"alpha_v5.bmp", "alpha.png", true},  {"os2.bmp", "many.png", false},
    {"colours0.bmp", "eight.png", false}, {"rgb555_plain.bmp", "many.png", false},
};

TEST(BmpDecoding, EveryFormGivesThePixelsOfItsSource) {
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.file);
        const std::vector<uint8_t> bmp = ReadBmpFixture(form.file);
        const std::vector<uint8_t> png = ReadBmpFixture(form.made_from);
        ASSERT_FALSE(bmp.empty());
        const std::optional<kit::Bitmap> expected = kit::DecodePng(png);
        ASSERT_TRUE(expected);
        const std::optional<kit::Bitmap> decoded = kit::DecodeImage(bmp);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, 13);
        EXPECT_EQ(decoded->height, 7);
        EXPECT_EQ(decoded->has_alpha, form.has_alpha);
        EXPECT_EQ(decoded->pixels, expected->pixels);
    }
}

TEST(BmpDecoding, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = ReadBmpFixture("bits24.bmp");
    const std::vector<uint8_t> rle = ReadBmpFixture("rle8.bmp");
    std::vector<std::pair<const char*, std::vector<uint8_t>>> damaged;
    damaged.emplace_back("no pixels", std::vector<uint8_t>(good.begin(), good.begin() + 54));
    damaged.emplace_back("a row short", std::vector<uint8_t>(good.begin(), good.end() - 44));
    auto huge = good;
    huge[18] = 0xFF, huge[19] = 0xFF, huge[20] = 0xFF, huge[21] = 0x00;  // 16 million wide
    damaged.emplace_back("too wide", huge);
    auto header = good;
    header[14] = 30;  // no header has that size
    damaged.emplace_back("unknown header size", header);
    auto jpeg = good;
    jpeg[30] = 4;  // an embedded JPEG
    damaged.emplace_back("embedded JPEG", jpeg);
    auto depth = good;
    depth[28] = 7;
    damaged.emplace_back("seven bits a pixel", depth);
    auto offset = good;
    offset[10] = 0xFF, offset[11] = 0xFF, offset[12] = 0xFF;  // pixels past the end
    damaged.emplace_back("pixels past the end", offset);
    auto top_down_rle = rle;
    top_down_rle[22] = 0xF9, top_down_rle[23] = 0xFF, top_down_rle[24] = 0xFF,
    top_down_rle[25] = 0xFF;  // -7: run-length coding is bottom-up only
    damaged.emplace_back("run-length coded top-down", top_down_rle);
    for (const auto& [what, bytes] : damaged) {
        EXPECT_FALSE(kit::DecodeImage(bytes)) << what;
        EXPECT_EQ(kit::WhyUndecodable(bytes).format, kit::ImageFormat::kBmp) << what;
    }
    // Run-length codes cut short keep the rows they reached; every cut decodes or fails cleanly.
    for (size_t size = 0; size < rle.size(); ++size)
        kit::DecodeImage(std::span<const uint8_t>(rle.data(), size));
}

// Run-length codes that move right and up leave the pixels they pass over at palette entry 0:
// in rle8_delta.bmp the move up from stored row 3 passes over the end of that row and the start
// of row 4; the other moves pass over pixels whose index is 0.
TEST(BmpDecoding, RunLengthMovesLeavePaletteEntryZero) {
    const std::optional<kit::Bitmap> source = kit::DecodePng(ReadBmpFixture("many.png"));
    const std::optional<kit::Bitmap> decoded = kit::DecodeImage(ReadBmpFixture("rle8_delta.bmp"));
    ASSERT_TRUE(source && decoded);
    ASSERT_EQ(decoded->width, 13);
    ASSERT_EQ(decoded->height, 7);
    kit::PixelVector expected = source->pixels;
    // Index 0 is the first pixel of the bottom row; stored row r is picture row 6 - r.
    const uint32_t entry_zero = source->pixels[6 * 13];
    for (int x = 9; x < 13; ++x) expected[size_t((6 - 3) * 13 + x)] = entry_zero;
    for (int x = 0; x < 9; ++x) expected[size_t((6 - 4) * 13 + x)] = entry_zero;
    EXPECT_EQ(decoded->pixels, expected);
    EXPECT_NE(expected, source->pixels);
}

// A run-length file makes a picture no larger than its runs could paint (255 pixels for two
// bytes of codes), or of up to 2048 x 2048 pixels whatever its codes, as a file that ends its
// picture early leaves the rest at palette entry 0. Beyond both it is refused before any
// memory is taken for it.
TEST(BmpDecoding, RunLengthPicturesAreBoundedByWhatTheirCodesCanPaint) {
    const std::vector<uint8_t> flat = ReadBmpFixture("flat_rle8.bmp");
    ASSERT_EQ(flat.size(), 43080u);
    const size_t codes_at = 1078;  // 5,100 x 1,000 pixels: 20,000 runs' worth, 40,000 bytes
    // A small file of one run of 7 pixels of entry 1 and the end of the picture, for a picture
    // of `width` x `height`.
    const auto tiny = [](uint32_t width, uint32_t height) {
        std::vector<uint8_t> file(54 + 8, 0);
        file[0] = 'B', file[1] = 'M';
        file[10] = 54 + 8;
        file[14] = 40;
        for (int i = 0; i < 4; ++i) {
            file[18 + size_t(i)] = uint8_t(width >> (8 * i));
            file[22 + size_t(i)] = uint8_t(height >> (8 * i));
        }
        file[26] = 1, file[28] = 8, file[30] = 1;           // one plane, 8 bits, run-length coded
        file[46] = 2;                                       // two colours
        file[54] = 0x10, file[55] = 0x20, file[56] = 0x30;  // entry 0
        file[58] = 0xFF;                                    // entry 1: blue
        const uint8_t codes[] = {7, 1, 0, 1};
        file.insert(file.end(), std::begin(codes), std::end(codes));
        return file;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool decoded;
    } cases[] = {
        {"ImageMagick's flat picture", flat, true},
        {"its codes cut to what paints it", {flat.begin(), flat.begin() + codes_at + 40000}, true},
        {"two bytes fewer", {flat.begin(), flat.begin() + codes_at + 39998}, false},
        {"a small file at 2048 x 2048", tiny(2048, 2048), true},
        {"a small file one row taller", tiny(2048, 2049), false},
        {"a small file at the largest size", tiny(8192, 8192), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<kit::Bitmap> bitmap = kit::DecodeImage(c.file);
        ASSERT_EQ(bitmap.has_value(), c.decoded);
        if (!c.decoded) {
            EXPECT_EQ(kit::WhyUndecodable(c.file).format, kit::ImageFormat::kBmp);
            continue;
        }
        const size_t pixels = size_t(bitmap->width) * size_t(bitmap->height);
        ASSERT_EQ(bitmap->pixels.size(), pixels);
        if (bitmap->width == 2048) {
            // The run at the start of the bottom row; everything else is entry 0.
            const size_t bottom = pixels - 2048;
            EXPECT_EQ(
                std::count(bitmap->pixels.begin() + ptrdiff_t(bottom),
                           bitmap->pixels.begin() + ptrdiff_t(bottom) + 7, bitmap->pixels[bottom]),
                7);
            EXPECT_EQ(std::count(bitmap->pixels.begin(), bitmap->pixels.end(), bitmap->pixels[0]),
                      ptrdiff_t(pixels - 7));
            EXPECT_NE(bitmap->pixels[bottom], bitmap->pixels[0]);
            continue;
        }
        // Every pixel of the whole file is the one colour; the cut file keeps the rows it
        // reached, and the others show entry 0, the same colour here.
        EXPECT_EQ(bitmap->width, 5100);
        EXPECT_EQ(bitmap->height, 1000);
        EXPECT_EQ(std::count(bitmap->pixels.begin(), bitmap->pixels.end(), 0xFFFF8400u),
                  ptrdiff_t(pixels));
    }
}

// A file that cannot be decoded is named by what its first bytes say it is. The TIFF module of
// this build is found here, so no refusal blames a missing reader.
TEST(ImageDecoding, ARefusalSaysWhatTheFileIs) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        kit::ImageFormat format;
    };
    const Case cases[] = {
        {"GIF", {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0}, kit::ImageFormat::kUnknown},
        {"PNG", {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0}, kit::ImageFormat::kPng},
        {"JPEG", {0xFF, 0xD8, 0xFF, 0xE0, 0}, kit::ImageFormat::kJpeg},
        {"BMP", {'B', 'M', 0, 0, 0}, kit::ImageFormat::kBmp},
        {"TIFF, little-endian", {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0}, kit::ImageFormat::kTiff},
        {"TIFF, big-endian", {'M', 'M', 0, 42, 0, 0, 0, 8, 0, 0}, kit::ImageFormat::kTiff},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(kit::DecodeImage(c.bytes));
        const kit::UndecodableImage why = kit::WhyUndecodable(c.bytes);
        EXPECT_EQ(why.format, c.format);
        EXPECT_FALSE(why.reader_missing);
    }
}

}  // namespace
