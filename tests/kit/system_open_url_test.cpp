// Handing web addresses and files to the desktop's opener: only http and https addresses and
// files that exist, as one argument, never through a shell. A stand-in opener on PATH records
// what it was given.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kit/system/open_url.h"
#include "support/no_new_threads.h"
#include "support/standard_error.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class OpenUrl : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* path = std::getenv("PATH");
        saved_path_ = path != nullptr ? path : "";
        const fs::path opener = dir.path() / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" +
                                     (dir.path() / "args.tmp").string() + "\"\nmv \"" +
                                     (dir.path() / "args.tmp").string() + "\" \"" +
                                     (dir.path() / "args").string() + "\"\n";
        fs::permissions(opener, fs::perms::owner_all);
        setenv("PATH", (dir.path().string() + ":" + saved_path_).c_str(), 1);
    }
    void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

    // What the opener received ("count|arg|"), waiting for the process to write it.
    std::string Received() {
        for (int i = 0; i < 1000 && !fs::exists(dir.path() / "args"); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return dir.Read("args");
    }

    test_support::TempDir dir;
    std::string saved_path_;
};

TEST_F(OpenUrl, TheAddressIsOneArgumentEvenWithShellCharacters) {
    const std::string url = "https://example.com/a b;touch $HOME/x`id`'\"";
    ASSERT_TRUE(kit::OpenUrlWithDesktop(url));
    EXPECT_EQ(Received(), "1|" + url + "|");
}

// No thread to reap the opener: the address is handed over all the same, and the error output
// says that the opener stays unreaped.
TEST_F(OpenUrl, WithoutAThreadTheOpenerIsLeftUnreapedAndSaysSo) {
    const std::string url = "https://example.com/no-thread";
    bool handed = false;
    const std::string said = test_support::StandardErrorDuring([&] {
        test_support::NoNewThreads refused;
        handed = kit::OpenUrlWithDesktop(url);
    });
    EXPECT_TRUE(handed);
    EXPECT_EQ(Received(), "1|" + url + "|");
    EXPECT_EQ(said,
              "pelta: no thread could be made; the desktop's opener stays unreaped until the "
              "player ends\n");
}

TEST_F(OpenUrl, OtherSchemesAreNotHandedOver) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-h", "ftp://x/y", ""}) {
        EXPECT_FALSE(kit::OpenUrlWithDesktop(url)) << url;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
}

TEST_F(OpenUrl, AFileIsHandedOverAsOneAbsolutePath) {
    // A name that a shell would split or run, and one that looks like an option.
    for (const char* name : {"Debug Log;$(id).txt", "-h"}) {
        fs::remove(dir.path() / "args");
        const fs::path file = dir.path() / name;
        std::ofstream(file) << "log";
        const std::string previous = fs::current_path().string();
        fs::current_path(dir.path());
        const bool opened = kit::OpenFileWithDesktop(name);
        fs::current_path(previous);
        ASSERT_TRUE(opened) << name;
        EXPECT_EQ(Received(), "1|" + file.string() + "|") << name;
    }
}

TEST_F(OpenUrl, AMissingFileOrAFolderIsNotHandedOver) {
    for (const std::string& path :
         {(dir.path() / "missing.txt").string(), dir.path().string(), std::string()}) {
        EXPECT_FALSE(kit::OpenFileWithDesktop(path)) << path;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(fs::exists(dir.path() / "args"));
}

}  // namespace
