// The build's install step puts the player and its modules where the installed player finds
// them: installed into a fresh folder, it plays the demo's MIDI title music, also with a foreign
// file under the module's name beside it, and with the module's file replaced by another the
// moment it was read.

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "support/player_process.h"
#include "support/sanitizer_build.h"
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
    const std::filesystem::path installed = dir.path() / "installed";
    const std::string install =
        std::string("'" PELTA_CMAKE_COMMAND "' --install '" PELTA_BINARY_DIR "' --prefix '") +
        installed.string() + "' > '" + (dir.path() / "install.txt").string() + "' 2>&1";
    ASSERT_EQ(std::system(install.c_str()), 0) << dir.Read("install.txt");
    ASSERT_TRUE(std::filesystem::exists(installed / PELTA_INSTALL_BINDIR / "pelta"))
        << dir.Read("install.txt");
    const std::filesystem::path marker = dir.path() / "planted-module-ran";

    // What is done to the installed tree, and the preload that does it while the player runs.
    enum class Change { kNone, kForeignBeside, kSwappedAfterRead };
    struct Case {
        const char* what;
        Change change;
    };
    const Case cases[] = {
        {"as installed", Change::kNone},
        // Refused, the foreign file must not end the search before the installed module.
        {"a foreign pelta-midi.so beside the installed player", Change::kForeignBeside},
        // Only the bytes that were checked may run, never what the name holds afterwards.
        {"the module's file replaced by a foreign one the moment it was read",
         Change::kSwappedAfterRead},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
#ifdef PELTA_ANY_SANITIZER
        if (c.change == Change::kSwappedAfterRead) continue;  // no preload beside the sanitizer
#endif
        const std::filesystem::path prefix = dir.path() / ("prefix" + std::to_string(++number));
        std::filesystem::copy(installed, prefix, std::filesystem::copy_options::recursive);
        const std::filesystem::path program = prefix / PELTA_INSTALL_BINDIR / "pelta";
        std::vector<test_support::EnvironmentChange> changes = {
            {"PELTA_PLANTED_MODULE_MARKER", marker.c_str()}};
        const std::string foreign = (dir.path() / "foreign.so").string();
        if (c.change == Change::kForeignBeside)
            std::filesystem::copy_file(PELTA_PLANTED_MODULE_FILE,
                                       program.parent_path() / "pelta-midi.so");
        if (c.change == Change::kSwappedAfterRead) {
            std::filesystem::copy_file(PELTA_PLANTED_MODULE_FILE, foreign);
            changes.push_back({"LD_PRELOAD", PELTA_SWAP_FILE_LIBRARY});
            changes.push_back({"PELTA_SWAP_FILE", "/pelta-midi.so"});
            changes.push_back({"PELTA_SWAP_FILE_WITH", foreign.c_str()});
        }

        const std::filesystem::path game = dir.path() / ("game" + std::to_string(number));
        std::filesystem::copy(demo, game, std::filesystem::copy_options::recursive);
        std::filesystem::remove(game / "Game.ini");
        const std::filesystem::path errors = dir.path() / ("errors" + std::to_string(number));
        const pid_t pid = test_support::StartPlayerLogging(game, errors, program, changes);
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
        const std::string said = test_support::ReadIfThere(errors);
        EXPECT_TRUE(loaded) << "the MIDI module was not loaded: " << said;
        EXPECT_EQ(said.find("cannot be played"), std::string::npos) << said;
        EXPECT_FALSE(std::filesystem::exists(marker)) << "the foreign module's code ran";
        if (c.change == Change::kSwappedAfterRead) {
            EXPECT_FALSE(std::filesystem::exists(foreign)) << "the file was never replaced";
        }
    }
}

}  // namespace
