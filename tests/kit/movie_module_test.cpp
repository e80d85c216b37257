// The movie decoder module: loaded from a file or by its name, refused when the file is missing
// or is no movie module, found by a program of the build tree; without it a movie does not open
// and nothing else changes.

#include "kit/movie/movie_module.h"

#include <gtest/gtest.h>

#include <string>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/movie/movie.h"
#include "support/movie_writer.h"
#include "support/temp_dir.h"

namespace {

TEST(MovieModule, LoadsOnlyAMovieModuleOfThisVersion) {
    test_support::TempDir dir;
    dir.Write("pelta-movie.so", "not a shared object");
    const std::string built = PELTA_MOVIE_MODULE_FILE;
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        const char* error_has;  // a part of the reason given when it does not load
    };
    const Case cases[] = {
        {"the module the build made, by its path", built, true, ""},
        {"the module by its name, through this program's run path", kit::kMovieModuleFileName, true,
         ""},
        {"a missing file", (dir.path() / "missing.so").string(), false, "missing.so"},
        {"a file that is no shared object", (dir.path() / "pelta-movie.so").string(), false,
         "pelta-movie.so"},
        {"a shared object without the entry", "libz.so.1", false, "is no movie module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kit::MovieModule module = kit::LoadMovieModule(c.file);
        if (!c.loads) {
            EXPECT_EQ(module.functions, nullptr);
            EXPECT_NE(module.error.find(c.error_has), std::string::npos) << module.error;
            continue;
        }
        ASSERT_NE(module.functions, nullptr) << module.error;
        EXPECT_EQ(module.functions->version, PELTA_MOVIE_MODULE_VERSION);
        EXPECT_TRUE(module.error.empty());
    }
    EXPECT_NE(kit::TheMovieModule(), nullptr) << "a test program finds the module of its build";
}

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
