// Without the movie decoder module a movie does not open and nothing else changes (its loading
// is tested with the other modules', module_loading_test.cpp).

#include "kit/movie/movie_module.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/movie/movie.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"

namespace {

class MovieWithoutModule : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        path_ = (dir_.path() / "clip.avi").string();
        ASSERT_TRUE(test_support::WriteTestMovie(path_, 10));
    }
    test_support::TempDir dir_;
    std::string path_;
};

// A movie a game shows while the module cannot be loaded fails to open as a damaged file does:
// no image is made, and the same file opens where the module is there.
TEST_F(MovieWithoutModule, OpensNothingAndMakesNoImage) {
    kit::MoviePlayer without([]() -> const PeltaMovieModuleFunctions* { return nullptr; });
    const int images = kit::Gfx().ImageCount();
    EXPECT_EQ(without.Open(path_), -1);
    EXPECT_EQ(kit::Gfx().ImageCount(), images) << "no image was made for the movie";

    kit::MoviePlayer with;
    const int image = with.Open(path_);
    EXPECT_GE(image, 0);
    EXPECT_TRUE(with.IsMovie(image));
    with.CloseAll();
}

}  // namespace
