// The archive steps of the start-up: which data the probe finds, the messages that stop the
// start, the key chosen for each format, and the preload within the memory budget.

#include "core/archive/archive_startup.h"

#include <gtest/gtest.h>

#include "archive_key_writer.h"
#include "archive_writer.h"
#include "core/archive/archive_reader.h"
#include "game_description.h"
#include "kit/files/file_layer.h"
#include "kit/files/path_resolver.h"
#include "messages/message_language.h"
#include "support/temp_dir.h"

namespace {

// Copies the bytes into a string, one char per byte, for writing with TempDir.
std::string AsText(const std::vector<uint8_t>& bytes) {
    return {bytes.begin(), bytes.end()};
}

// Builds an archive marked with the given format. An empty key becomes that format's built-in key,
// except for format 1000, where the key is left as given because that format expects its key from
// a key file.
std::string ArchiveBytes(int format, std::string key = "",
                         std::vector<gamebuild::ArchiveFile> files = {{"a.txt", {'a'}}}) {
    gamebuild::ArchiveOptions options;
    options.format_mark = gamebuild::FormatMarkOf(format);
    options.key_text = key.empty() && format != 1000 ? gamebuild::BuiltinArchiveKey(format) : key;
    return AsText(gamebuild::BuildArchive(files, options));
}

// Header with a one-byte version at offset 2, byte 3 left at zero, and the flags little-endian at
// 44–47.
std::string Header(uint16_t version, uint32_t flags) {
    std::string h(64, '\0');
    h[0] = 'D';
    h[1] = 'X';
    h[2] = static_cast<char>(version);
    for (int i = 0; i < 4; ++i) h[44 + i] = static_cast<char>(flags >> (8 * i));
    return h;
}

class ArchiveStartupTest : public ::testing::Test {
  protected:
    // Language 0 selects the messages that MessagesThatStopTheStart compares. The folder listings
    // are forgotten so that nothing read in an earlier test is reused.
    void SetUp() override {
        SetMessageLanguage(0);
        kit::ForgetAllFolderListings();
        folders_.program_folder = dir_.path().string() + "/";
        folders_.data_folder_name = "Data/";
    }
    // Restores language 1 and removes any installed archive reader, so tests that follow do not
    // inherit this test's reader.
    void TearDown() override {
        SetMessageLanguage(1);
        UninstallArchiveReader();
    }
    // Probes with ".zorv" as the archive extension. A key file can select a different one, as
    // KeyFileExtensionNamesTheDataArchive shows.
    ArchiveStartupOutcome Run() { return SetUpArchiveKeyAndProbe(folders_, ".zorv"); }
    // Runs the start with `dir` as the program folder, once it holds `files` (name, bytes).
    ArchiveStartupOutcome RunIn(const test_support::TempDir& dir,
                                const std::vector<std::pair<std::string, std::string>>& files) {
        // Listings are forgotten here as well, because each case runs in a new folder.
        kit::ForgetAllFolderListings();
        folders_.program_folder = dir.path().string() + "/";
        for (const auto& [name, bytes] : files) dir.Write(name, bytes);
        return Run();
    }
    // Builds an absolute path under the current program folder. Expected paths depend on this,
    // since the folders are temporary.
    std::string P(const std::string& relative) const { return folders_.program_folder + relative; }

    test_support::TempDir dir_;
    ArchiveStartupFolders folders_;
};

}  // namespace

TEST_F(ArchiveStartupTest, MessagesThatStopTheStart) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        std::string message;  // "<P>" stands for the program folder
    };
    const std::vector<Case> cases = {
        {"no data at all",
         {},
         "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n <P>Data/"},
        {"a data archive of a version too new",
         {{"Data.zorv", Header(8, 77u << 16)}},
         "以下のゲームデータの読み込みに失敗しました。起動を中止します。\r\n\r\n <P>Data.zorv"},
        {"a data archive of another version",
         {{"Data.zorv", Header(6, 0)}},
         "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませ"
         "んでした。起動を中止します。\r\n\r\n <P>Data.zorv"},
        {"a data file that is no archive",
         {{"Data.zorv", "just text"}},
         "以下のゲームデータが古すぎるバージョンで読み込めないか、\r\nゲームデータと認識できませ"
         "んでした。起動を中止します。\r\n\r\n <P>Data.zorv"},
        {"archives of two formats in the data folder",
         {{"Data/A.zorv", ArchiveBytes(10)},
          {"Data/B.zorv", ArchiveBytes(11)},
          {"Data/C.zorv", ArchiveBytes(10)}},
         "以下の2つの暗号化データの種類が異なります。\r\n暗号化のバージョンが統一されていなければ"
         "データを読み込むことはできません。\r\n起動を中断します。\r\n\r\n <P>Data/A.zorv\r\n\r\n "
         "<P>Data/B.zorv"},
        {"an archive of a format too old in the data folder",
         {{"Data/A.zorv", ArchiveBytes(12)}, {"Data/Old.zorv", Header(5, 0)}},
         "以下の暗号化データは、古すぎるフォーマットのため\r\n読み込むことができませんでした。\r\n"
         "起動を中断します。\r\n\r\n <P>Data/Old.zorv"},
        {"an archive of an unknown version in the data folder",
         {{"Data/New.zorv", Header(8, 2000u << 16)}},
         "以下の暗号化データは、現在の pelta では\r\n動作させられない未知のバージョンのため読み込め"
         "ません。\r\n起動を中断します。\r\n\r\n <P>Data/New.zorv"},
    };
    // Each case runs in a new temporary folder, so files from one case never affect another.
    for (const Case& c : cases) {
        test_support::TempDir dir;
        const ArchiveStartupOutcome outcome = RunIn(dir, c.files);
        EXPECT_FALSE(outcome.ok) << c.what;
        std::string expected = c.message;
        // Replaces every "<P>", searching from the start again after each replacement, until none
        // is left.
        for (size_t at; (at = expected.find("<P>")) != std::string::npos;) {
            expected.replace(at, 3, folders_.program_folder);
        }
        EXPECT_EQ(outcome.message, expected) << c.what;
    }
}

TEST_F(ArchiveStartupTest, FormatAndKeyOfTheData) {
    const std::string key_file = AsText(gamebuild::BuildArchiveKeyFile({"key from the file", 0}));
    const std::string folder_key_file =
        AsText(gamebuild::BuildArchiveKeyFile({"key of the data folder", 0}));
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, std::string>> files;
        int format;
        std::string key;
    };
    // Format 0 means loose data in a folder, with the key taken from the key file next to the
    // program. Formats 10, 11 and 12 use their built-in keys unless a key file in the data folder
    // gives one. Format 1000 takes its key from the key file.
    const std::vector<Case> cases = {
        {"plain data folder",
         {{"Data/BasicData/Game.dat", "x"}, {"Game.zorv", key_file}},
         0,
         "key from the file"},
        {"data archive of format 10",
         {{"Data.zorv", ArchiveBytes(10)}},
         10,
         gamebuild::BuiltinArchiveKey(10)},
        {"data archive of format 11",
         {{"Data.zorv", ArchiveBytes(11)}},
         11,
         gamebuild::BuiltinArchiveKey(11)},
        {"data archive of format 12",
         {{"Data.zorv", ArchiveBytes(12)}},
         12,
         gamebuild::BuiltinArchiveKey(12)},
        {"data archive keyed by the key file",
         {{"Data.zorv", ArchiveBytes(1000, "key from the file")}, {"Game.zorv", key_file}},
         1000,
         "key from the file"},
        {"format 10 archives in the folder, last entry a plain file",
         {{"Data/A.zorv", ArchiveBytes(10)},
          {"Data/B.zorv", ArchiveBytes(10)},
          {"Data/Z.zorv", "plain"}},
         10,
         gamebuild::BuiltinArchiveKey(10)},
        {"format 10 archives with a data folder key file",
         {{"Data/A.zorv", ArchiveBytes(10)}, {"Data/List.pak", folder_key_file}},
         10,
         "key of the data folder"},
        {"format 11 archives in the folder",
         {{"Data/A.zorv", ArchiveBytes(11)}},
         11,
         gamebuild::BuiltinArchiveKey(11)},
    };
    for (const Case& c : cases) {
        test_support::TempDir dir;
        const ArchiveStartupOutcome outcome = RunIn(dir, c.files);
        EXPECT_TRUE(outcome.ok) << c.what << ": " << outcome.message;
        EXPECT_EQ(outcome.format, c.format) << c.what;
        EXPECT_EQ(outcome.key, c.key) << c.what;
        // None of these cases has a key file that changes the extension, so it stays ".zorv".
        EXPECT_EQ(outcome.archive_extension, ".zorv") << c.what;
    }
    // The built-in keys have fixed lengths: 30, 40 and 45 characters for formats 10, 11 and 12.
    // The key for 12 holds no NUL byte.
    const std::string generated = BuiltinArchiveKey(12);
    EXPECT_EQ(generated.size(), 45u);
    EXPECT_EQ(generated.find('\0'), std::string::npos);
    EXPECT_EQ(BuiltinArchiveKey(10).size(), 30u);
    EXPECT_EQ(BuiltinArchiveKey(11).size(), 40u);
}

TEST_F(ArchiveStartupTest, KeyFileExtensionNamesTheDataArchive) {
    // Extension index 2 in the key file selects ".pak", so the data archive is looked for as
    // Data.pak rather than Data.zorv.
    dir_.Write("Game.zorv", AsText(gamebuild::BuildArchiveKeyFile({"pak key", 2})));
    dir_.Write("Data.pak", ArchiveBytes(1000, "pak key", {{"BasicData/Game.dat", {'o', 'k'}}}));
    const ArchiveStartupOutcome outcome = Run();
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.format, 1000);
    EXPECT_EQ(outcome.archive_extension, ".pak");
    // Configured like the start-up does it, the reader opens the game's files.
    auto reader = InstallArchiveReader();
    // The reader is given the extension and key that the probe chose. A file under Data/ is then
    // read from inside Data.pak.
    ConfigureArchiveReader(*reader, outcome.archive_extension, outcome.key);
    EXPECT_EQ(kit::ReadWholeFile(P("Data/BasicData/Game.dat")), "ok");
}

TEST_F(ArchiveStartupTest, KeyBufferIsOverwritten) {
    std::string buffer = "secret key";
    int draws = 0;
    // Each draw counts up from 1000. The first draw, 1000, lands in byte 0 as 1000 % 255 = 235. In
    // all, the wipe takes 64 + 4624 = 4688 draws, and the buffer ends up 64 bytes long.
    WipeArchiveKeyBuffer(&buffer, [&] { return 1000 + draws++; });
    EXPECT_EQ(buffer.size(), 64u);
    EXPECT_EQ(static_cast<uint8_t>(buffer[0]), 1000 % 255);
    EXPECT_EQ(draws, 64 + 4624);
}

TEST_F(ArchiveStartupTest, PreloadWithinTheBudget) {
    auto reader = InstallArchiveReader();
    ConfigureArchiveReader(*reader, ".zorv", gamebuild::BuiltinArchiveKey(10));
    dir_.Write("Data/A.zorv", ArchiveBytes(10, "", {{"a.txt", std::vector<uint8_t>(3000, 'a')}}));
    dir_.Write("Data/B.zorv", ArchiveBytes(10, "", {{"b.txt", std::vector<uint8_t>(3000, 'b')}}));
    dir_.Write("Data/Empty.zorv", "");
    // Counts the calls made between preloads. With one archive preloaded, the callback runs once.
    int between = 0;
    // 60 % of 10,000 bytes holds one archive of about 3 KB but not two.
    auto preloaded = PreloadArchivesWithinBudget(*reader, folders_, 10000, [&] { ++between; });
    EXPECT_EQ(preloaded, std::vector<std::string>{P("Data/A.zorv")});
    EXPECT_EQ(between, 1);
    // Releases the first preload, so the next call starts from an empty budget.
    for (const auto& path : preloaded) reader->ReleasePreloadedArchive(path);
    // With a budget of 2^40 bytes both archives fit. The empty file is not in the list, and the
    // callback may be null.
    preloaded = PreloadArchivesWithinBudget(*reader, folders_, int64_t{1} << 40, nullptr);
    EXPECT_EQ(preloaded, (std::vector<std::string>{P("Data/A.zorv"), P("Data/B.zorv")}));
    // The contents of the preloaded B.zorv are served under the folder Data/B.
    EXPECT_EQ(kit::ReadWholeFile(P("Data/B/b.txt")), std::string(3000, 'b'));
    // The whole data folder as one archive wins over the folder's archives.
    dir_.Write("Data.zorv", ArchiveBytes(10));
    preloaded = PreloadArchivesWithinBudget(*reader, folders_, int64_t{1} << 40, nullptr);
    EXPECT_EQ(preloaded, std::vector<std::string>{P("Data.zorv")});
}

// The same description is written loose and packed as a format-1000 archive. The packed copy also
// gets a key file, List.bin, holding the same key.
TEST_F(ArchiveStartupTest, GameDescriptionPacksItsFolders) {
    // The same game written loose and packed: every file reads the same through the file layer.
    nlohmann::json loose = nlohmann::json::object();
    loose["common_events"] = nlohmann::json::object();
    loose["tilesets"] = nlohmann::json::object();
    nlohmann::json packed = loose;
    packed["archives"] = {{"format", 1000},
                          {"key", "described key"},
                          {"whole", true},
                          {"compression", "lz_huffman"},
                          {"huffman_kb", 1}};
    packed["archive_key_file"] = {{"name", "List.bin"}, {"key", "described key"}};
    gamebuild::WriteGame(loose, dir_.path(), dir_.path() / "loose");
    gamebuild::WriteGame(packed, dir_.path(), dir_.path() / "packed");
    // The packed game has no Data folder, so every read below must go through the archive.
    ASSERT_FALSE(std::filesystem::exists(dir_.path() / "packed" / "Data"));
    folders_.program_folder = P("packed/");
    const ArchiveStartupOutcome outcome = Run();
    ASSERT_TRUE(outcome.ok) << outcome.message;
    EXPECT_EQ(outcome.format, 1000);
    auto reader = InstallArchiveReader();
    ConfigureArchiveReader(*reader, outcome.archive_extension, outcome.key);
    int compared = 0;
    // Each loose file under Data is compared with the same relative path in the packed game.
    for (const auto& item :
         std::filesystem::recursive_directory_iterator(dir_.path() / "loose" / "Data")) {
        if (!item.is_regular_file()) continue;
        const auto relative = std::filesystem::relative(item.path(), dir_.path() / "loose");
        EXPECT_EQ(kit::ReadWholeFile((dir_.path() / "packed" / relative).string()),
                  kit::ReadWholeFile(item.path().string()))
            << relative;
        ++compared;
    }
    // Ensures the comparison ran at least once, so an empty loose folder cannot pass the test.
    EXPECT_GT(compared, 0);
}
