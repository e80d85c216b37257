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

// The player started in `folder` with its standard error written to `log`, under the locale
// `lang` when one is given.
pid_t StartPlayer(const fs::path& folder, const fs::path& log, Display display,
                  const char* lang = nullptr) {
    std::vector<test_support::EnvironmentChange> changes = {{"WAYLAND_DISPLAY", nullptr}};
    if (lang != nullptr) {
        changes.push_back({"LC_ALL", nullptr});
        changes.push_back({"LC_MESSAGES", nullptr});
        changes.push_back({"LANG", lang});
    }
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

// Waits while the player `pid` runs for its start to be through: its mark in "Game.ini" is
// cleared once the window is open.
bool StartIsThrough(pid_t pid, const fs::path& game) {
    return test_support::WaitWhilePlayerRuns(
        pid, [&] { return ReadIfThere(game / "Game.ini").find("Start=0") != std::string::npos; },
        "the start's mark cleared in Game.ini");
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
        const bool through = StartIsThrough(pid, game.path());
        // Only the shut-down writes the settings from here on.
        fs::remove(game.path() / "Game.ini");
        kill(pid, signal);
        EXPECT_EQ(test_support::WaitForExit(pid), 0) << ReadIfThere(logs.path() / "stderr.txt");
        EXPECT_TRUE(through);
        EXPECT_NE(ReadIfThere(game.path() / "Game.ini").find("Start=0"), std::string::npos);
    }
}

// Where no display is named (no video driver, DISPLAY unset or empty), the player plays without
// a window, as SDL chooses, and says so once on standard error, in the system's language; a
// termination signal ends it as any other game.
TEST(PlayerStop, WithoutANamedDisplayThePlayerSaysItPlaysWithoutAWindow) {
    struct Case {
        Display display;
        const char* what;
        const char* lang;
        const char* said;  // the start of the line it says
    };
    const Case cases[] = {
        {Display::kNoneNamed, "DISPLAY unset", "C",
         "pelta: no display is named (DISPLAY and WAYLAND_DISPLAY are unset or empty): playing "
         "without a window, on SDL's \""},
        {Display::kEmptyName, "DISPLAY empty", "en_GB.UTF-8", "pelta: no display is named"},
        {Display::kNoneNamed, "DISPLAY unset, a Japanese system", "ja_JP.UTF-8",
         "pelta: 表示先のディスプレイが指定されていません（DISPLAY と WAYLAND_DISPLAY "
         "が未設定か空です）。ウィンドウなしで、SDL の「"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir game;
        test_support::TempDir logs;
        gamebuild::WriteGame(test_support::SmallGame(), game.path(), game.path());
        const fs::path log = logs.path() / "stderr.txt";
        const pid_t pid = StartPlayer(game.path(), log, c.display, c.lang);
        ASSERT_GT(pid, 0);
        EXPECT_TRUE(StartIsThrough(pid, game.path())) << ReadIfThere(log);
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid), 0) << ReadIfThere(log);
        const std::string said = ReadIfThere(log);
        EXPECT_EQ(CountOf(said, c.said), 1u) << said;
    }
}

}  // namespace
