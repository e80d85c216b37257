// A stop signal while the real player reads a big sound file ends that read and then the player,
// in order (status 0, "Game.ini" written, nothing in the error log), on a machine whose every core
// is kept busy by another process: the file, an 87 MB WAV that sox makes, is read in pieces of
// 4 MB that each look at the stop first, so at most the piece being read when the stop comes is
// finished. The reads are slowed (50 ms each, as a slow disk gives them; a second for the file) so
// that the signal comes while the file is read, and each read's start is noted: what is checked is
// how many reads began after the signal, which a busy machine does not change, where the time to
// the player's end grows with the machine's load. A read that went on to the file's end, whatever
// the machine, begins some twenty more. The sound is played by the game's one command.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/player_hearing.h"

namespace {

namespace fs = std::filesystem;
using player_hearing::kPlayBgm;
using player_hearing::kPlaySe;
using test_support::ReadIfThere;

// The reads that may begin after the signal: the one begun just before the handler ran, and on a
// busy machine those of the handler's wait for a core (50 ms each). A read that goes on to the
// file's end begins every piece left, some twenty.
constexpr int kMostReadsAfterTheStop = 4;
// A player that has not ended this long after the signal hangs: a stop on a busy machine takes a
// few seconds.
constexpr int kHangSeconds = 60;

int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// Processes that keep every core busy (one each, at this process's priority) while they live.
class BusyCores {
  public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i) {
            const pid_t pid = fork();
            if (pid == 0) {
                volatile uint64_t spin = 0;
                for (;;) spin = spin + 1;
            }
            if (pid > 0) loops_.push_back(pid);
        }
    }
    ~BusyCores() {
        for (const pid_t pid : loops_) kill(pid, SIGKILL);
        for (const pid_t pid : loops_) waitpid(pid, nullptr, 0);
    }

  private:
    std::vector<pid_t> loops_;
};

class PlayerLargeSound : public ::testing::Test {
  protected:
    // An 87 MB WAV: 453 s of two tones in stereo at 48 kHz in 16 bits, made once for the suite.
    static void SetUpTestSuite() {
        folder_ = new test_support::TempDir;
        const std::string path = (folder_->path() / "big.wav").string();
        const pid_t pid = fork();
        if (pid == 0) {
            execlp("sox", "sox", "-n", "-r", "48000", "-c", "2", "-b", "16", path.c_str(), "synth",
                   "453", "sine", "300", "sine", "500", "vol", "0.5", static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = -1;
        waitpid(pid, &status, 0);
        made_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // On the disk before any player starts: the players' writes of their settings wait for
        // nothing of it.
        const int written = open(BigWav().c_str(), O_RDONLY);
        if (written >= 0) {
            fsync(written);
            close(written);
        }
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override {
        ASSERT_TRUE(made_) << "sox (scripts/packages.txt) made no file";
        ASSERT_EQ(fs::file_size(folder_->path() / "big.wav"), 86976044u);
    }
    static fs::path BigWav() { return folder_->path() / "big.wav"; }

  private:
    static inline test_support::TempDir* folder_ = nullptr;
    static inline bool made_ = false;
};

// How a stop went: the player's exit status, the slowed reads of the file that began before and
// after the signal, the time from the signal to the player's end, and what it left in the game's
// folder.
struct Stopped {
    int status = -1;
    int reads_before = 0;
    int reads_after = 0;
    std::chrono::steady_clock::duration took{};
    std::string game_ini;
    std::string error_log;
    std::string standard_error;
};

// Plays the big file as the sound `play` (BGM or SE) by the game's one command, its reads slowed
// and noted, and sends the stop signal once its read has begun, with every core kept busy from
// just before the signal to the player's end.
Stopped StopWhileRead(const fs::path& source, int32_t play) {
    test_support::TempDir game;
    test_support::TempDir elsewhere;
    const std::string file = "big.wav";
    const bool music = play == kPlayBgm;
    // The sound command alone: nothing else the game does is waited for after the stop.
    script::json description = save_test::SaveGame();
    description["system_database"]["types"][1] =
        test_support::SystemSoundList("BGM", music ? file : "");
    description["system_database"]["types"][3] =
        test_support::SystemSoundList("SE", music ? "" : file);
    description["common_events"] = {
        {"events", script::json::array({script::RunOnce(
                       script::json::array({script::Cmd(CommandCode::kSound, {play, 0})}))})}};
    gamebuild::WriteGame(description, game.path(), game.path());
    // Linked, not copied: 87 MB more to write out would slow every write the player makes.
    fs::create_hard_link(source, game.path() / "Data" / file);
    const fs::path opened = elsewhere.path() / "opened";
    const fs::path reads = elsewhere.path() / "reads";
    const fs::path log = elsewhere.path() / "stderr.txt";
    const pid_t pid =
        test_support::StartPlayerLogging(game.path(), log, test_support::PlayerExecutable(),
                                         {{"LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY},
                                          {"PELTA_SLOW_FILE", file.c_str()},
                                          {"PELTA_SLOW_FILE_WAIT_MS", "50"},
                                          {"PELTA_SLOW_FILE_OPENED", opened.c_str()},
                                          {"PELTA_SLOW_FILE_READS", reads.c_str()}});
    Stopped stopped;
    if (pid <= 0) return stopped;
    if (!test_support::WaitWhilePlayerRuns(
            pid, [&] { return fs::exists(opened); }, "the sound file's opening")) {
        kill(pid, SIGKILL);
        test_support::WaitForExit(pid);
        stopped.standard_error = "the read never began\n" + ReadIfThere(log);
        return stopped;
    }
    fs::remove(game.path() / "Game.ini");
    int64_t signalled_ns = 0;
    {
        BusyCores busy;
        const auto signalled = std::chrono::steady_clock::now();
        signalled_ns = MonotonicNanoseconds();
        kill(pid, SIGTERM);
        stopped.status = test_support::WaitForExit(pid, kHangSeconds);
        stopped.took = std::chrono::steady_clock::now() - signalled;
    }
    std::istringstream began(ReadIfThere(reads));
    for (int64_t at = 0; began >> at;)
        (at < signalled_ns ? stopped.reads_before : stopped.reads_after)++;
    stopped.game_ini = ReadIfThere(game.path() / "Game.ini");
    stopped.error_log = ReadIfThere(game.path() / "Game_ErrorLog.txt");
    stopped.standard_error = ReadIfThere(log);
    return stopped;
}

int64_t Ms(std::chrono::steady_clock::duration took) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

// The read ends at the stop: no more than the piece being read and those begun while the signal
// waited for a core follow it, however busy the machine. A stop that came when the file was nearly
// read tells nothing (few reads are left to begin either way); on a machine loaded beyond its busy
// cores the handler can wait longer for a core. Up to three turns are given, one that tells and
// keeps within the bound is enough: a read that goes on to the end fails every turn.
TEST_F(PlayerLargeSound, AStopWhileAnEightySevenMegabyteSoundIsReadEndsTheReadAndThePlayer) {
    for (const int32_t play : {kPlayBgm, kPlaySe}) {
        SCOPED_TRACE(play == kPlayBgm ? "BGM" : "SE");
        std::string turns;
        bool within = false;
        for (int turn = 0; turn < 3 && !within; ++turn) {
            const Stopped stopped = StopWhileRead(BigWav(), play);
            ASSERT_EQ(stopped.status, 0) << stopped.standard_error;
            EXPECT_NE(stopped.game_ini.find("Start=0"), std::string::npos);
            EXPECT_EQ(stopped.error_log, "");
            // With fewer than half the file's reads before the signal, a read to the end begins
            // more than the bound after it.
            within = stopped.reads_before < 10 && stopped.reads_after <= kMostReadsAfterTheStop;
            turns += " " + std::to_string(stopped.reads_before) + " and " +
                     std::to_string(stopped.reads_after) + ", ended " +
                     std::to_string(Ms(stopped.took)) + " ms after the signal;";
        }
        EXPECT_TRUE(within) << "reads begun before and after the signal:" << turns;
    }
}

}  // namespace
