// The start-up merge: what downloads left in the data folder's "_NetDownloadData" folder moves
// into the data folder; a symbolic link in it is neither followed nor moved.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/game_state.h"
#include "net/services/download_services.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class MergeDownloadedDataTest : public ::testing::Test {
  protected:
    // ResetAll runs both before and after each test, so the data folder path set here never
    // reaches other tests. The path ends in "/", as the merge expects.
    void SetUp() override {
        Game().ResetAll();
        Game().globals.DataFolderPath = (dir.path() / "Data").string() + "/";
    }
    void TearDown() override { Game().ResetAll(); }
    test_support::TempDir dir;
};

TEST_F(MergeDownloadedDataTest, MovesFilesAndFoldersIntoTheDataFolder) {
    dir.Write("Data/old.txt", "old");
    dir.Write("Data/Map/kept.txt", "kept");
    dir.Write("Data/_NetDownloadData/old.txt", "new");
    dir.Write("Data/_NetDownloadData/Map/added.txt", "added");
    dir.Write("Data/_NetDownloadData/Sub/deep.txt", "deep");
    MergeDownloadedData();
    EXPECT_EQ(dir.Read("Data/old.txt"), "new");
    EXPECT_EQ(dir.Read("Data/Map/kept.txt"), "kept");
    EXPECT_EQ(dir.Read("Data/Map/added.txt"), "added");
    EXPECT_EQ(dir.Read("Data/Sub/deep.txt"), "deep");
    // Once everything has moved, the emptied "_NetDownloadData" folder is removed.
    EXPECT_FALSE(fs::exists(dir.path() / "Data" / "_NetDownloadData"));
}

TEST_F(MergeDownloadedDataTest, LeavesALinksTargetAlone) {
    dir.Write("Outside/secret.txt", "secret");
    dir.Write("Data/_NetDownloadData/a.txt", "a");
    fs::create_directory_symlink(dir.path() / "Outside",
                                 dir.path() / "Data" / "_NetDownloadData" / "link");
    MergeDownloadedData();
    // The plain file beside the link still moves.
    EXPECT_EQ(dir.Read("Data/a.txt"), "a");
    EXPECT_EQ(dir.Read("Outside/secret.txt"), "secret");
    EXPECT_FALSE(fs::exists(dir.path() / "Data" / "link"));
    EXPECT_FALSE(fs::exists(dir.path() / "Data" / "secret.txt"));
    // What was not moved keeps the folder for the next start.
    EXPECT_TRUE(fs::is_symlink(dir.path() / "Data" / "_NetDownloadData" / "link"));
}

TEST_F(MergeDownloadedDataTest, NothingToMergeChangesNothing) {
    dir.Write("Data/a.txt", "a");
    MergeDownloadedData();
    EXPECT_EQ(dir.Read("Data/a.txt"), "a");
    // Without a "_NetDownloadData" folder, the merge leaves the data folder as it was and makes no
    // folder.
    EXPECT_FALSE(fs::exists(dir.path() / "Data" / "_NetDownloadData"));
}

}  // namespace
