// The HTTP and TIFF modules: loaded from a file or by their names, refused when the file is
// missing or is another module, found by a program of the build tree.

#include <gtest/gtest.h>

#include <string>

#include "kit/gfx/tiff_module.h"
#include "kit/http/http_module.h"
#include "kit/movie/movie_module.h"
#include "support/temp_dir.h"

namespace {

// Each case loads a module by path or by name and checks either a usable function table of this
// build's version or a null table with an error naming the cause.
TEST(HttpModule, LoadsOnlyAnHttpModuleOfThisVersion) {
    test_support::TempDir dir;
    // A file with the module's own name but no shared-object contents, so loading fails and the
    // error must name that file.
    dir.Write("pelta-http.so", "not a shared object");
    const std::string built = PELTA_HTTP_MODULE_FILE;
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        const char* error_has;  // a part of the reason given when it does not load
    };
    const Case cases[] = {
        {"the module the build made, by its path", built, true, ""},
        {"the module by its name, through this program's run path", kit::kHttpModuleFileName, true,
         ""},
        {"a missing file", (dir.path() / "missing.so").string(), false, "missing.so"},
        {"a file that is no shared object", (dir.path() / "pelta-http.so").string(), false,
         "pelta-http.so"},
        {"another module of the runtime", kit::kMovieModuleFileName, false, "is no HTTP module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The result carries either a function table or an error text; the cases check that only
        // one of the two is set.
        const kit::HttpModule module = kit::LoadHttpModule(c.file);
        if (!c.loads) {
            EXPECT_EQ(module.functions, nullptr);
            EXPECT_NE(module.error.find(c.error_has), std::string::npos) << module.error;
            continue;
        }
        // ASSERT rather than EXPECT so a failed load ends the case before the null table is read.
        ASSERT_NE(module.functions, nullptr) << module.error;
        EXPECT_EQ(module.functions->version, PELTA_HTTP_MODULE_VERSION);
        EXPECT_TRUE(module.error.empty());
    }
    // Loads with no path given, relying on the test program's run path, as the second case does.
    EXPECT_NE(kit::TheHttpModule(), nullptr) << "a test program finds the module of its build";
}

// Same checks as the HTTP test, without a missing-file case; the HTTP module here is the module of
// the wrong kind.
TEST(TiffModule, LoadsOnlyATiffModuleOfThisVersion) {
    test_support::TempDir dir;
    dir.Write("pelta-tiff.so", "not a shared object");
    const std::string built = PELTA_TIFF_MODULE_FILE;
    struct Case {
        const char* what;
        std::string file;
        bool loads;
        const char* error_has;  // a part of the reason given when it does not load
    };
    const Case cases[] = {
        {"the module the build made, by its path", built, true, ""},
        {"the module by its name, through this program's run path", kit::kTiffModuleFileName, true,
         ""},
        {"a file that is no shared object", (dir.path() / "pelta-tiff.so").string(), false,
         "pelta-tiff.so"},
        {"another module of the runtime", kit::kHttpModuleFileName, false, "is no TIFF module"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A TIFF loader given the HTTP module's name must refuse it with "is no TIFF module" in
        // its error.
        const kit::TiffModule module = kit::LoadTiffModule(c.file);
        if (!c.loads) {
            EXPECT_EQ(module.functions, nullptr);
            EXPECT_NE(module.error.find(c.error_has), std::string::npos) << module.error;
            continue;
        }
        ASSERT_NE(module.functions, nullptr) << module.error;
        EXPECT_EQ(module.functions->version, PELTA_TIFF_MODULE_VERSION);
    }
    EXPECT_NE(kit::TheTiffModule(), nullptr) << "a test program finds the module of its build";
}

}  // namespace
