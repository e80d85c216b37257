// The restart command in the real player: a game that restarts itself once (a variable written
// into a save slot tells the second run) and then ends; the process, started again in place,
// exits with status 0.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;

constexpr int32_t kRunsSeen = 2'000'001;
constexpr int32_t kOne = 2'000'000;
constexpr int32_t kSlotVariable = 2'000'003;

TEST(PlayerRestart, AGameRestartsItselfOnceAndEnds) {
    test_support::TempDir folder;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({
                       Cmd(CommandCode::kReadSaveVariable, {kRunsSeen, 1, kSlotVariable, 0}),
                       If({{kRunsSeen, 0, 2 | 16}}),
                       Case(1),
                       Set(kOne, 1, 1),
                       Cmd(CommandCode::kWriteSaveVariable, {kOne, 1, kSlotVariable, 0}, 1),
                       Cmd(CommandCode::kFileOperation, {1}, 1, {"FirstRun"}),
                       Cmd(CommandCode::kRestartGame, {}, 1),
                       Else(),
                       Cmd(CommandCode::kFileOperation, {1}, 1, {"SecondRun"}),
                       Cmd(CommandCode::kEndGame, {}, 1),
                       EndIf(),
                   })})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const pid_t pid = test_support::StartPlayer(folder.path());
    ASSERT_GT(pid, 0);
    // -1 also when it did not end, or ended by a signal.
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "FirstRun"));
    EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "SecondRun"));
}

}  // namespace
