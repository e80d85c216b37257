// The real player and its sound font, on the demo, whose title music is MIDI: a stop asked for
// while the font is still being read ends the player at once, and a player whose memory cannot
// hold the font's load plays on without MIDI and says so, instead of being ended inside the
// synthesizer's library.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/audio/midi.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

using test_support::ReadIfThere;

const fs::path kDemo = PELTA_BINARY_DIR "/demo-game";

// A copy of the demo in `folder` whose settings name the font at `font`.
void CopyDemo(const fs::path& folder, const std::string& font) {
    fs::copy(kDemo, folder, fs::copy_options::recursive);
    std::ofstream(folder / "Game.ini", std::ios::binary)
        << "[DEFAULT]\r\nStart=0\r\nSoundFont=" << font << "\r\n";
}

// The demo copied into a folder of its own whose settings name the system's General MIDI font;
// skipped where there is none.
class DemoSoundFont : public testing::Test {
  protected:
    void SetUp() override {
        font = kit::FindDefaultSoundFont();
        if (font.empty()) GTEST_SKIP() << "no General MIDI sound font";
        ASSERT_TRUE(fs::exists(kDemo / "Data"))
            << "the demo game is written by the demo_game target";
        CopyDemo(game, font);
    }

    std::string font;
    test_support::TempDir dir;
    const fs::path game = dir.path() / "game";
};

// The player's address space now, in bytes (0 when it cannot be read).
uint64_t AddressSpaceOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmSize:", 0) == 0) return std::stoull(line.substr(7)) * 1024;
    return 0;
}

// The player started on the demo copy in `game` with its error output in `log`, its reads of the
// font slowed to a tenth of a second each (some thousands of them: the read would take minutes),
// and `opened` made once the read begins.
pid_t StartWithTheFontReadSlowly(const fs::path& game, const fs::path& log,
                                 const fs::path& opened) {
    return test_support::StartPlayerLogging(game, log, test_support::PlayerExecutable(),
                                            {{"LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY},
                                             {"PELTA_SLOW_FILE", ".sf2"},
                                             {"PELTA_SLOW_FILE_WAIT_MS", "100"},
                                             {"PELTA_SLOW_FILE_OPENED", opened.c_str()}});
}

// The niceness of the thread `thread` of the process `pid` (-100 when it cannot be read).
int NicenessOf(pid_t pid, const std::string& thread) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/task/" + thread + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The fields after the command name (which may hold blanks) start after its ")"; the
    // niceness is the 19th field, the 17th of those.
    const size_t rest = text.rfind(')');
    if (rest == std::string::npos) return -100;
    std::istringstream fields(text.substr(rest + 2));
    std::string field;
    for (int i = 0; i < 17 && fields >> field; ++i) {
    }
    return fields ? std::stoi(field) : -100;
}

// The sound font is read at the game thread's own priority: the title's music waits for it.
TEST_F(DemoSoundFont, TheFontIsReadAtTheGamesPriority) {
    const fs::path opened = dir.path() / "font-opened";
    const fs::path log = dir.path() / "errors.txt";
    const pid_t pid = StartWithTheFontReadSlowly(game, log, opened);
    ASSERT_GT(pid, 0);
    const bool reading = test_support::WaitWhilePlayerRuns(
        pid, [&] { return fs::exists(opened); }, "the sound font's opening");
    const std::string reader = ReadIfThere(opened);
    const int game_thread = NicenessOf(pid, std::to_string(pid));
    const int read_thread = NicenessOf(pid, reader);
    kill(pid, SIGKILL);
    test_support::WaitForExit(pid, 20);
    ASSERT_TRUE(reading) << ReadIfThere(log);
    EXPECT_NE(reader, std::to_string(pid)) << "the font is read on a thread of its own";
    EXPECT_NE(game_thread, -100);
    EXPECT_EQ(read_thread, game_thread);
}

// The player started on the demo copy in `game` with its error output in `log` and its address
// space limited to `limit` bytes; `opened` is made if it ever opens the font.
pid_t StartWithAddressSpace(const fs::path& game, const fs::path& log, uint64_t limit,
                            const fs::path& opened) {
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(97);
        if (chdir(game.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY, 1);
        setenv("PELTA_SLOW_FILE", ".sf2", 1);
        setenv("PELTA_SLOW_FILE_WAIT_MS", "0", 1);
        setenv("PELTA_SLOW_FILE_OPENED", opened.c_str(), 1);
        const rlimit space{rlim_t(limit), rlim_t(limit)};
        if (setrlimit(RLIMIT_AS, &space) != 0) _exit(96);
        execl(test_support::PlayerExecutable(), test_support::PlayerExecutable(),
              static_cast<char*>(nullptr));
        _exit(98);
    }
    return pid;
}

// A stop signal while the font is being read ends the player at once: it does not wait for the
// read (which would take minutes here), nor for the lock the read holds (its thread waits a
// minute inside the dynamic linker, whose lock the process's exit takes too), its settings are
// written, and it ends with status 0.
TEST_F(DemoSoundFont, AStopWhileTheFontIsReadEndsThePlayerAtOnce) {
    const fs::path opened = dir.path() / "font-opened";
    const fs::path log = dir.path() / "errors.txt";
    const pid_t pid =
        test_support::StartPlayerLogging(game, log, test_support::PlayerExecutable(),
                                         {{"LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY},
                                          {"PELTA_SLOW_FILE", ".sf2"},
                                          {"PELTA_SLOW_FILE_WAIT_MS", "100"},
                                          {"PELTA_SLOW_FILE_OPENED", opened.c_str()},
                                          {"PELTA_SLOW_FILE_STALL", PELTA_STALL_ON_LOAD_LIBRARY},
                                          {"PELTA_STALL_SECONDS", "60"}});
    ASSERT_GT(pid, 0);
    const bool reading = test_support::WaitWhilePlayerRuns(
        pid, [&] { return fs::exists(opened); }, "the sound font's opening");
    fs::remove(game / "Game.ini");
    kill(pid, SIGTERM);
    // Far less than the read would take, and generous on a loaded machine.
    EXPECT_EQ(test_support::WaitForExit(pid, 20), 0) << ReadIfThere(log);
    EXPECT_TRUE(reading) << "the font's read never began\n" << ReadIfThere(log);
    EXPECT_NE(ReadIfThere(game / "Game.ini").find("Start=0"), std::string::npos);
}

// A player whose address space cannot take the font's load (it may need the font's size and
// more) does not ask the synthesizer's library to load it: it plays on without MIDI, says so,
// and a stop signal ends it as usual. The limits lie from what the player had mapped on its title
// with its read begun (its MIDI module included) to 80 megabytes above.
TEST_F(DemoSoundFont, WithoutTheMemoryForTheFontThePlayerPlaysOnWithoutMidi) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory takes more than any address-space limit";
#endif
    // What the player has mapped on its title with its read of the font begun (its MIDI module
    // and the synthesizer among it).
    const fs::path opened = dir.path() / "font-opened";
    const pid_t measured = StartWithTheFontReadSlowly(game, dir.path() / "measured.txt", opened);
    ASSERT_GT(measured, 0);
    const bool reading = test_support::WaitWhilePlayerRuns(
        measured, [&] { return fs::exists(opened); }, "the sound font's opening");
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const uint64_t mapped = AddressSpaceOf(measured);
    kill(measured, SIGKILL);
    test_support::WaitForExit(measured, 20);
    ASSERT_TRUE(reading) << ReadIfThere(dir.path() / "measured.txt");
    ASSERT_GT(mapped, 0u);
    for (const int headroom_mb : {16, 48, 80}) {
        SCOPED_TRACE(std::to_string(headroom_mb) + " MB above");
        const fs::path log = dir.path() / ("errors-" + std::to_string(headroom_mb) + ".txt");
        const fs::path font_opened = dir.path() / ("opened-" + std::to_string(headroom_mb));
        const pid_t pid =
            StartWithAddressSpace(game, log, mapped + uint64_t(headroom_mb << 20), font_opened);
        ASSERT_GT(pid, 0);
        const std::string expected = "pelta: MIDI music cannot be played: the sound font " + font;
        test_support::WaitWhilePlayerRuns(
            pid, [&] { return ReadIfThere(log).find(expected) != std::string::npos; },
            "\"" + expected + "\" on the error output", 30);
        // Time for the title to play on without MIDI.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        // The synthesizer's library was never asked to load the font: the font was never opened
        // (its module is loaded at the start, to tell a missing one there).
        EXPECT_FALSE(fs::exists(font_opened));
        const bool still_running = kill(pid, SIGTERM) == 0;
        EXPECT_EQ(test_support::WaitForExit(pid, 30), 0) << ReadIfThere(log);
        EXPECT_TRUE(still_running);
        const std::string said = ReadIfThere(log);
        EXPECT_NE(said.find(expected), std::string::npos) << said;
        EXPECT_NE(said.find("of memory to load, which cannot be had"), std::string::npos) << said;
    }
}

}  // namespace
