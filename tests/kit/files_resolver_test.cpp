#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <fstream>

#include "kit/files/host_files.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"
#include "support/temp_dir.h"

namespace {

class ResolverTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path().string();
        dir_.Write("Data/BasicData/Game.dat", "game");
        dir_.Write("Data/Picture/Face01.PNG", "face");
        dir_.Write("Save/SaveData01.sav", "save");
        dir_.Write("Mixed/Sub Folder/File.TXT", "text");
        dir_.Write("Twins/A.txt", "upper");
        dir_.Write("Twins/a.txt", "lower");
    }
    std::string R(const std::string& relative) { return root_ + "/" + relative; }

    test_support::TempDir dir_;
    std::string root_;
};

TEST_F(ResolverTest, FindsRealNamesFolderByFolder) {
    struct Case {
        std::string input;  // below the fixture root
        std::string expected;
    } cases[] = {
        {"Data/BasicData/Game.dat", "Data/BasicData/Game.dat"},    // as written
        {"data/basicdata/game.dat", "Data/BasicData/Game.dat"},    // lower-cased
        {"DATA\\BASICDATA\\GAME.DAT", "Data/BasicData/Game.dat"},  // backslashes, upper case
        {"Data\\Picture/face01.png", "Data/Picture/Face01.PNG"},   // mixed separators
        {"mixed/sub folder/file.txt", "Mixed/Sub Folder/File.TXT"},
        {"Data//./Picture/../Picture/FACE01.png", "Data/Picture/Face01.PNG"},
        {"twins/a.txt", "Twins/a.txt"},  // exact match preferred
        {"twins/A.txt", "Twins/A.txt"},
        {"twins/A.TXT", "Twins/A.txt"},  // first in byte order among case-variants
        // Missing parts are kept as written below the resolved folders.
        {"data/NewFolder/New.txt", "Data/NewFolder/New.txt"},
        {"save/savedata02.sav", "Save/savedata02.sav"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::ResolvePath(R(c.input)), R(c.expected)) << c.input;
    }
}

TEST_F(ResolverTest, WholeLowerCasedAbsolutePathResolves) {
    // Saves are read back under the lower-cased full path, folders above the game included.
    std::string lowered = kit::FoldCase(R("Save/SaveData01.sav"));
    EXPECT_EQ(kit::ResolvePath(lowered), R("Save/SaveData01.sav"));
}

TEST_F(ResolverTest, RelativePathsStartAtCurrentFolder) {
    std::string before = kit::CurrentFolder();
    ASSERT_TRUE(kit::SetCurrentFolder(root_ + "/data"));
    EXPECT_EQ(kit::CurrentFolder(), R("Data"));
    EXPECT_EQ(kit::ResolvePath("basicdata\\game.dat"), R("Data/BasicData/Game.dat"));
    EXPECT_EQ(kit::ResolvePath("..\\save\\savedata01.sav"), R("Save/SaveData01.sav"));
    ASSERT_TRUE(kit::SetCurrentFolder(before));
}

TEST_F(ResolverTest, SeesChangesMadeThroughTheKit) {
    EXPECT_EQ(kit::ResolvePath(R("data/picture/face01.png")), R("Data/Picture/Face01.PNG"));
    ASSERT_TRUE(kit::MovePath(R("data/picture/face01.png"), R("Data/Picture/Face02.png")));
    EXPECT_EQ(kit::ResolvePath(R("data/picture/FACE02.PNG")), R("Data/Picture/Face02.png"));
    EXPECT_FALSE(kit::PathExists(R("data/picture/face01.png")));

    ASSERT_TRUE(kit::MakeFolders(R("data/New/Deep")));
    ASSERT_TRUE(kit::WriteWholeFile(R("DATA/NEW/DEEP/X.bin"), "x"));
    EXPECT_EQ(kit::ResolvePath(R("data/new/deep/x.BIN")), R("Data/New/Deep/X.bin"));
    ASSERT_TRUE(kit::DeleteFolderTree(R("data/new")));
    EXPECT_FALSE(kit::PathExists(R("data/new/deep/x.bin")));
}

TEST_F(ResolverTest, SeesChangesMadeOutsideTheKit) {
    // Fill the cache, then change the folder behind the kit's back.
    EXPECT_EQ(kit::ResolvePath(R("save/savedata01.sav")), R("Save/SaveData01.sav"));
    std::ofstream(R("Save/Other.sav")) << "o";
    EXPECT_EQ(kit::ResolvePath(R("save/other.sav")), R("Save/Other.sav"));

    std::filesystem::remove(R("Save/SaveData01.sav"));
    std::ofstream(R("Save/SAVEDATA01.SAV")) << "again";
    EXPECT_EQ(kit::ResolvePath(R("save/savedata01.sav")), R("Save/SAVEDATA01.SAV"));
}

// A folder whose times lay well back when it was listed answers misses from its listing until
// anything in it changes; a change that sets its modification time back still changes its
// change time.
TEST_F(ResolverTest, AFolderUnchangedSinceItWasListedIsNotListedAgainForAMiss) {
    const std::string save = R("Save");
    const auto set_back = [&] {
        const timespec hour_ago[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, save.c_str(), hour_ago, 0), 0);
    };
    set_back();
    kit::ForgetAllFolderListings();
    EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/missing.sav"));
    const int64_t listed = kit::FolderListingsRead();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/missing.sav"));
        EXPECT_EQ(kit::ResolvePath(R("SAVE/other.sav")), R("Save/other.sav"));
    }
    EXPECT_EQ(kit::FolderListingsRead(), listed);

    std::ofstream(R("Save/Missing.SAV")) << "m";
    set_back();
    EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/Missing.SAV"));
    EXPECT_GT(kit::FolderListingsRead(), listed);
}

TEST_F(ResolverTest, AHoldListsAFolderOnceForTheNamesItMisses) {
    {
        const kit::HeldFolderListings hold;
        EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/missing.sav"));
        // Behind the kit's back: the listing read during the hold is trusted.
        std::ofstream(R("Save/Missing.SAV")) << "m";
        EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/missing.sav"));
        EXPECT_EQ(kit::ResolvePath(R("data/picture/face01.png")), R("Data/Picture/Face01.PNG"));
        { const kit::HeldFolderListings inner; }
        EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/missing.sav"));
        // A change through the kit drops the folder's listing, hold or not.
        ASSERT_TRUE(kit::WriteWholeFile(R("save/other.sav"), "o"));
        EXPECT_EQ(kit::ResolvePath(R("save/missing.sav")), R("Save/Missing.SAV"));
        std::ofstream(R("Save/Late.sav")) << "l";
        EXPECT_EQ(kit::ResolvePath(R("save/late.sav")), R("Save/late.sav"));
    }
    // Once the hold ends, a miss lists the folder again.
    EXPECT_EQ(kit::ResolvePath(R("save/late.sav")), R("Save/Late.sav"));
}

TEST(PathTest, AbsolutePathNeverClimbsAboveRoot) {
    EXPECT_EQ(kit::AbsolutePath("/../../a\\b/"), "/a/b");
    EXPECT_EQ(kit::AbsolutePath("/"), "/");
    // Paths near the plain absolute form: only the plain ones are kept as they are.
    const struct {
        const char* path;
        const char* absolute;
    } cases[] = {
        {"/a/b.png", "/a/b.png"},
        {"/a", "/a"},
        {"/.a/..b/b..", "/.a/..b/b.."},
        {"/a/", "/a"},
        {"//a", "/a"},
        {"/a//b", "/a/b"},
        {"/a/./b", "/a/b"},
        {"/a/.", "/a"},
        {"/a/b/..", "/a"},
        {"/a/../b", "/b"},
        {"/..", "/"},
        {"/a\\b", "/a/b"},
        {"\\a", "/a"},
        {"///", "/"},
    };
    for (const auto& c : cases) EXPECT_EQ(kit::AbsolutePath(c.path), c.absolute) << c.path;
    EXPECT_EQ(kit::ParentPath("/a"), "/");
    EXPECT_EQ(kit::LastPathPart("a\\b\\c.txt"), "c.txt");
}

TEST(PathTest, WildcardMatching) {
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*", "anything", true},
        {"*", "", true},
        {"*.png", "Face01.PNG", true},
        {"*.PNG", "face01.png", true},
        {"*.png", "face01.png.bak", false},
        {"face??.png", "face01.png", true},
        {"face??.png", "face1.png", false},
        {"?.txt", "\xE3\x81\x82.txt", true},  // "?" is one character, not one byte
        {"??.txt", "\xE3\x81\x82.txt", false},
        {"*.*", "noext", true},
        {"*a*b*c", "xxaybzzc", true},
        {"*a*b*c", "xxaybzz", false},
        {"a*", "b", false},
        {"", "", true},
        {"", "a", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kit::MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
    }
}

}  // namespace
