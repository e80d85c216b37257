// The real player when the system can make no thread for it: each part that would have started
// one does without it and says so, instead of the player being aborted by an exception.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/http_test_server.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace script;
using test_support::HttpTestResponse;

constexpr int32_t kWait = 2;

using test_support::ReadIfThere;

// What the player said on its error output while it played a game that downloads a file and then
// saves slot 2, and whether it ended with status 0 after the save. With `no_threads`, no thread
// can be made in it (its threads' stacks, sized from the stack limit, are larger than any address
// space).
struct Played {
    bool ended_after_saving = false;
    bool downloaded = false;
    std::string said;
};

Played PlayTheDownloadingGame(bool no_threads, const char* lang = "en_US.UTF-8") {
    test_support::HttpTestServer server;
    server.Route("/got.txt", HttpTestResponse::Body("arrived"));
    test_support::TempDir folder;
    test_support::TempDir logs;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({Cmd(CommandCode::kOpenUrlOrDownload, {kWait, 0}, 0,
                                             {server.Url("/got.txt"), "got.txt"}),
                                         Cmd(CommandCode::kSaveOrLoadSlot, {0, 2})})})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || dup2(out, STDERR_FILENO) < 0) _exit(97);
        if (chdir(folder.path().c_str()) != 0) _exit(99);
        if (no_threads) {
            // The C library sizes every new thread's stack by this limit.
            rlimit stack{};
            getrlimit(RLIMIT_STACK, &stack);
            stack.rlim_cur = rlim_t(1) << 47;
            if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < stack.rlim_cur) _exit(96);
            if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(96);
        }
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        setenv("LANG", lang, 1);
        execl(test_support::PlayerExecutable(), test_support::PlayerExecutable(),
              static_cast<char*>(nullptr));
        _exit(98);
    }
    Played played;
    if (pid <= 0) return played;
    const fs::path saved = folder.path() / "Save" / "SaveData02.sav";
    played.ended_after_saving =
        test_support::EndPlayerOnceThere(pid, saved) == 0 && fs::exists(saved);
    played.downloaded = fs::exists(folder.path() / "got.txt");
    played.said = ReadIfThere(log);
    return played;
}

// No thread can be made in the player: the start, the sound, a download and a save go on
// without them. The download fails as it does without a connection, and each part that had to do
// without its thread says so (the font configuration, read ahead on a thread of its own, among
// them); the player plays on and ends as usual.
TEST(PlayerThreads, APlayerThatCanMakeNoThreadPlaysOnAndSaysSo) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory leaves no room to tell threads apart";
#endif
    const Played played = PlayTheDownloadingGame(true);
    EXPECT_TRUE(played.ended_after_saving) << played.said;
    EXPECT_FALSE(played.downloaded);
    EXPECT_NE(played.said.find("no thread could be made"), std::string::npos) << played.said;
    EXPECT_NE(played.said.find("download"), std::string::npos) << played.said;
    EXPECT_NE(played.said.find("the font configuration is read when the first font is made"),
              std::string::npos)
        << played.said;
}

// The same under a Japanese system: every line said of a missing thread, and of what is done
// without it, is in Japanese, the font configuration's too (said before the game's settings are
// read).
TEST(PlayerThreads, APlayerThatCanMakeNoThreadSaysSoInTheMessageLanguage) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory leaves no room to tell threads apart";
#endif
    const Played played = PlayTheDownloadingGame(true, "ja_JP.UTF-8");
    EXPECT_TRUE(played.ended_after_saving) << played.said;
    EXPECT_FALSE(played.downloaded);
    for (const char* line :
         {"pelta: "
          "スレッドを作れませんでした。フォント設定は最初のフォントを作るときに読み込みます\n",
          "pelta: スレッドを作れませんでした。ダウンロードは失敗します\n"})
        EXPECT_NE(played.said.find(line), std::string::npos) << line << "\nin\n" << played.said;
    EXPECT_EQ(played.said.find("no thread could be made"), std::string::npos) << played.said;
    // Every line the player said of a thread is one of the dictionary's.
    for (size_t at = played.said.find("pelta: "); at != std::string::npos;
         at = played.said.find("pelta: ", at + 1)) {
        const std::string line = played.said.substr(at, played.said.find('\n', at) - at);
        EXPECT_EQ(line.find(" thread"), std::string::npos) << line;
    }
}

// With its threads made, the same game downloads its file and nothing says a thread is missing.
TEST(PlayerThreads, APlayerWithItsThreadsSaysNothingOfThem) {
    const Played played = PlayTheDownloadingGame(false);
    EXPECT_TRUE(played.ended_after_saving) << played.said;
    EXPECT_TRUE(played.downloaded);
    EXPECT_EQ(played.said.find("no thread could be made"), std::string::npos) << played.said;
}

}  // namespace
