// A player copied without its MIDI module starts and plays the demo, whose title music is MIDI,
// and says on its error output that MIDI music cannot be played, why, the folders it looked in
// and where the modules belong. A player copied into
// the game's folder beside modules planted there runs none of their code: it takes them for
// missing and says the same.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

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
    struct Case {
        const char* what;
        const char* player_folder;  // relative to the test's folder
        bool planted;  // every module's file name holds a shared object the build did not make
    };
    const Case cases[] = {
        {"a player copied alone into a folder of its own", "bin", false},
        {"a player copied into the game's folder beside planted modules", "game", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir dir;
        const std::filesystem::path game = dir.path() / "game";
        std::filesystem::copy(demo, game, std::filesystem::copy_options::recursive);
        std::filesystem::remove(game / "Game.ini");
        std::filesystem::create_directories(dir.path() / c.player_folder);
        const std::filesystem::path program = dir.path() / c.player_folder / "pelta";
        std::filesystem::copy_file(test_support::PlayerExecutable(), program);
        if (c.planted)
            for (const char* name :
                 {"pelta-midi.so", "pelta-movie.so", "pelta-http.so", "pelta-tiff.so"})
                std::filesystem::copy_file(PELTA_PLANTED_MODULE_FILE, game / name);
        const std::filesystem::path marker = dir.path() / "planted-module-ran";
        setenv("PELTA_PLANTED_MODULE_MARKER", marker.c_str(), 1);
        const pid_t pid =
            test_support::StartPlayerLogging(game, dir.path() / "errors.txt", program);
        unsetenv("PELTA_PLANTED_MODULE_MARKER");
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
        EXPECT_NE(errors.find("pelta-midi.so: cannot open shared object file"), std::string::npos)
            << errors;
        // The player's own folder first, then the installed modules' folder beside it.
        const std::filesystem::path folder = std::filesystem::canonical(program.parent_path());
        EXPECT_NE(errors.find("(looked in " + folder.string() + "/, " +
                              (folder.parent_path() / "lib" / "pelta").string() + "/, "),
                  std::string::npos)
            << errors;
        EXPECT_NE(errors.find("Put the player's modules (pelta-*.so) beside the player, or keep "
                              "the player in a folder bin/ and its modules in lib/pelta/ beside "
                              "that folder, as the install does"),
                  std::string::npos)
            << errors;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "a planted module's code ran";
    }
}

}  // namespace
