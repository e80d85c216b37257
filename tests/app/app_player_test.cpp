// Runs the player executable on SDL's dummy video driver, in a game folder, as a player would.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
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

// The player asked for the time of its first game frame writes it to standard error once the
// frame loop has flipped a frame; closing the window then ends it cleanly.
TEST(Player, ReachesItsFrameLoopAndEndsWhenTheWindowCloses) {
    test_support::TempDir game;
    gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
    int pipe_ends[2];
    ASSERT_EQ(pipe(pipe_ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        dup2(pipe_ends[1], STDERR_FILENO);
        if (chdir(game.path().c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("PELTA_FIRST_FRAME_STAMP", "1", 1);
        execl(test_support::PlayerExecutable(), test_support::PlayerExecutable(),
              static_cast<char*>(nullptr));
        _exit(98);
    }
    ASSERT_GT(pid, 0);
    close(pipe_ends[1]);
    FILE* output = fdopen(pipe_ends[0], "r");
    ASSERT_NE(output, nullptr);
    std::string shown;
    char line[256];
    // Blocks until the line arrives or the player ends without it.
    while (std::fgets(line, sizeof line, output) != nullptr) {
        if (std::string(line).starts_with("pelta: first frame ")) {
            shown = line;
            break;
        }
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(WaitForExit(pid), 0);
    std::fclose(output);
    EXPECT_FALSE(shown.empty());
    EXPECT_NE(game.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST(Player, MissingDataFolderEndsWithFailure) {
    test_support::TempDir game;
    const pid_t pid = StartPlayer(game.path());
    ASSERT_GT(pid, 0);
    EXPECT_EQ(WaitForExit(pid), 1);
}

}  // namespace
