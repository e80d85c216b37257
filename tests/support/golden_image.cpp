/*
 * Compares a rendered frame with a PNG golden through gtest assertions, or rewrites the golden
 * instead when PELTA_UPDATE_GOLDENS is exactly "1".
 */
#include "support/golden_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace test_support {

namespace {

bool UpdateRequested() {
    const char* update = std::getenv("PELTA_UPDATE_GOLDENS");
    return update != nullptr && std::string(update) == "1";
}

}  // namespace

void ExpectFrameMatchesGolden(const kit::PixelRows& frame, const std::string& golden_path,
                              const std::string& actual_path) {
    ASSERT_GT(frame.width, 0);
    if (UpdateRequested()) {
        ASSERT_TRUE(kit::WritePngFile(golden_path, frame));
        return;
    }
    std::ifstream in(golden_path, std::ios::binary);
    // A missing file reads as no bytes, which the next assertion reports as a missing golden.
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << "missing golden " << golden_path;
    const std::optional<kit::Bitmap> golden = kit::DecodePng(bytes);
    ASSERT_TRUE(golden.has_value()) << golden_path;
    ASSERT_EQ(golden->width, frame.width) << golden_path;
    ASSERT_EQ(golden->height, frame.height) << golden_path;
    // Without alpha the top byte is masked off, so only the low 24 bits take part in the
    // comparison.
    const uint32_t compared = frame.with_alpha ? 0xFFFFFFFFu : 0x00FFFFFFu;
    int mismatches = 0;
    std::string first;
    for (int y = 0; y < frame.height; ++y) {
        // stride_bytes / 4 turns the byte stride into a pixel stride; the decoded golden is
        // packed, so it is indexed by its width.
        const uint32_t* row = frame.pixels + size_t(y) * size_t(frame.stride_bytes / 4);
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t want = golden->pixels[size_t(y) * size_t(golden->width) + size_t(x)];
            // mismatches++ == 0 holds only on the first difference, so `first` keeps the earliest
            // pixel in row order while every difference is counted.
            if (((want ^ row[x]) & compared) != 0 && mismatches++ == 0)
                first = std::to_string(x) + "," + std::to_string(y);
        }
    }
    if (mismatches != 0) kit::WritePngFile(actual_path, frame);
    EXPECT_EQ(mismatches, 0) << golden_path << ": first difference at " << first;
}

}  // namespace test_support
