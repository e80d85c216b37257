// Runs the player executable on SDL's dummy video driver, in a game folder, as a player would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "game_description.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using test_support::StartPlayer;
using test_support::WaitForExit;

// A game as the editor leaves it: "Game.dat", the three databases, "CommonEvent.dat",
// "TileSetData.dat" and the start map the system database names.
TEST(Player, RunsASmallGameUntilTheWindowCloses) {
    test_support::TempDir game;
    gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
    const pid_t pid = StartPlayer(game.path());
    ASSERT_GT(pid, 0);
    // The start mark is cleared once the start-up is through; the frame loop runs after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string ini;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(game.path() / "Game.ini")) {
            ini = game.Read("Game.ini");
            if (ini.find("Start=0") != std::string::npos) break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    // SDL turns the termination signal into a request to close the window.
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0);
    EXPECT_NE(game.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST(Player, MissingDataFolderEndsWithFailure) {
    test_support::TempDir game;
    const pid_t pid = StartPlayer(game.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid), 1);
}

}  // namespace
