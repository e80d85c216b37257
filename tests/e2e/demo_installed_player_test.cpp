// The build's install step puts the player and its modules where the installed player finds
// them: installed into a fresh folder, it plays the demo's MIDI title music.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

bool MapsFluidSynth(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find("/libfluidsynth.so") != std::string::npos) return true;
    return false;
}

TEST(InstalledPlayer, PlaysTheDemosMidiMusic) {
    const std::filesystem::path demo = PELTA_BINARY_DIR "/demo-game";
    ASSERT_TRUE(std::filesystem::exists(demo / "Data"))
        << "the demo game is written by the demo_game target";
    test_support::TempDir dir;
    const std::filesystem::path prefix = dir.path() / "prefix";
    const std::string install =
        std::string("'" PELTA_CMAKE_COMMAND "' --install '" PELTA_BINARY_DIR "' --prefix '") +
        prefix.string() + "' > '" + (dir.path() / "install.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << dir.Read("install.txt");
    const std::filesystem::path program = prefix / PELTA_INSTALL_BINDIR / "pelta";
    ASSERT_TRUE(std::filesystem::exists(program)) << dir.Read("install.txt");

    const std::filesystem::path game = dir.path() / "game";
    std::filesystem::copy(demo, game, std::filesystem::copy_options::recursive);
    std::filesystem::remove(game / "Game.ini");
    const pid_t pid = test_support::StartPlayerLogging(game, dir.path() / "errors.txt", program);
    ASSERT_GT(pid, 0);
    // The title's song starts the synthesizer, which loads the MIDI module and with it
    // FluidSynth, on a thread of its own once the game is under way.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool loaded = false;
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
        loaded = MapsFluidSynth(pid);
        if (!loaded) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const bool still_running = kill(pid, SIGTERM) == 0;
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    EXPECT_TRUE(still_running);
    const std::string errors = dir.Read("errors.txt");
    EXPECT_TRUE(loaded) << "the MIDI module was not loaded: " << errors;
    EXPECT_EQ(errors.find("cannot be played"), std::string::npos) << errors;
}

}  // namespace
