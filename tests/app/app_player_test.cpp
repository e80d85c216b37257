// Runs the player executable on SDL's dummy video driver, in a game folder, as a player would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "game_description.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using test_support::WaitForExit;

using test_support::ReadIfThere;

// A game as the editor leaves it ("Game.dat", the three databases, "CommonEvent.dat",
// "TileSetData.dat" and the start map the system database names) runs until its window closes
// (the player takes the termination signal as a request to close the window); the start mark of
// "Game.ini" is cleared once the start-up is through. Without a data folder the start fails.
TEST(Player, StartsRunsAndEndsAsAPlayerSeesIt) {
    struct Case {
        const char* what;
        bool game;
        bool first_frame_stamp;
        // What shows that the game runs, read from the game folder and the log; none for a
        // start that must fail.
        std::function<bool(const std::string& ini, const std::string& log)> running;
        int status;
    };
    const Case cases[] = {
        {"a small game runs until the window closes", true, false,
         [](const std::string& ini, const std::string&) {
             return ini.find("Start=0") != std::string::npos;
         },
         0},
        {"asked for it, the player reports its first drawn frame and its processor time", true,
         true,
         [](const std::string&, const std::string& log) {
             return std::regex_search(
                 log, std::regex("pelta: first frame [0-9]+ cpu [0-9]+ thread [0-9]+\n"));
         },
         0},
        {"a missing data folder ends the start with failure", false, false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        if (c.game) gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const std::filesystem::path log = logs.path() / "stderr.txt";
        // With the stamp asked for, the player writes the time of its first game frame.
        std::vector<test_support::EnvironmentChange> changes;
        if (c.first_frame_stamp) changes.push_back({"PELTA_FIRST_FRAME_STAMP", "1"});
        const pid_t pid = test_support::StartPlayerLogging(
            game.path(), log, test_support::PlayerExecutable(), changes);
        ASSERT_GT(pid, 0);
        if (!c.running) {
            EXPECT_EQ(WaitForExit(pid), c.status);
            continue;
        }
        const bool running = test_support::WaitWhilePlayerRuns(
            pid, [&] { return c.running(ReadIfThere(game.path() / "Game.ini"), ReadIfThere(log)); },
            "the running game's mark");
        // A few frames more before the window closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(pid, SIGTERM);
        EXPECT_EQ(WaitForExit(pid), c.status);
        EXPECT_TRUE(running);
        EXPECT_NE(game.Read("Game.ini").find("Start=0"), std::string::npos);
    }
}

// A start that fails before it has read "Game.ini" (here: no game in the folder) leaves the
// player's settings as they were, and writes none into a folder that holds no game.
TEST(Player, AStartThatFailsBeforeReadingItsSettingsLeavesThemAsTheyWere) {
    struct Case {
        const char* what;
        const char* ini;  // the folder's "Game.ini" before the start; null: none
    };
    const Case cases[] = {
        {"a folder without a game gets no settings file", nullptr},
        {"the player's own settings stay byte for byte",
         "[DEFAULT]\r\nStart=0\r\nSoftModeFlag=0\r\nWindowModeFlag=0\r\nSEandBGM=1\r\n"
         "FrameSkip=2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir folder;
        test_support::TempDir logs;
        const std::filesystem::path ini = folder.path() / "Game.ini";
        if (c.ini != nullptr) std::ofstream(ini, std::ios::binary) << c.ini;
        const pid_t pid = test_support::StartPlayerLogging(folder.path(), logs.path() / "log.txt");
        ASSERT_GT(pid, 0);
        EXPECT_EQ(WaitForExit(pid), 1);
        if (c.ini == nullptr)
            EXPECT_FALSE(std::filesystem::exists(ini));
        else
            EXPECT_EQ(ReadIfThere(ini), c.ini);
    }
}

}  // namespace
