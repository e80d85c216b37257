// The libraries the real player maps while it plays the demo, which shows no movie, downloads
// nothing and has no TIFF image: the video libraries come only with the movie module, at the
// first movie a game opens, the HTTP library only with the HTTP module, at its first download,
// the TIFF library only with the TIFF module, at the first TIFF image, and FluidSynth only with
// the MIDI module, when the synthesizer starts.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <thread>

#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

// The shared objects the process `pid` has mapped, by file name. The runtime's modules are
// loaded from sealed memory files ("/memfd:pelta-midi.so (deleted)"), named after their files.
std::set<std::string> MappedLibraries(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::set<std::string> names;
    std::string line;
    const std::string memory_file = "memfd:", deleted = " (deleted)";
    while (std::getline(maps, line)) {
        const size_t slash = line.rfind('/');
        if (slash == std::string::npos || line.find(".so", slash) == std::string::npos) continue;
        std::string name = line.substr(slash + 1);
        if (name.starts_with(memory_file)) name.erase(0, memory_file.size());
        if (name.ends_with(deleted)) name.erase(name.size() - deleted.size());
        names.insert(name);
    }
    return names;
}

// With sound switched off ("SEandBGM=0") no MIDI song plays, and FluidSynth's libraries are not
// mapped either; the demo's own settings play its MIDI title music, so there the MIDI module is
// loaded at the start (on a thread of its own).
TEST(DemoPlayer, MapsNoVideoHttpOrTiffLibraryWhileNoneIsUsed) {
    const std::filesystem::path demo = PELTA_BINARY_DIR "/demo-game";
    ASSERT_TRUE(std::filesystem::exists(demo / "Data"))
        << "the demo game is written by the demo_game target";
    struct Case {
        const char* settings;  // "Game.ini", empty for none
        const char* unused;
    };
    const Case cases[] = {
        {"",
         "lib(avcodec|avformat|avutil|swscale|swresample|curl|tiff)\\.so.*|"
         "pelta-(movie|http|tiff)\\.so"},
        {"[Game]\r\nSEandBGM=0\r\n",
         "lib(avcodec|avformat|avutil|swscale|swresample|curl|tiff|fluidsynth)\\.so.*|"
         "pelta-(movie|http|tiff|midi)\\.so"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        test_support::TempDir game;
        std::filesystem::copy(demo, game.path(), std::filesystem::copy_options::recursive);
        std::filesystem::remove(game.path() / "Game.ini");
        if (*c.settings != 0) game.Write("Game.ini", c.settings);
        const pid_t pid = test_support::StartPlayer(game.path());
        ASSERT_GT(pid, 0);
        // "Game.ini" gets Start=0 once the start-up is through and the frame loop runs.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        bool started = false;
        while (!started && std::chrono::steady_clock::now() < deadline) {
            if (std::filesystem::exists(game.path() / "Game.ini"))
                started = game.Read("Game.ini").find("Start=0") != std::string::npos;
            if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        const std::set<std::string> libraries = MappedLibraries(pid);
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid), 0);
        ASSERT_TRUE(started);
        EXPECT_FALSE(libraries.empty()) << "the maps were read";
        const std::regex unused(c.unused);
        for (const std::string& library : libraries)
            EXPECT_FALSE(std::regex_match(library, unused)) << library << " is mapped";
    }
}

}  // namespace
