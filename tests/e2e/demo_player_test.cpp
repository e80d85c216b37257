// The real player executable on SDL's dummy video and audio drivers, started in a copy of the
// demo game as a player would start it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using test_support::StartPlayer;
using test_support::WaitForExit;

const char* kDemoGame = PELTA_BINARY_DIR "/demo-game";

TEST(DemoPlayer, StartsTheDemoAndEndsCleanlyWhenTheWindowCloses) {
    ASSERT_TRUE(std::filesystem::exists(std::filesystem::path(kDemoGame) / "Data"))
        << "the demo game is written by the demo_game target";
    test_support::TempDir game;
    std::filesystem::copy(kDemoGame, game.path(), std::filesystem::copy_options::recursive);
    std::filesystem::remove(game.path() / "Game.ini");
    const pid_t pid = StartPlayer(game.path());
    ASSERT_GT(pid, 0);
    // "Game.ini" gets Start=0 once the start-up is through and the frame loop runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool started = false;
    while (!started && std::chrono::steady_clock::now() < deadline) {
        if (std::filesystem::exists(game.path() / "Game.ini")) {
            started = game.Read("Game.ini").find("Start=0") != std::string::npos;
        }
        if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(started);
    // Let it play a moment, then close the window (SDL turns the signal into a quit request).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0);
}

}  // namespace
