/*
 * Tests the file helpers: the program's folder, making the folders of a relative path under a
 * base, moving a folder tree, and writing text files. The fixture saves the process's current
 * folder and restores it afterwards, because the folder-making test expects the current folder to
 * be the base once it finishes. Paths are built by appending to Base(), which ends in a slash. A
 * failed write is checked through a headless backend that records its message boxes.
 */
#include "core/files/file_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "kit/backend/backend.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/host_files.h"
#include "messages/message_language.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

class FileUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override { saved_folder_ = kit::CurrentFolder(); }
    void TearDown() override { kit::SetCurrentFolder(saved_folder_); }

    std::string Base() const { return dir_.path().string() + "/"; }
    bool Exists(const std::string& relative) const { return fs::exists(dir_.path() / relative); }

    test_support::TempDir dir_;
    std::string saved_folder_;
};

TEST_F(FileUtilsTest, ProgramDirectoryEndsInASlash) {
    std::string folder = GetProgramDirectory();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // The wide form is the same folder with each byte widened to one char16_t, so this comparison
    // only holds for a folder path in single-byte characters.
    EXPECT_EQ(GetProgramDirectoryW(), std::u16string(folder.begin(), folder.end()));
}

TEST_F(FileUtilsTest, MakeDirectoriesCreatesTheFoldersOfARelativePath) {
    struct Case {
        const char* relative;
        const char* file_name;
        const char* created;  // a folder that must exist afterwards ("" for none)
    };
    // Backslashes count as separators, a trailing slash leaves an empty file name, and any ".." is
    // dropped. For example, "../../Out/f" makes Out under the base and returns "f".
    const Case cases[] = {
        {"Save/SaveData01.sav", "SaveData01.sav", "Save"},
        {"a\\b\\c.txt", "c.txt", "a/b"},
        {"x/y/", "", "x/y"},
        {"plain.txt", "plain.txt", ""},
        {"z", "z", ""},
        {"../up.txt", "up.txt", ""},
        {"../../Out/f", "f", "Out"},
        {"q/../r/f", "f", "q/r"},  // ".." is taken out, not followed
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MakeDirectories(c.relative, Base()), c.file_name) << c.relative;
        // An empty created string means the case makes no folder, so there is nothing to check.
        if (*c.created) {
            EXPECT_TRUE(fs::is_directory(dir_.path() / c.created)) << c.relative;
        }
    }
    // Nothing was made next to the base.
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "Out"));
    EXPECT_FALSE(fs::exists(dir_.path().parent_path() / "up.txt"));
    // After MakeDirectories the current folder is the base, compared in canonical form with a
    // slash added to both sides.
    EXPECT_EQ(kit::CurrentFolder() + "/", fs::canonical(dir_.path()).string() + "/");
}

// A leading slash is taken as relative to the base, not the root, even when the base has no
// closing slash.
TEST_F(FileUtilsTest, MakeDirectoriesKeepsALeadingSlashBelowTheBase) {
    std::string base = dir_.path().string();  // no closing "/"
    EXPECT_EQ(MakeDirectories("/inner/f.txt", base), "f.txt");
    EXPECT_TRUE(fs::is_directory(dir_.path() / "inner"));
}

TEST_F(FileUtilsTest, MoveDirectoryTreeMovesEverythingButDotNames) {
    dir_.Write("src/a.txt", "A");
    dir_.Write("src/sub/b.txt", "B");
    dir_.Write("src/.hidden", "H");
    dir_.Write("src/.git/c", "C");
    dir_.Write("dst/a.txt", "old");
    // A return of 1 means success. The existing dst/a.txt is overwritten, moved folders vanish
    // from the source, and names starting with a dot stay in the source.
    EXPECT_EQ(MoveDirectoryTree(Base() + "src", Base() + "dst"), 1);
    EXPECT_EQ(dir_.Read("dst/a.txt"), "A");
    EXPECT_EQ(dir_.Read("dst/sub/b.txt"), "B");
    EXPECT_FALSE(Exists("src/a.txt"));
    EXPECT_FALSE(Exists("src/sub"));
    EXPECT_TRUE(Exists("src/.hidden"));
    EXPECT_TRUE(Exists("src/.git/c"));
    EXPECT_FALSE(Exists("dst/.hidden"));
}

// A link in the source tree is not followed: what it points to stays where it is.
TEST_F(FileUtilsTest, MoveDirectoryTreeLeavesLinksAndWhatTheyPointTo) {
    dir_.Write("outside/keep.txt", "K");
    dir_.Write("src/a.txt", "A");
    fs::create_directory_symlink(dir_.path() / "outside", dir_.path() / "src" / "linked");
    fs::create_symlink(dir_.path() / "outside" / "keep.txt", dir_.path() / "src" / "file");
    // Links in the source are neither moved nor followed, so neither link appears in dst and the
    // file outside keeps its content.
    EXPECT_EQ(MoveDirectoryTree(Base() + "src", Base() + "dst"), 1);
    EXPECT_EQ(dir_.Read("dst/a.txt"), "A");
    EXPECT_EQ(dir_.Read("outside/keep.txt"), "K");
    EXPECT_FALSE(Exists("dst/linked"));
    EXPECT_FALSE(Exists("dst/file"));
}

TEST_F(FileUtilsTest, MoveDirectoryTreeRefusesWithoutChangingAnything) {
    dir_.Write("Data/x.txt", "X");
    struct Case {
        const char* name;
        std::string source;
        std::string destination;
    };
    // Folder names compare without regard to letter case, so "DATA/" is the same folder and
    // "data/inner" lies inside Data. Each refused case returns 0 and leaves Data/x.txt untouched.
    const Case cases[] = {
        {"empty source", "", Base() + "dst"},
        {"empty destination", Base() + "Data", ""},
        {"missing source", Base() + "none", Base() + "dst"},
        {"same folder in another case", Base() + "Data", Base() + "DATA/"},
        {"same folder by another route", Base() + "Data", Base() + "Data/../Data"},
        {"destination inside the source", Base() + "Data", Base() + "data/inner"},
        {"path too long", Base() + "Data", Base() + std::string(300, 'l')},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MoveDirectoryTree(c.source, c.destination), 0) << c.name;
        EXPECT_EQ(dir_.Read("Data/x.txt"), "X") << c.name;
    }
    EXPECT_FALSE(Exists("dst"));
    EXPECT_FALSE(Exists("Data/inner"));
}

TEST_F(FileUtilsTest, WriteTextFileWritesLineEndsAsCrLf) {
    std::string path = Base() + "DebugLog.txt";
    // The string is 9 bytes long and includes an embedded NUL. Only "a\nb\n" before the NUL is
    // written, with each \n turned into \r\n.
    ASSERT_TRUE(WriteTextFile(std::string("a\nb\n\0tail", 9), path));
    EXPECT_EQ(dir_.Read("DebugLog.txt"), "a\r\nb\r\n");
}

TEST_F(FileUtilsTest, WriteTextFileFailureShowsTheWriteError) {
    auto backend = std::make_unique<kit::HeadlessBackend>();
    // The raw pointer is taken before the backend is moved into SetBackend, so the recorded
    // message boxes can still be read afterwards.
    kit::HeadlessBackend* headless = backend.get();
    kit::SetBackend(std::move(backend));
    int saved_language = MessageLanguage();
    // Language 0 gives the Japanese caption and text, with the path placed first.
    SetMessageLanguage(0);
    std::string path = Base() + "missing/folder/log.txt";
    EXPECT_FALSE(WriteTextFile("x", path));
    ASSERT_EQ(headless->MessageBoxes().size(), 1u);
    EXPECT_EQ(headless->MessageBoxes()[0].caption, "書き込みエラー");
    EXPECT_EQ(headless->MessageBoxes()[0].text,
              path + "に書き込めませんでした。\r\nアクセス権限などをご確認下さい。");
    SetMessageLanguage(saved_language);
}

}  // namespace
