// A stop signal while the real player reads and opens a big sound file ends it within a second of
// the signal, in order (status 0, "Game.ini" written), on a machine whose every core is kept busy
// by another process: the file, an 87 MB WAV that sox makes, is read in pieces that each look at
// the stop, its bytes are held once (no copies to wait for), and what follows looks at the stop or
// is quick. The second is counted beyond what the same stop takes with a small file, in the same
// turns: on a loaded machine every end takes longer, whatever was read. Its reads are slowed (20 ms
// a read, as a slow disk gives them; half a second for the file) so that the signal comes while the
// file is read; the sound is played by the game's one command.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/player_hearing.h"

namespace {

namespace fs = std::filesystem;
using player_hearing::kPlayBgm;
using player_hearing::kPlaySe;
using test_support::ReadIfThere;

constexpr auto kStopWithin = std::chrono::milliseconds(1000);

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
        {
            std::ofstream out(SmallWav(), std::ios::binary);
            const std::vector<uint8_t> wav = test_sounds::Wav(
                test_sounds::Sine(player_hearing::kOutputRate, 440, player_hearing::kOutputRate),
                player_hearing::kOutputRate, 2);
            out.write(reinterpret_cast<const char*>(wav.data()), std::streamsize(wav.size()));
        }
        // On the disk before any player starts: the players' writes of their settings wait for
        // nothing of them.
        for (const fs::path& file : {BigWav(), SmallWav()}) {
            const int written = open(file.c_str(), O_RDONLY);
            if (written >= 0) {
                fsync(written);
                close(written);
            }
        }
    }
    static void TearDownTestSuite() { delete folder_; }
    void SetUp() override {
        ASSERT_TRUE(made_) << "sox (scripts/packages.txt) made no file";
        ASSERT_EQ(fs::file_size(folder_->path() / "big.wav"), 86976044u);
    }
    static fs::path BigWav() { return folder_->path() / "big.wav"; }
    // One second of a tone, the reference's file.
    static fs::path SmallWav() { return folder_->path() / "small.wav"; }

  private:
    static inline test_support::TempDir* folder_ = nullptr;
    static inline bool made_ = false;
};

// How a stop went: the player's exit status, the time from the signal to its exit, and what it
// left in the game's folder.
struct Stopped {
    int status = -1;
    std::chrono::steady_clock::duration took{};
    std::string game_ini;
    std::string error_log;
    std::string standard_error;
};

// Plays `file` (copied from `source`) as the sound `play` (BGM or SE) by the game's one command,
// its reads slowed, and sends the stop signal once its read has begun, with every core kept busy
// from just before the signal to the player's end.
Stopped StopWhileRead(const fs::path& source, const std::string& file, int32_t play) {
    test_support::TempDir game;
    test_support::TempDir elsewhere;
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
    const fs::path log = elsewhere.path() / "stderr.txt";
    const pid_t pid =
        test_support::StartPlayerLogging(game.path(), log, test_support::PlayerExecutable(),
                                         {{"LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY},
                                          {"PELTA_SLOW_FILE", file.c_str()},
                                          {"PELTA_SLOW_FILE_WAIT_MS", "20"},
                                          {"PELTA_SLOW_FILE_OPENED", opened.c_str()}});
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
    {
        BusyCores busy;
        const auto signalled = std::chrono::steady_clock::now();
        kill(pid, SIGTERM);
        // A hang fails in seconds, not at the suite's bound.
        stopped.status = test_support::WaitForExit(pid, 20);
        stopped.took = std::chrono::steady_clock::now() - signalled;
    }
    stopped.game_ini = ReadIfThere(game.path() / "Game.ini");
    stopped.error_log = ReadIfThere(game.path() / "Game_ErrorLog.txt");
    stopped.standard_error = ReadIfThere(log);
    return stopped;
}

int64_t Ms(std::chrono::steady_clock::duration took) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(took).count();
}

// Within a second more than the same stop takes while a one-second file is read: what a busy
// machine adds to every end (the settings' write, the threads' ends) is not the big file's cost.
// The big file is read, not copied, and nothing after its read goes on once the stop is asked.
// On a machine loaded beyond its busy cores one turn can be slow: up to three turns are given,
// one within the bound is enough (a stop that waited for the whole file, or for copies of it,
// is seconds late in every turn).
TEST_F(PlayerLargeSound, AStopWhileAnEightySevenMegabyteSoundIsReadEndsThePlayerWithinASecond) {
    for (const int32_t play : {kPlayBgm, kPlaySe}) {
        SCOPED_TRACE(play == kPlayBgm ? "BGM" : "SE");
        std::string turns;
        bool within = false;
        for (int turn = 0; turn < 3 && !within; ++turn) {
            // The two in turns, the small file first.
            const Stopped reference = StopWhileRead(SmallWav(), "small.wav", play);
            const Stopped big = StopWhileRead(BigWav(), "big.wav", play);
            for (const Stopped* stopped : {&reference, &big}) {
                ASSERT_EQ(stopped->status, 0) << stopped->standard_error;
                EXPECT_NE(stopped->game_ini.find("Start=0"), std::string::npos);
                EXPECT_EQ(stopped->error_log, "");
            }
            within = big.took < reference.took + kStopWithin;
            turns += " " + std::to_string(Ms(big.took)) + " ms against " +
                     std::to_string(Ms(reference.took)) + " ms;";
        }
        EXPECT_TRUE(within) << "the big file's stop, against the small file's:" << turns;
    }
}

}  // namespace
