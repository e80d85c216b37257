// Movies on image handles: a movie written by the test plays frame by frame on the game clock,
// pauses, seeks, ends, and a damaged file is refused.

#include "kit/movie/movie.h"

#include <gtest/gtest.h>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"

namespace {

// The colour of the movie frame at a point (the background's red falls by 15 per frame).
uint32_t PixelOf(int image, int x, int y) {
    const kit::PixelRows rows = kit::Gfx().Pixels(image);
    return rows.pixels[size_t(y) * (rows.stride_bytes / 4) + size_t(x)];
}

int RedAt(int image) {
    return int((PixelOf(image, 60, 2) >> 16) & 0xFF);
}

class MovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        path_ = (dir_.path() / "clip.avi").string();
        ASSERT_TRUE(test_support::WriteTestMovie(path_, 10));
    }
    void TearDown() override { kit::Movies().CloseAll(); }
    test_support::TempDir dir_;
    std::string path_;
};

TEST_F(MovieTest, PlaysFrameByFrameOnTheGameClock) {
    kit::MoviePlayer& movies = kit::Movies();
    const int image = movies.Open(path_);
    ASSERT_GE(image, 0);
    int w = 0, h = 0;
    kit::Gfx().GetImageSize(image, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(movies.Length(image), 1000);
    EXPECT_NEAR(RedAt(image), 220, 6) << "the first frame shows at once";
    EXPECT_FALSE(movies.Playing(image));
    movies.Play(image);
    movies.Advance(50);
    EXPECT_NEAR(RedAt(image), 220, 6) << "the second frame is due at 100 ms";
    movies.Advance(50);
    EXPECT_NEAR(RedAt(image), 205, 6);
    movies.Pause(image);
    movies.Advance(500);
    EXPECT_EQ(movies.Position(image), 100);
    movies.Play(image);
    movies.Advance(300);
    EXPECT_NEAR(RedAt(image), 160, 6);
    movies.Seek(image, 100);
    movies.Advance(0);
    EXPECT_NEAR(RedAt(image), 205, 6);
    movies.Advance(5000);
    EXPECT_FALSE(movies.Playing(image)) << "a movie stops at its end";
    EXPECT_EQ(movies.Position(image), 1000);
    EXPECT_NEAR(RedAt(image), 85, 6) << "and keeps showing its last frame";
    // Deleting the image closes the movie.
    kit::Gfx().DeleteImage(image);
    movies.Advance(10);
    EXPECT_FALSE(movies.IsMovie(image));
}

TEST_F(MovieTest, ADamagedOrMissingFileIsRefused) {
    kit::MoviePlayer& movies = kit::Movies();
    EXPECT_EQ(movies.Open((dir_.path() / "none.avi").string()), -1);
    dir_.Write("broken.avi", std::string(4000, 'x'));
    EXPECT_EQ(movies.Open((dir_.path() / "broken.avi").string()), -1);
    EXPECT_EQ(kit::Gfx().ImageCount(), 0);
}

}  // namespace
