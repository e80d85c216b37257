// The real player's start: memory that runs out while the start reads the game, the language
// of what the start shows and writes under an English system, and what it says where there is no
// game.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "game_description.h"
#include "messages/message_dictionary.h"
#include "messages/message_language.h"
#include "runtime/startup/archive_setup.h"
#include "save/save_test_game.h"
#include "support/game_fixture.h"
#include "support/message_text.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using test_support::EnglishText;
using test_support::ReadIfThere;

// Runs the player in `folder` under the locale `lang` until it ends by itself; its standard error
// (where every message box is copied) goes to `log`. With `refused_size`, the allocator refuses
// one request of that size. With `display`, the player is started as from a desktop whose
// display is that one (no video driver named) instead of on the dummy driver. The exit status,
// or -1 when the process did not exit by itself.
int RunPlayer(const fs::path& folder, const fs::path& log, const char* lang,
              size_t refused_size = 0, const char* display = nullptr) {
    std::vector<test_support::EnvironmentChange> changes;
    if (display != nullptr)
        changes = {
            {"SDL_VIDEODRIVER", nullptr}, {"WAYLAND_DISPLAY", nullptr}, {"DISPLAY", display}};
    changes.push_back({"LC_ALL", nullptr});
    changes.push_back({"LC_MESSAGES", nullptr});
    changes.push_back({"LANG", lang});
    const std::string size = std::to_string(refused_size);
    if (refused_size != 0) {
        changes.push_back({"LD_PRELOAD", PELTA_REFUSE_ALLOCATION_LIBRARY});
        changes.push_back({"PELTA_REFUSE_ALLOCATION_SIZE", size.c_str()});
    }
    return test_support::WaitForExit(
        test_support::StartPlayerLogging(folder, log, test_support::PlayerExecutable(), changes));
}

// The start unscrambles the user database in a copy made with one request of the file's size,
// refused here: the player shows the out-of-memory message and ends with status 1, instead of
// being aborted by an exception that nothing caught.
TEST(PlayerStart, MemoryThatRunsOutWhileTheStartReadsTheGameEndsWithItsMessage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    test_support::TempDir game;
    test_support::TempDir logs;
    json description = test_support::SmallGame();
    // A text cell long enough that the file's size is asked for by nothing else.
    description["user_database"] = {
        {"form", "scrambled"},
        {"seeds", {7, 8, 9}},
        {"types", json::array({{{"name", "Big"},
                                {"items", json::array({{{"name", "Text"}, {"kind", "text"}}})},
                                {"rows", json::array({{{"cells", {std::string(6000, 'x')}}}})}}})}};
    gamebuild::WriteGame(description, game.path(), game.path());
    const size_t size = fs::file_size(game.path() / "Data/BasicData/DataBase.dat");
    const fs::path log = logs.path() / "stderr.txt";
    EXPECT_EQ(RunPlayer(game.path(), log, "en_US.UTF-8", size), 1);
    EXPECT_NE(ReadIfThere(log).find(EnglishText("メモリが不足したため、ゲームを続けられません")),
              std::string::npos)
        << ReadIfThere(log);
}

// Under an English system a game set to Japanese shows the start's messages in English and
// writes an English "Game.ini", as it does at the end of a run: here data of a newer editor and a
// missing database file, which ends the start.
TEST(PlayerStart, AStartUnderAnEnglishSystemShowsAndWritesEnglish) {
    test_support::TempDir game;
    test_support::TempDir logs;
    json description = test_support::SmallGame();
    description["settings"] = {{"set_bytes", {{"17", 1}, {"20", 0}}},
                               {"set_shorts", {{"18", 321}}}};
    gamebuild::WriteGame(description, game.path(), game.path());
    fs::remove(game.path() / "Data/BasicData/DataBase.project");
    const fs::path log = logs.path() / "stderr.txt";
    EXPECT_EQ(RunPlayer(game.path(), log, "en_US.UTF-8"), 1);
    const std::string shown = ReadIfThere(log);
    EXPECT_NE(shown.find("DataBase.project"), std::string::npos) << shown;
    EXPECT_NE(shown.find("3.21"), std::string::npos) << shown;
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](char c) { return (c & 0x80) == 0; }))
        << shown;
    const std::string ini = ReadIfThere(game.path() / "Game.ini");
    EXPECT_NE(ini.find("No Sound"), std::string::npos) << ini;
}

// A display that the environment names and that cannot be reached ends the start with a message
// saying so (in the system's language), instead of the game playing on a driver that shows
// nothing (which SDL falls back to by itself).
TEST(PlayerStart, ADisplayThatCannotBeReachedEndsTheStartWithAMessage) {
    std::string display;
    for (int number = 240; number < 300 && display.empty(); ++number) {
        const std::string n = std::to_string(number);
        if (!fs::exists("/tmp/.X11-unix/X" + n) && !fs::exists("/tmp/.X" + n + "-lock"))
            display = ":" + n;
    }
    ASSERT_FALSE(display.empty());
    // In the system's language: the game's settings are not read yet.
    for (const auto& [lang, said] :
         {std::pair<const char*, std::string>{"en_US.UTF-8",
                                              "pelta: cannot open a window: the display "
                                              "DISPLAY=\"" +
                                                  display + "\" could not be reached\n"},
          {"ja_JP.UTF-8",
           "pelta: ウィンドウを開けません: 表示先 "
           "DISPLAY=\"" +
               display + "\" に接続できませんでした\n"}}) {
        SCOPED_TRACE(lang);
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const fs::path log = logs.path() / "stderr.txt";
        EXPECT_EQ(RunPlayer(game.path(), log, lang, 0, display.c_str()), 1);
        const std::string shown = ReadIfThere(log);
        EXPECT_NE(shown.find(said), std::string::npos) << shown;
    }
}

// A video driver that SDL cannot start (named by the player's environment) ends the start with
// SDL's own words for why, so that the player learns what to change.
TEST(PlayerStart, AVideoDriverThatCannotStartEndsTheStartWithSdlsReason) {
    test_support::TempDir game;
    test_support::TempDir logs;
    gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
    const fs::path log = logs.path() / "stderr.txt";
    const std::vector<test_support::EnvironmentChange> changes = {
        {"SDL_VIDEODRIVER", "nosuchdriver"}, {"LC_ALL", nullptr}, {"LANG", "en_US.UTF-8"}};
    EXPECT_EQ(test_support::WaitForExit(test_support::StartPlayerLogging(
                  game.path(), log, test_support::PlayerExecutable(), changes)),
              1);
    const std::string shown = ReadIfThere(log);
    const std::string said = "pelta: cannot open a window: ";
    const size_t at = shown.find(said);
    ASSERT_NE(at, std::string::npos) << shown;
    EXPECT_NE(shown.find("nosuchdriver", at + said.size()), std::string::npos) << shown;
}

// Started where there is no game (an installed player started from the home folder, an option
// the player does not know, a data folder named with "-f" that holds no game), the player names
// the folder it looked for, says that it plays the game of the folder it is started in and how to
// start it there, in the system's language; it writes no settings file there and ends with
// status 1. No display is named here: the player says it plays without a window only once it has
// found a game, so nothing before the message says it plays.
TEST(PlayerStart, AFolderWithoutAGameSaysWhereThePlayerPlaysOne) {
    const char* const kMissing =
        "以下のゲームデータのフォルダが見つかりませんでした、起動を中止します。\r\n\r\n %s";
    const char* const kNoGame =
        "以下のフォルダにはゲームデータがありません（BasicData が見つかりません）、起動を中止しま"
        "す。\r\n\r\n %s";
    const char* const kPlaying =
        "pelta: 表示先のディスプレイが指定されていません（DISPLAY と WAYLAND_DISPLAY "
        "が未設定か空です）。ウィンドウなしで、SDL の「%s」ビデオドライバで遊びます\n";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        const char* message;
        const char* named;  // the data folder the message names, below the started-in folder
    };
    const Case cases[] = {
        {"started in a folder that is no game", {}, kMissing, "Data/"},
        {"given an option the command line does not know", {"--help"}, kMissing, "Data/"},
        {"a data folder named with -f that is not there", {"-f", "Missing"}, kMissing, "Missing/"},
        {"a data folder named with -f that holds no game", {"-f", "Notes"}, kNoGame, "Notes/"},
        {"the started-in folder named as the data folder", {"-f", "."}, kNoGame, "./"},
    };
    for (const auto& [lang, language] : {std::pair<const char*, int>{"ja_JP.UTF-8", 0}, {"C", 1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under LANG=" + lang);
            test_support::TempDir home;
            test_support::TempDir logs;
            // A home folder with things in it, none of them a game: a folder that is not the
            // data folder, and a file and a folder under the names a game's data would have.
            fs::create_directories(home.path() / "Notes" / "Maps");
            home.Write("Notes/todo.txt", "buy bread\n");
            home.Write("Data.txt", "not a game\n");
            const fs::path log = logs.path() / "stderr.txt";
            const std::vector<test_support::EnvironmentChange> changes = {
                {"SDL_VIDEODRIVER", nullptr},
                {"WAYLAND_DISPLAY", nullptr},
                {"DISPLAY", nullptr},
                {"ASAN_OPTIONS", "detect_leaks=0"},
                {"LC_ALL", nullptr},
                {"LC_MESSAGES", nullptr},
                {"LANG", lang}};
            const int status = test_support::WaitForExit(test_support::StartPlayerLogging(
                home.path(), log, test_support::PlayerExecutable(), changes, c.arguments));
            EXPECT_EQ(status, 1);
            const std::string said = ReadIfThere(log);
            const std::string message =
                FormatMessageText(test_support::MessageTextIn(language, c.message),
                                  {(home.path() / "").string() + c.named}) +
                "\r\n\r\n" + test_support::MessageTextIn(language, kWhereTheGameIs);
            EXPECT_NE(said.find(message), std::string::npos) << said;
            const std::string playing = test_support::MessageTextIn(language, kPlaying);
            EXPECT_EQ(said.find(playing.substr(0, playing.find("%s"))), std::string::npos) << said;
            EXPECT_FALSE(fs::exists(home.path() / "Game.ini"));
            EXPECT_FALSE(fs::exists(home.path() / "Notes" / "Game.ini"));
        }
    }
}

// An option the player does not know is passed over: in a game's folder the game plays (here it
// saves a slot at once), and nothing says that no game is there.
TEST(PlayerStart, AnUnknownOptionInAGamesFolderPlaysTheGame) {
    test_support::TempDir game;
    test_support::TempDir logs;
    json description = save_test::SaveGame();
    description["common_events"] = {
        {"events",
         json::array(
             {{{"trigger", 0x21},
               {"condition_variable", 1600099},
               {"commands", json::array({{{"code", 220}, {"args", {0, 2}}},
                                         {{"code", 121}, {"args", {1600099, 1, 0, 4}}}})}}})}};
    gamebuild::WriteGame(description, game.path(), game.path());
    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = test_support::StartPlayerLogging(
        game.path(), log, test_support::PlayerExecutable(), {}, {"--help"});
    ASSERT_GT(pid, 0);
    const fs::path saved = game.path() / "Save" / "SaveData02.sav";
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, saved), 0);
    EXPECT_TRUE(fs::exists(saved));
    const std::string said = ReadIfThere(log);
    EXPECT_EQ(said.find("pelta -f"), std::string::npos) << said;
}

}  // namespace
