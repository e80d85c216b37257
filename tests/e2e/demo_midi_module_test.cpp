// A player copied without its MIDI module starts and plays the demo, whose title music is MIDI,
// and says on its error output that MIDI music cannot be played and why.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

TEST(DemoPlayer, WithoutItsMidiModuleSaysMidiMusicCannotBePlayed) {
    const std::filesystem::path demo = PELTA_BINARY_DIR "/demo-game";
    ASSERT_TRUE(std::filesystem::exists(demo / "Data"))
        << "the demo game is written by the demo_game target";
    test_support::TempDir dir;
    const std::filesystem::path game = dir.path() / "game";
    std::filesystem::copy(demo, game, std::filesystem::copy_options::recursive);
    std::filesystem::remove(game / "Game.ini");
    std::filesystem::create_directories(dir.path() / "bin");
    const std::filesystem::path program = dir.path() / "bin" / "pelta";
    std::filesystem::copy_file(test_support::PlayerExecutable(), program);

    const pid_t pid = test_support::StartPlayerLogging(game, dir.path() / "errors.txt", program);
    ASSERT_GT(pid, 0);
    const std::string expected = "pelta: MIDI music cannot be played: ";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string errors;
    while (errors.find(expected) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        errors = dir.Read("errors.txt");
    }
    const bool still_running = kill(pid, SIGTERM) == 0;
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    EXPECT_TRUE(still_running) << "the player goes on without MIDI";
    EXPECT_NE(errors.find(expected), std::string::npos) << errors;
    EXPECT_NE(errors.find("pelta-midi.so"), std::string::npos) << errors;
}

}  // namespace
