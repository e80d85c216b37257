// The real player asked to stop from outside, and started where no display is named: how it
// ends and what it says.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game_description.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadIfThere;

// How the player finds its display: SDL's dummy driver named, or no driver named and a display
// variable unset or empty, as on a machine without a desktop.
enum class Display { kDummyDriver, kNoneNamed, kEmptyName };

// The player started in `folder` with its standard error written to `log`.
pid_t StartPlayer(const fs::path& folder, const fs::path& log, Display display) {
    std::vector<test_support::EnvironmentChange> changes = {{"WAYLAND_DISPLAY", nullptr}};
    std::string asan_options;
    if (display != Display::kDummyDriver) {
        changes.push_back({"SDL_VIDEODRIVER", nullptr});
        changes.push_back({"DISPLAY", display == Display::kEmptyName ? "" : nullptr});
        // SDL's screenless driver loads the system's GL libraries, which leave blocks of their
        // own behind and are unloaded before a sanitizer build's leak check, so no suppression
        // can name them (the X tests skip that check for the same reason).
        const char* options = getenv("ASAN_OPTIONS");
        if (options != nullptr && *options != 0) asan_options = std::string(options) + ":";
        asan_options += "detect_leaks=0";
        changes.push_back({"ASAN_OPTIONS", asan_options.c_str()});
    }
    return test_support::StartPlayerLogging(folder, log, test_support::PlayerExecutable(), changes);
}

// Waits up to 20 seconds for the start to be through: its mark in "Game.ini" is cleared once
// the window is open.
bool StartIsThrough(const fs::path& game) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        if (ReadIfThere(game / "Game.ini").find("Start=0") != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

size_t CountOf(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// A termination signal, Ctrl+C and a closed terminal each close the game as its window's close
// button does: the game shuts down in order, writes "Game.ini" again, and ends with status 0.
TEST(PlayerStop, StopSignalsShutTheGameDownInOrder) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const pid_t pid =
            StartPlayer(game.path(), logs.path() / "stderr.txt", Display::kDummyDriver);
        ASSERT_GT(pid, 0);
        const bool through = StartIsThrough(game.path());
        // Only the shut-down writes the settings from here on.
        fs::remove(game.path() / "Game.ini");
        kill(pid, signal);
        EXPECT_EQ(test_support::WaitForExit(pid, 30), 0) << ReadIfThere(logs.path() / "stderr.txt");
        EXPECT_TRUE(through);
        EXPECT_NE(ReadIfThere(game.path() / "Game.ini").find("Start=0"), std::string::npos);
    }
}

// Where no display is named (no video driver, DISPLAY unset or empty), the player plays without
// a window, as SDL chooses, and says so once on standard error; a termination signal ends it as
// any other game.
TEST(PlayerStop, WithoutANamedDisplayThePlayerSaysItPlaysWithoutAWindow) {
    for (const Display display : {Display::kNoneNamed, Display::kEmptyName}) {
        SCOPED_TRACE(display == Display::kNoneNamed ? "DISPLAY unset" : "DISPLAY empty");
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const fs::path log = logs.path() / "stderr.txt";
        const pid_t pid = StartPlayer(game.path(), log, display);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(StartIsThrough(game.path())) << ReadIfThere(log);
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid, 30), 0) << ReadIfThere(log);
        const std::string said = ReadIfThere(log);
        EXPECT_EQ(CountOf(said, "pelta: no display is named"), 1u) << said;
        EXPECT_EQ(CountOf(said, "without a window"), 1u) << said;
    }
}

}  // namespace
