#include "core/files/safe_path.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

TEST(SafePath, OnlyNamesInsideTheGameFolderPass) {
    struct Case {
        const char* path;
        bool safe;
    };
    const Case cases[] = {
        // Inside the game folder.
        {"Save/x.sav", true},
        {"Data\\x.txt", true},
        {"x", true},
        {"..x", true},
        {"a.b/c", true},
        {".", true},
        {"", true},
        // The parent folder.
        {"..", false},
        {"../x", false},
        {"..\\x", false},
        {"a/../b", false},
        {"a\\..\\b", false},
        {"a/..", false},
        {"a..", false},
        // The root of the disk, a network share, a drive, an environment name.
        {"/etc/x", false},
        {"\\etc\\x", false},
        {"/", false},
        {"//srv/x", false},
        {"\\\\srv\\x", false},
        {"C:x", false},
        {"%TEMP%", false},
        // The current folder spelled out.
        {"./x", false},
        {"a\\.\\b", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSafeRelativePath(c.path), c.safe) << c.path;
    }
}

TEST(SafePath, LinksThatLeadOutOfTheGameFolderAreRefused) {
    // The game folder holds a link to a folder outside it, a link to one of its own folders, a
    // link that leads nowhere and a link to itself; the outside folder holds a file.
    test_support::TempDir game;
    test_support::TempDir outside;
    outside.Write("secret.txt", "x");
    game.Write("Data/a.txt", "a");
    namespace fs = std::filesystem;
    fs::create_directory_symlink(outside.path(), game.path() / "out");
    fs::create_directory_symlink(game.path() / "Data", game.path() / "in");
    fs::create_symlink(outside.path() / "missing.txt", game.path() / "dangling");
    fs::create_symlink(game.path() / "loop", game.path() / "loop");
    // `kept`: the answer when a link in the last part of the name is not followed.
    struct Case {
        const char* path;
        bool inside;
        bool kept;
    };
    const Case cases[] = {
        {"", true, true},
        {".", true, true},
        {"Data/a.txt", true, true},
        {"data\\A.TXT", true, true},
        {"Data/new/deeper/file.txt", true, true},
        {"new/file.txt", true, true},
        {"in/a.txt", true, true},
        {"in/new/file.txt", true, true},
        {"out", false, true},
        {"out/secret.txt", false, false},
        {"OUT/secret.txt", false, false},
        {"out\\new\\file.txt", false, false},
        {"out/new/deeper/file.txt", false, false},
        {"dangling", false, true},
        {"dangling/x", false, false},
        {"loop", false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StaysInsideFolderOnDisk(game.path().string(), c.path), c.inside) << c.path;
        EXPECT_EQ(StaysInsideFolderOnDisk(game.path().string(), c.path, LastName::Keep), c.kept)
            << c.path;
    }
    // The game folder reached through a link of its own is still the game folder.
    test_support::TempDir elsewhere;
    fs::create_directory_symlink(game.path(), elsewhere.path() / "game");
    const std::string linked = (elsewhere.path() / "game").string();
    EXPECT_TRUE(StaysInsideFolderOnDisk(linked, "Data/a.txt"));
    EXPECT_FALSE(StaysInsideFolderOnDisk(linked, "out/secret.txt"));
    EXPECT_FALSE(StaysInsideFolderOnDisk((game.path() / "absent").string(), "x"));
}
