// Image decoding from memory and PNG writing: good files decode to the expected pixels, and
// damaged or truncated bytes are refused without a crash.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <fstream>
#include <iterator>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "support/temp_dir.h"

namespace {

// Tests for decoding images from memory and for writing PNG files. JPEG and TIFF inputs are made
// at run time with libjpeg and libtiff, and PNG inputs come from the sprite fixture. Decoded
// pixels are 0xAARRGGBB words with the colour premultiplied by alpha. Each damage case is a plain
// function returning bytes. One parameterized test checks that both `DecodeImage` and
// `Graphics::LoadImageFromMemory` refuse every damage case and that the refusal leaves the image
// count at zero. A missing file reads as an empty vector, because the stream fails and the
// iterator starts at end.
std::vector<uint8_t> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> Fixture() {
    return ReadHostFile(std::string(PELTA_TEST_DATA_DIR) + "/gfx/sprite.png");
}

// A w x h JPEG of one colour, written with the JPEG library directly.
std::vector<uint8_t> MakeJpeg(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
    // With `jpeg_std_error`, a library error ends the process instead of returning here.
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // The library allocates and grows `buffer` itself, and sets `size` when compression finishes.
    // The caller must release it with `free`, which happens after the copy below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = w;
    info.image_height = h;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // Must follow `in_color_space`, because the defaults are chosen from the input colour space.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    // The picture is one colour, so one RGB row is built once and written for every scanline.
    std::vector<uint8_t> row(size_t(w) * 3);
    for (int x = 0; x < w; ++x) {
        row[x * 3] = r;
        row[x * 3 + 1] = g;
        row[x * 3 + 2] = b;
    }
    while (info.next_scanline < info.image_height) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    // The bytes are copied out before destroying the compressor and freeing the library's buffer.
    std::vector<uint8_t> bytes(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return bytes;
}

// A w x h RGBA TIFF (unassociated alpha) in strips of one row, written with the TIFF library.
std::vector<uint8_t> MakeTiff(const test_support::TempDir& dir, int w, int h,
                              const std::vector<uint8_t>& rgba) {
    // libtiff writes to a path, so the file goes into the caller's temporary folder and is read
    // back before returning.
    std::string path = (dir.path() / "made.tif").string();
    TIFF* tiff = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 4);
    TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, 1);
    // Marks the fourth sample as straight (unassociated) alpha, so the decoder must premultiply
    // it.
    uint16_t extra = EXTRASAMPLE_UNASSALPHA;
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, &extra);
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(tiff, const_cast<uint8_t*>(rgba.data() + size_t(y) * w * 4), y, 0);
    TIFFClose(tiff);
    return ReadHostFile(path);
}

TEST(PngDecodeTest, FixtureGivesPremultipliedPixels) {
    std::optional<kit::Bitmap> bitmap = kit::DecodeImage(Fixture());
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width, 32);
    EXPECT_EQ(bitmap->height, 24);
    EXPECT_TRUE(bitmap->has_alpha);
    // Pixels are row-major, 32 to a row.
    auto at = [&](int x, int y) { return bitmap->pixels[size_t(y) * 32 + x]; };
    EXPECT_EQ(at(0, 0), 0xFF2828FFu);   // blue band
    EXPECT_EQ(at(10, 1), 0xFFFF2828u);  // red band
    // A fully transparent pixel premultiplies to all zero.
    EXPECT_EQ(at(30, 1), 0x00000000u);  // transparent notch
    // alpha ramp: x = 25 has alpha 47; (200, 200, 128) * 47 / 255 rounds to (37, 37, 24)
    EXPECT_EQ(at(25, 20), 0x2F252518u);
}

TEST(JpegDecodeTest, DecodesOpaqueColour) {
    std::optional<kit::Bitmap> bitmap = kit::DecodeImage(MakeJpeg(24, 16, 200, 40, 90));
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_EQ(bitmap->width, 24);
    EXPECT_EQ(bitmap->height, 16);
    EXPECT_FALSE(bitmap->has_alpha);
    // JPEG is lossy, so colour channels get a tolerance of 3, but alpha must be exactly opaque.
    uint32_t p = bitmap->pixels[5 * 24 + 7];
    EXPECT_EQ(p >> 24, 0xFFu);
    EXPECT_NEAR(int((p >> 16) & 0xFF), 200, 3);
    EXPECT_NEAR(int((p >> 8) & 0xFF), 40, 3);
    EXPECT_NEAR(int(p & 0xFF), 90, 3);
}

TEST(TiffDecodeTest, DecodesUnassociatedAlphaAsPremultiplied) {
    test_support::TempDir dir;
    std::vector<uint8_t> rgba = {200, 100, 50, 128, 10,  20,  30,  255,
                                 0,   0,   0,  0,   255, 255, 255, 255};
    std::optional<kit::Bitmap> bitmap = kit::DecodeImage(MakeTiff(dir, 2, 2, rgba));
    ASSERT_TRUE(bitmap.has_value());
    EXPECT_TRUE(bitmap->has_alpha);
    // Alpha 128: 200 * 128 / 255 = 100.4 gives 0x64, 100 gives 50 (0x32), and 50 gives 25 (0x19).
    EXPECT_EQ(bitmap->pixels[0], 0x80643219u);
    EXPECT_EQ(bitmap->pixels[1], 0xFF0A141Eu);
    EXPECT_EQ(bitmap->pixels[2], 0x00000000u);
    EXPECT_EQ(bitmap->pixels[3], 0xFFFFFFFFu);
}

// Damaged files of every format fail as a whole: a truncated file, a flipped byte inside the
// compressed data, a header that lies about the size.
struct DamageCase {
    // Also used as the test instance's name.
    const char* what;
    std::vector<uint8_t> (*make)();
};

std::vector<uint8_t> PngCutInData() {
    auto b = Fixture();
    b.resize(b.size() / 2);
    return b;
}
std::vector<uint8_t> PngCutBeforeEnd() {
    auto b = Fixture();
    // The PNG end chunk is 12 bytes: length, type and checksum.
    b.resize(b.size() - 12);  // without the end chunk
    return b;
}
std::vector<uint8_t> PngSignatureOnly() {
    auto b = Fixture();
    b.resize(8);
    return b;
}
std::vector<uint8_t> PngBadCrc() {
    auto b = Fixture();
    b[b.size() - 20] ^= 0x55;  // inside the compressed data: its checksum no longer matches
    return b;
}
std::vector<uint8_t> PngHugeHeader() {
    auto b = Fixture();
    // width 0x7FFF0000 in the header (checksum then fails too; either way refused)
    b[16] = 0x7F;
    b[17] = 0xFF;
    return b;
}
std::vector<uint8_t> JpegCut() {
    auto b = MakeJpeg(64, 64, 10, 200, 30);
    b.resize(b.size() * 2 / 3);
    return b;
}
std::vector<uint8_t> JpegHeaderOnly() {
    auto b = MakeJpeg(64, 64, 10, 200, 30);
    // Keeps only the start of the headers, before any scan data.
    b.resize(40);
    return b;
}
std::vector<uint8_t> TiffCut() {
    test_support::TempDir dir;
    std::vector<uint8_t> rgba(16 * 16 * 4, 200);
    auto b = MakeTiff(dir, 16, 16, rgba);
    b.resize(b.size() / 3);
    return b;
}
std::vector<uint8_t> TiffHeaderOnly() {
    // A valid little-endian header whose first directory offset, 8, is the end of the file.
    return {'I', 'I', 42, 0, 8, 0, 0, 0};
}
std::vector<uint8_t> Garbage() {
    // Ten bytes that match no image signature.
    return {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'};
}
std::vector<uint8_t> Empty() {
    return {};
}

class DamagedImageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedImageTest, LoadFails) {
    std::vector<uint8_t> bytes = GetParam().make();
    EXPECT_FALSE(kit::DecodeImage(bytes).has_value());
    // Comparing against `kNoImage` and an image count of 0 shows a refused load leaves no entry
    // behind.
    kit::Graphics gfx(8, 8);
    EXPECT_EQ(gfx.LoadImageFromMemory(bytes), kit::kNoImage);
    EXPECT_EQ(gfx.ImageCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedImageTest,
    ::testing::Values(DamageCase{"PngCutInData", PngCutInData},
                      DamageCase{"PngCutBeforeEnd", PngCutBeforeEnd},
                      DamageCase{"PngSignatureOnly", PngSignatureOnly},
                      DamageCase{"PngBadCrc", PngBadCrc},
                      DamageCase{"PngHugeHeader", PngHugeHeader}, DamageCase{"JpegCut", JpegCut},
                      DamageCase{"JpegHeaderOnly", JpegHeaderOnly}, DamageCase{"TiffCut", TiffCut},
                      DamageCase{"TiffHeaderOnly", TiffHeaderOnly}, DamageCase{"Garbage", Garbage},
                      DamageCase{"Empty", Empty}),
    [](const auto& info) { return std::string(info.param.what); });

// Every premultiplied value survives writing (straight alpha in the file) and reading back.
TEST(PngWriteTest, PremultipliedValuesRoundTripExactly) {
    std::vector<uint32_t> pixels;
    // For each alpha a, every red c ≤ a, green a − c and blue c / 2 stay within a, so each pixel
    // is a valid premultiplied value. That gives 256 * 257 / 2 = 32,896 pixels, or 129 rows of 256
    // with the last padded.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t c = 0; c <= a; ++c)
            pixels.push_back((a << 24) | (c << 16) | (a - c) << 8 | c / 2);
    int w = 256, h = int((pixels.size() + w - 1) / w);
    // The padding is zero, which is transparent black and also valid.
    pixels.resize(size_t(w) * h, 0);
    std::vector<uint8_t> png = kit::EncodePng({pixels.data(), w, h, w * 4, true});
    std::optional<kit::Bitmap> back = kit::DecodePng(png);
    ASSERT_TRUE(back.has_value());
    ASSERT_EQ(back->pixels.size(), pixels.size());
    // `ASSERT` stops at the first mismatch, and the message gives its index.
    for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(back->pixels[i], pixels[i]) << i;
}

TEST(PngWriteTest, OpaqueImageIsWrittenWithoutAlpha) {
    test_support::TempDir dir;
    // Written without alpha, so reading back must give alpha 0xFF whatever byte was stored.
    std::vector<uint32_t> pixels = {0x12345678u, 0x00ABCDEFu};  // alpha bytes ignored
    std::string path = (dir.path() / "frame.png").string();
    // The stride is 8 bytes: two pixels of 4 bytes.
    ASSERT_TRUE(kit::WritePngFile(path, kit::FrameView{pixels.data(), 2, 1, 8}));
    std::vector<uint8_t> bytes = ReadHostFile(path);
    ASSERT_GT(bytes.size(), 26u);
    // Offset 25 is the IHDR colour type: 8 signature, 8 chunk header, then width 4, height 4 and
    // bit depth 1. Type 2 is RGB, while RGBA would be 6.
    EXPECT_EQ(bytes[25], 2);  // colour type RGB
    std::optional<kit::Bitmap> back = kit::DecodePng(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_FALSE(back->has_alpha);
    EXPECT_EQ(back->pixels[0], 0xFF345678u);
    EXPECT_EQ(back->pixels[1], 0xFFABCDEFu);
    // A path under folders that do not exist must make the write return false.
    EXPECT_FALSE(kit::WritePngFile((dir.path() / "no/such/folder/x.png").string(),
                                   kit::FrameView{pixels.data(), 2, 1, 8}));
}

}  // namespace
