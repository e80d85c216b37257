/*
 * Checks the kit's host file calls for folders, copies, moves, deletes and whole writes against a
 * temporary folder, often naming paths in a case, and with separators, unlike those on disk. A
 * fixture lays down two save files and a three-level tree before each test, and R joins a relative
 * path to the folder's root. The last test changes the program folder through the kit and sets it
 * back before it ends.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "kit/files/host_files.h"
#include "support/temp_dir.h"

namespace {

// gtest builds a new fixture, and so a new dir_, for each test, and SetUp writes the same three
// files into it.
class HostFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = dir_.path().string();
        dir_.Write("Game/Save/Slot1.sav", "one");
        dir_.Write("Game/Save/Slot2.sav", "two");
        dir_.Write("Game/Tree/A/B/leaf.txt", "leaf");
    }
    // Plain concatenation with a slash: R("game\\x\\y") gives the root, "/", then the backslashes
    // as written, left for the kit to read as separators.
    std::string R(const std::string& relative) { return root_ + "/" + relative; }

    test_support::TempDir dir_;
    std::string root_;
};

TEST_F(HostFilesTest, MakeFolders) {
    EXPECT_TRUE(kit::MakeFolder(R("game/save")));  // existing: no error
    // MakeFolder makes one level only, so it fails while X is missing; MakeFolders on the next
    // line makes every missing level.
    EXPECT_FALSE(kit::MakeFolder(R("Game/X/Y")));  // parent missing
    EXPECT_TRUE(kit::MakeFolders(R("game\\x\\y\\z")));
    EXPECT_TRUE(kit::IsFolder(R("Game/x/y/z")));
    // Game/x/y was made in lower case above; asking for X/Y in capitals still succeeds.
    EXPECT_TRUE(kit::MakeFolders(R("GAME/X/Y")));             // exists under another case
    EXPECT_FALSE(kit::MakeFolder(R("Game/Save/Slot1.sav")));  // a file is in the way
    EXPECT_FALSE(kit::MakeFolders(R("Game/Save/Slot1.sav/sub")));
}

TEST_F(HostFilesTest, CopyReplacesOnlyWhenAsked) {
    EXPECT_TRUE(kit::CopyFile(R("game/save/slot1.sav"), R("Game/Save/Copy.sav")));
    EXPECT_EQ(dir_.Read("Game/Save/Copy.sav"), "one");
    EXPECT_TRUE(kit::CopyFile(R("game/save/slot2.sav"), R("game/save/copy.sav")));
    EXPECT_EQ(dir_.Read("Game/Save/Copy.sav"), "two");  // replaced under its real name
    // With the third argument false an existing target is kept and the copy fails; left out, as
    // above, the target is replaced.
    EXPECT_FALSE(kit::CopyFile(R("Game/Save/Slot1.sav"), R("Game/Save/Copy.sav"), false));
    EXPECT_EQ(dir_.Read("Game/Save/Copy.sav"), "two");
    EXPECT_FALSE(kit::CopyFile(R("Game/Save/None.sav"), R("Game/Save/N2.sav")));
    EXPECT_FALSE(kit::CopyFile(R("Game/Save"), R("Game/Save2")));  // folders are not copied
    // A copy onto itself changes nothing and loses nothing.
    EXPECT_TRUE(kit::CopyFile(R("Game/Save/Slot1.sav"), R("game/save/SLOT1.SAV")));
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav"), "one");
}

TEST_F(HostFilesTest, CopyNeverReplacesAFolderAndLeavesNoStrayFile) {
    ASSERT_TRUE(kit::MakeFolder(R("Game/Empty")));
    // A folder as target fails whether it is empty or not, and the next lines check that it is
    // still there with its contents.
    EXPECT_FALSE(kit::CopyFile(R("Game/Save/Slot1.sav"), R("game/empty")));
    EXPECT_TRUE(kit::IsFolder(R("Game/Empty")));
    EXPECT_FALSE(kit::CopyFile(R("Game/Save/Slot1.sav"), R("Game/Tree")));
    EXPECT_EQ(dir_.Read("Game/Tree/A/B/leaf.txt"), "leaf");
    // The copy takes the source's permissions, not those of the file it was written to first.
    std::filesystem::permissions(R("Game/Save/Slot2.sav"), std::filesystem::perms(0640));
    // Slot2 now has mode 0640, so Slot1 takes 0640 from it on being replaced.
    EXPECT_TRUE(kit::CopyFile(R("Game/Save/Slot2.sav"), R("Game/Save/Slot1.sav")));
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav"), "two");
    EXPECT_EQ(std::filesystem::status(R("Game/Save/Slot1.sav")).permissions(),
              std::filesystem::perms(0640));
    EXPECT_FALSE(kit::CopyFile(R("Game/Save/Slot2.sav"), R("Game/Save/Slot1.sav"), false));
    // After one copy that replaced Slot1 and one that was refused, the save folder holds only
    // Slot1.sav and Slot2.sav, so neither copy left a file behind.
    int entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(R("Game/Save"))) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 2);
}

TEST_F(HostFilesTest, MoveAndRename) {
    EXPECT_TRUE(kit::MovePath(R("game/save/slot1.sav"), R("Game/Save/Slot1.sav.broken")));
    EXPECT_FALSE(kit::PathExists(R("Game/Save/Slot1.sav")));
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav.broken"), "one");
    // The target exists: nothing is overwritten.
    EXPECT_FALSE(kit::MovePath(R("Game/Save/Slot2.sav"), R("game/save/slot1.sav.BROKEN")));
    // The refused move leaves both files as they were.
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav.broken"), "one");
    EXPECT_EQ(dir_.Read("Game/Save/Slot2.sav"), "two");
    // A rename that only changes the case.
    EXPECT_TRUE(kit::MovePath(R("Game/Save/Slot2.sav"), R("Game/Save/SLOT2.SAV")));
    EXPECT_EQ(dir_.Read("Game/Save/SLOT2.SAV"), "two");
    // Folders move too.
    EXPECT_TRUE(kit::MovePath(R("game/tree"), R("Game/Moved")));
    EXPECT_EQ(dir_.Read("Game/Moved/A/B/leaf.txt"), "leaf");
    EXPECT_FALSE(kit::MovePath(R("Game/NoSuch"), R("Game/Other")));
}

TEST_F(HostFilesTest, DeleteFilesAndFolders) {
    EXPECT_FALSE(kit::DeleteFile(R("Game/Save")));  // a folder is no file
    EXPECT_TRUE(kit::DeleteFile(R("game/save/SLOT1.sav")));
    EXPECT_FALSE(kit::DeleteFile(R("game/save/SLOT1.sav")));
    // RemoveEmptyFolder refuses a folder with anything in it and, as the next line shows, deletes
    // nothing inside.
    EXPECT_FALSE(kit::RemoveEmptyFolder(R("Game/Tree/A")));  // not empty
    EXPECT_TRUE(kit::PathExists(R("Game/Tree/A/B/leaf.txt")));
    // DeleteFolderTree removes a whole tree by a path of any case, and fails on a path that is
    // gone or that names a file.
    EXPECT_TRUE(kit::DeleteFolderTree(R("game/TREE")));
    EXPECT_FALSE(kit::PathExists(R("Game/Tree")));
    EXPECT_FALSE(kit::DeleteFolderTree(R("Game/Tree")));
    EXPECT_FALSE(kit::DeleteFolderTree(R("Game/Save/Slot2.sav")));  // a file is no folder
    EXPECT_TRUE(kit::PathExists(R("Game/Save/Slot2.sav")));
    ASSERT_TRUE(kit::MakeFolder(R("Game/Empty")));
    EXPECT_TRUE(kit::RemoveEmptyFolder(R("game/empty")));
}

TEST_F(HostFilesTest, WritesGoToTheRealName) {
    EXPECT_TRUE(kit::WriteWholeFile(R("game/save/slot1.sav"), "new"));
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav"), "new");
    EXPECT_TRUE(kit::AppendToFile(R("GAME/SAVE/SLOT1.SAV"), "+more"));
    EXPECT_EQ(dir_.Read("Game/Save/Slot1.sav"), "new+more");
    EXPECT_FALSE(kit::WriteWholeFile(R("Game/NoFolder/x.txt"), "x"));
}

TEST(ProgramFolderTest, IsTheCurrentFolderWithTrailingSlash) {
    test_support::TempDir dir;
    std::string before = kit::CurrentFolder();
    std::string program = kit::ProgramFolder();
    EXPECT_EQ(program.back(), '/');
    kit::SetProgramFolder(dir.path().string());
    // SetProgramFolder adds the trailing slash when it is missing; given program, which already
    // ends in one, it keeps it, so no slash is doubled.
    EXPECT_EQ(kit::ProgramFolder(), dir.path().string() + "/");
    kit::SetProgramFolder(program);
    EXPECT_EQ(kit::ProgramFolder(), program);
    EXPECT_FALSE(kit::SetCurrentFolder(dir.path().string() + "/missing"));
    EXPECT_EQ(kit::CurrentFolder(), before);
}

}  // namespace
