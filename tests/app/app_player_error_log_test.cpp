// The real player's error log when someone who may write into the game's folder puts a name of
// another file in the log's place while the game plays: the player never writes through it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "support/game_fixture.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

// A game that makes the folder "Ready" at once and, once the file "Go.txt" is there, makes an
// error: a copy of a file that is missing, which the error screen shows and logs.
nlohmann::json ErrorOnCueGame() {
    nlohmann::json game = test_support::SmallGame();
    const json commands = json::array({
        Cmd(CommandCode::kFileOperation, {1}, 0, {"Ready"}),
        Cmd(CommandCode::kStringOperation, {Self(1), 5 << 8, 0}, 0, {"<<GET_FILE_EXIST>>Go.txt"}),
        If({{Self(1), 1, 2 | 16}}),
        Case(1),
        Set(Self(99), 1, 1),
        Cmd(CommandCode::kFileOperation, {2}, 1, {"Missing.txt", "Copy.txt"}),
        EndIf(),
    });
    game["common_events"] = {{"events", json::array({Event(commands, 0x21, Self(99), 0)})}};
    return game;
}

ino_t InodeOf(const fs::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

// A second name of a file outside the game, linked as "Game_ErrorLog.txt" (hard) or pointing
// there (symbolic), during play: the error then goes to a log of its own under that name and
// the outside file keeps its bytes.
TEST(PlayerErrorLog, ALinkPutInTheLogsPlaceDuringPlayIsNotWrittenThrough) {
    for (const bool hard : {true, false}) {
        SCOPED_TRACE(hard ? "a hard link" : "a symbolic link");
        test_support::TempDir game;
        test_support::TempDir elsewhere;
        gamebuild::WriteGame(ErrorOnCueGame(), game.path(), game.path());
        const fs::path log = game.path() / "Game_ErrorLog.txt";
        const fs::path outside = elsewhere.path() / "outside.txt";
        std::ofstream(outside, std::ios::binary) << "keep";
        const fs::path said = elsewhere.path() / "stderr.txt";
        const pid_t pid = test_support::StartPlayerLogging(game.path(), said);
        ASSERT_GT(pid, 0);
        // The start, which deletes the log, is through once the game made its folder.
        const bool playing = test_support::WaitWhilePlayerRuns(
            pid, [&] { return fs::is_directory(game.path() / "Ready"); },
            "the game's folder Ready");
        if (hard)
            fs::create_hard_link(outside, log);
        else
            fs::create_symlink(outside, log);
        std::ofstream(game.path() / "Go.txt") << "go";
        test_support::WaitWhilePlayerRuns(
            pid,
            [&] {
                return ReadIfThere(log).find("Missing.txt") != std::string::npos ||
                       ReadIfThere(outside) != "keep";
            },
            "the missing file's error");
        kill(pid, SIGTERM);
        EXPECT_EQ(test_support::WaitForExit(pid), 0) << ReadIfThere(said);
        EXPECT_TRUE(playing) << ReadIfThere(said);
        EXPECT_EQ(ReadIfThere(outside), "keep");
        EXPECT_FALSE(fs::is_symlink(log));
        EXPECT_NE(InodeOf(log), InodeOf(outside));
        EXPECT_NE(ReadIfThere(log).find("Missing.txt => Copy.txt\r\r\n"), std::string::npos)
            << ReadIfThere(log);
    }
}

}  // namespace
