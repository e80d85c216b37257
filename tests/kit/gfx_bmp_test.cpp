// BMP files as paint programs and image tools write them (ImageMagick, and a few hand-made forms
// beside them; see data/gfx/bmp/README.md) decode to the pixels of the PNG they were made from:
// every depth, run-length coding, 16-bit masks, top-down rows, the 124-byte header with an
// alpha mask, and 32-bit files whose fourth byte is zero throughout (opaque). Damaged files are
// refused without a crash, and a refusal is described for a person.

#include <gtest/gtest.h>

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
    {"bits1.bmp", "two.png", false},     {"bits4.bmp", "eight.png", false},
    {"rle4.bmp", "eight.png", false},    {"bits8.bmp", "many.png", false},
    {"rle8.bmp", "many.png", false},     {"rgb555.bmp", "many.png", false},
    {"rgb565.bmp", "many.png", false},   {"bits24.bmp", "many.png", false},
    {"top_down.bmp", "many.png", false}, {"x32.bmp", "many.png", false},
    {"alpha_v5.bmp", "alpha.png", true},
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
        EXPECT_NE(kit::DescribeUndecodableImage(bytes).find("BMP file"), std::string::npos) << what;
    }
    // Run-length codes cut short keep the rows they reached; every cut decodes or fails cleanly.
    for (size_t size = 0; size < rle.size(); ++size)
        kit::DecodeImage(std::span<const uint8_t>(rle.data(), size));
}

TEST(ImageDecoding, ARefusalSaysWhatTheFileIs) {
    const std::vector<uint8_t> gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0};
    EXPECT_FALSE(kit::DecodeImage(gif));
    EXPECT_EQ(kit::DescribeUndecodableImage(gif),
              "not an image in a format that can be read (PNG, JPEG, BMP or TIFF)");
    const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0};
    EXPECT_EQ(kit::DescribeUndecodableImage(png), "a PNG file that is damaged or too large");
}

}  // namespace
