// The real player reading text files in a game whose texts are in a code page: a sequence the
// code page refuses reads as one replacement character, and the text around it stays whole.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using namespace script;

// The string command reading file `name` into text place 5, or writing text place 5 to it.
json ReadIntoText5(const std::string& name) {
    return Cmd(CommandCode::kStringOperation, {Self(5), 5 << 8, 0}, 0, {name});
}
json WriteText5(const std::string& name) {
    return Cmd(CommandCode::kStringOperation, {Self(5), 6 << 8, 0}, 0, {name});
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(PlayerCodePage, AKoreanGameReadsRefusedPairsInItsFilesAsOneCharacter) {
    // 0xA2 0xE8 is a pair code page 949 does not assign; glibc's converter takes it before it
    // refuses it, which made the read step past the text and end the player with SIGSEGV.
    struct Case {
        const char* name;
        std::string bytes;
        std::string written;  // the text written back in code page 949: U+FFFD becomes "?"
    };
    const Case cases[] = {
        {"start", "\xa2\xe8xyz", "?xyz"},
        {"middle", "ab\xa2\xe8\xb0\xa1yz", "ab?\xb0\xa1yz"},
        {"end", "abc\xa2\xe8", "abc?"},
        {"half", "abc\xa2", "abc?"},
    };
    test_support::TempDir game;
    test_support::TempDir logs;
    json commands = json::array();
    for (const Case& c : cases) {
        WriteFile(game.path() / "in" / (std::string(c.name) + ".txt"), c.bytes);
        commands.push_back(ReadIntoText5("in/" + std::string(c.name) + ".txt"));
        commands.push_back(WriteText5("out/" + std::string(c.name) + ".txt"));
    }
    commands.push_back(Cmd(CommandCode::kStringOperation, {Self(6), 0, 0}, 0, {"done"}));
    commands.push_back(Cmd(CommandCode::kStringOperation, {Self(6), 6 << 8, 0}, 0, {"done.txt"}));
    json description = test_support::CompleteGame(Game(json::array({RunOnce(commands)})));
    // Code-page index 2: the game's texts are in code page 949.
    description["settings"] = {{"utf8", false}, {"code_page", 949}, {"set_bytes", {{"17", 2}}}};
    gamebuild::WriteGame(description, game.path(), game.path());

    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = test_support::StartPlayerLogging(
        game.path(), log, test_support::PlayerExecutable(),
        {{"LC_ALL", nullptr}, {"LC_CTYPE", nullptr}, {"LANG", "en_US.UTF-8"}});
    ASSERT_GT(pid, 0);
    // Until the game has written its last file, or the player has ended on its own.
    const fs::path done = game.path() / "done.txt";
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!fs::exists(done) && std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (ended) {
        ADD_FAILURE() << "the player ended before the game wrote its files"
                      << (WIFSIGNALED(status) ? ", by signal " + std::to_string(WTERMSIG(status))
                                              : std::string())
                      << "\n"
                      << test_support::ReadIfThere(log);
    } else {
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid), 0) << test_support::ReadIfThere(log);
    }
    for (const Case& c : cases) {
        EXPECT_EQ(test_support::ReadIfThere(game.path() / "out" / (std::string(c.name) + ".txt")),
                  c.written)
            << c.name;
    }
    EXPECT_EQ(test_support::ReadIfThere(done), "done");
}

}  // namespace
