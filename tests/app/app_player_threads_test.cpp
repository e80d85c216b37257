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

// No thread can be made in the player (its threads' stacks, sized from the stack limit, are
// larger than any address space): the start, the sound, a download and a save go on without
// them. The download fails as it does without a connection, and each part that had to do without
// its thread says so; the player plays on and ends as usual.
TEST(PlayerThreads, APlayerThatCanMakeNoThreadPlaysOnAndSaysSo) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's shadow memory leaves no room to tell threads apart";
#endif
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
        // The C library sizes every new thread's stack by this limit.
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack.rlim_cur = rlim_t(1) << 47;
        if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < stack.rlim_cur) _exit(96);
        if (setrlimit(RLIMIT_STACK, &stack) != 0) _exit(96);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(test_support::PlayerExecutable(), test_support::PlayerExecutable(),
              static_cast<char*>(nullptr));
        _exit(98);
    }
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData02.sav"), 0)
        << ReadIfThere(log);
    EXPECT_TRUE(fs::exists(folder.path() / "Save" / "SaveData02.sav"));
    EXPECT_FALSE(fs::exists(folder.path() / "got.txt"));
    const std::string said = ReadIfThere(log);
    EXPECT_NE(said.find("no thread could be made"), std::string::npos) << said;
    EXPECT_NE(said.find("download"), std::string::npos) << said;
}

}  // namespace
