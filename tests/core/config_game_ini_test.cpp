#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/config/game_ini.h"
#include "core/errors/error_log.h"
#include "core/game_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/system/stop_signal.h"
#include "messages/message_dictionary.h"
#include "support/temp_dir.h"

namespace {

class GameIniFile : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        backend = &kit::UseHeadlessBackend();
        Game().globals.ProgramFolder = dir.path().string() + "/";
    }
    void TearDown() override { Game().ResetAll(); }

    test_support::TempDir dir;
    kit::HeadlessBackend* backend = nullptr;
};

TEST(GameIniParse, EmptyTextGivesEveryDefault) {
    GameIniSettings s = ParseGameIni("");
    EXPECT_EQ(s.Start, 0);
    EXPECT_EQ(s.SoftModeFlag, 0);
    EXPECT_EQ(s.WindowModeFlag, 1);
    EXPECT_EQ(s.SEandBGM, 3);
    EXPECT_EQ(s.FrameSkip, 0);
    EXPECT_EQ(s.Proxy, "");
    EXPECT_EQ(s.ProxyPort, "");
    EXPECT_EQ(s.ScreenShotFlag, 1);
    EXPECT_EQ(s.F12_Reset, 1);
    EXPECT_EQ(s.Display_Number, 0);
    EXPECT_EQ(s.Old_DirectX_Use, 0);
    EXPECT_EQ(s.ClipBoard_Use, 1);
    EXPECT_EQ(s.MainText_to_ClipBoard, 0);
    EXPECT_EQ(s.SelectedText_to_ClipBoard_F2, 0);
}

TEST(GameIniParse, OddValuesReadAsTheFileFormatReadsThem) {
    struct Case {
        const char* text;
        int start, window, se_and_bgm, frame_skip;
    };
    const Case cases[] = {
        // Blanks around "=" are removed before the search.
        {"WindowModeFlag = 0\r\n", 0, 0, 3, 0},
        // WindowModeFlag reads two characters, so -1 fits; the others one character.
        {"WindowModeFlag=-1\r\nSEandBGM=12\r\n", 0, -1, 1, 0},
        // A letter reads as 0.
        {"SEandBGM=x\r\nFrameSkip=?\r\n", 0, 1, 0, 0},
        // The first occurrence of a key counts.
        {"FrameSkip=2\r\nFrameSkip=1\r\n", 0, 1, 3, 2},
        // Start is a whole number; an overlong one is held at the int range, not overflowed.
        {"Start=1\r\n", 1, 1, 3, 0},
        {"Start=99999999999999999999\r\n", 2147483647, 1, 3, 0},
        {"Start=-99999999999999999999\r\n", -2147483647 - 1, 1, 3, 0},
        // A key at the very end without a value.
        {"FrameSkip=", 0, 1, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameIniSettings s = ParseGameIni(c.text);
        EXPECT_EQ(s.Start, c.start);
        EXPECT_EQ(s.WindowModeFlag, c.window);
        EXPECT_EQ(s.SEandBGM, c.se_and_bgm);
        EXPECT_EQ(s.FrameSkip, c.frame_skip);
    }
}

// A line may end in CR LF (as the runtime writes it), in a line feed alone (as an editor on this
// system writes it) or with the file: the value is the whole text before its line end.
TEST(GameIniParse, ProxyTextEndsWithItsLine) {
    struct Case {
        const char* text;
        const char* proxy;
        const char* port;
    };
    const Case cases[] = {
        {"Proxy=host.example\r\nProxyPort=8080\r\n", "host.example", "8080"},
        {"Proxy=host\nProxyPort=8080\n", "host", "8080"},
        {"[DEFAULT]\nFrameSkip=0\nProxy=NO\nProxyPort=\nScreenShotFlag=1\n", "NO", ""},
        {"Proxy=NO\r\nProxyPort=8080", "NO", "8080"},
        {"Proxy=NO", "NO", ""},
        // Only the one CR of the line end goes.
        {"Proxy=a\r\r\n", "a\r", ""},
        {"Proxy=\r\n", "", ""},
        {"Proxy=\n", "", ""},
        {"Proxy=", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        GameIniSettings s = ParseGameIni(c.text);
        EXPECT_EQ(s.Proxy, c.proxy);
        EXPECT_EQ(s.ProxyPort, c.port);
    }
}

TEST_F(GameIniFile, MissingFileGivesDefaultsAndNoMessage) {
    int32_t start = -5, soft = -5, window = -5, se = -5, skip = -5;
    EXPECT_EQ(ReadGameIni(start, soft, window, se, skip), 1);
    EXPECT_EQ(start, 0);
    EXPECT_EQ(soft, 0);
    EXPECT_EQ(window, 1);
    EXPECT_EQ(se, 3);
    EXPECT_EQ(skip, 0);
    EXPECT_TRUE(backend->MessageBoxes().empty());
}

TEST_F(GameIniFile, EveryKeyIsWrittenAndReadBack) {
    SetMessageLanguage(1);
    GameState& game = Game();
    game.globals.SoftwareModeFlag = 1;
    game.globals.WindowMode = 0;
    game.ini.SEandBGM = 2;
    game.ini.Proxy = "proxy.local";
    game.ini.ProxyPort = "3128";
    game.ini.ScreenShotFlag = 0;
    game.ini.F12_Reset = 0;
    game.ini.Display_Number = 2;
    game.ini.Old_DirectX_Use = 1;
    game.ini.ClipBoard_Use = 0;
    game.ini.MainText_to_ClipBoard = 1;
    game.ini.SelectedText_to_ClipBoard_F2 = 1;
    ASSERT_TRUE(WriteGameIni(1, 2));

    const std::string bytes = dir.Read("Game.ini");
    EXPECT_TRUE(bytes.starts_with("[DEFAULT]\r\r\nStart=1\r\nSoftModeFlag=1\r\n")) << bytes;
    EXPECT_NE(bytes.find("SEandBGM=2  # 0:No Sound 1:Only SE 2:Only BGM 3:SE+BGM ON\r\n"),
              std::string::npos);

    game.ResetAll();
    game.globals.ProgramFolder = dir.path().string() + "/";
    int32_t start = 0, soft = 0, window = 0, se = 0, skip = 0;
    ReadGameIni(start, soft, window, se, skip);
    EXPECT_EQ(start, 1);
    EXPECT_EQ(soft, 1);
    EXPECT_EQ(window, 0);
    EXPECT_EQ(se, 2);
    EXPECT_EQ(skip, 2);
    EXPECT_EQ(game.globals.SoftwareModeFlag, 1);
    EXPECT_EQ(game.globals.WindowMode, 0);
    EXPECT_EQ(game.ini.Proxy, "proxy.local");
    EXPECT_EQ(game.ini.ProxyPort, "3128");
    EXPECT_EQ(game.ini.ScreenShotFlag, 0);
    EXPECT_EQ(game.ini.F12_Reset, 0);
    EXPECT_EQ(game.ini.Display_Number, 2);
    EXPECT_EQ(game.ini.Old_DirectX_Use, 1);
    EXPECT_EQ(game.ini.ClipBoard_Use, 0);
    EXPECT_EQ(game.ini.MainText_to_ClipBoard, 1);
    EXPECT_EQ(game.ini.SelectedText_to_ClipBoard_F2, 1);
}

TEST_F(GameIniFile, JapaneseTemplateCarriesItsComment) {
    SetMessageLanguage(0);
    ASSERT_TRUE(WriteGameIni(0, 0));
    const std::string bytes = dir.Read("Game.ini");
    EXPECT_NE(bytes.find("SEandBGM=3  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ 3:SE+BGMあり\r\n"),
              std::string::npos)
        << bytes;
    EXPECT_TRUE(bytes.ends_with("SelectedText_to_ClipBoard_F2=0\r\n"));
    SetMessageLanguage(1);
}

TEST_F(GameIniFile, UnwritableFileShowsTheWriteErrorBox) {
    Game().globals.ProgramFolder = dir.path().string() + "/no/such/folder/";
    EXPECT_FALSE(WriteGameIni(0, 0));
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
}

// A write that fails after a signal asked the player to stop (its shut-down) is kept in the
// error log beside the box, which the kit then answers without waiting; before, only the box.
TEST_F(GameIniFile, AFailedWriteAfterAStopSignalIsKeptInTheErrorLog) {
    SetMessageLanguage(1);
    for (const int signal : {0, SIGTERM}) {
        SCOPED_TRACE(signal);
        std::filesystem::remove(dir.path() / kErrorLogName);
        // A folder in the file's place: the whole-file write cannot replace it.
        std::filesystem::create_directories(dir.path() / "Game.ini" / "kept");
        kit::SetStopSignalForTest(signal);
        EXPECT_FALSE(WriteGameIni(0, 0));
        kit::SetStopSignalForTest(0);
        const std::string log = dir.Read(kErrorLogName);
        if (signal == 0) {
            EXPECT_EQ(log, "");
        } else {
            EXPECT_EQ(log,
                      "Write Error\r\r\nCould not write to Game.ini.\r\r\n"
                      "Please check the access permissions.\r\r\n" +
                          std::string(kErrorLogSeparator) + "\r\r\n");
        }
    }
    EXPECT_EQ(backend->MessageBoxes().size(), 2u);
}

TEST_F(GameIniFile, OversizedFileIsReadWithoutHarm) {
    std::string text = "WindowModeFlag=0\r\n" + std::string(200000, 'x') + "Start=1\r\n";
    dir.Write("Game.ini", text);
    int32_t start = 0, soft = 0, window = 0, se = 0, skip = 0;
    ReadGameIni(start, soft, window, se, skip);
    EXPECT_EQ(window, 0);
    // The start mark lies past what a settings file can hold and is not seen.
    EXPECT_EQ(start, 0);
}

// A settings file that a game folder ships as a link to a file outside: the player's write
// replaces the link with its own file and leaves the other file as it was.
TEST_F(GameIniFile, ALinkInPlaceIsReplacedAndWhatItLeadsToIsKept) {
    const std::filesystem::path outside = dir.Write("outside/notes.txt", "keep");
    std::filesystem::create_symlink(outside, dir.path() / "Game.ini");
    ASSERT_TRUE(WriteGameIni(1, 0));
    EXPECT_EQ(dir.Read("outside/notes.txt"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path() / "Game.ini"));
    EXPECT_NE(dir.Read("Game.ini").find("Start=1\r\n"), std::string::npos);
}

// A FIFO named "Game.ini" is no settings file: it is read as a missing one and written over.
// The test holds a writer and a settings text that fills what the player reads, so a player that
// opened it as a file would neither wait for a writer nor for more bytes: it would take the text.
TEST_F(GameIniFile, AFifoInPlaceIsReadAsMissingAndReplacedByTheWrite) {
    const std::filesystem::path path = dir.path() / "Game.ini";
    ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
    const int fifo = ::open(path.c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(fifo, 0);
    constexpr int kSettingsBytes = 64 * 1024;
    ASSERT_GE(::fcntl(fifo, F_SETPIPE_SZ, kSettingsBytes), kSettingsBytes);
    std::string text = "WindowModeFlag=0\r\nStart=7\r\n";
    text.resize(kSettingsBytes, ' ');
    ASSERT_EQ(::write(fifo, text.data(), text.size()), ssize_t(text.size()));

    int32_t start = 0, soft = 0, window = 0, se = 0, skip = 0;
    EXPECT_EQ(ReadGameIni(start, soft, window, se, skip), 1);
    EXPECT_EQ(window, 1);
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(backend->MessageBoxes().empty());

    // The written settings replace the FIFO; the text waiting in it stays unread.
    ASSERT_TRUE(WriteGameIni(0, 0));
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(path)));
    std::string left(kSettingsBytes, '\0');
    EXPECT_EQ(::read(fifo, left.data(), left.size()), ssize_t(kSettingsBytes));
    ::close(fifo);
}

}  // namespace
