#include "core/files/safe_path.h"

#include <gtest/gtest.h>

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
