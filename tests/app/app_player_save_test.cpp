// The player executable saves on SDL's dummy video driver: a slot written by the save command
// and a slot made by a variable write, both complete files once the window closes.

#include <gtest/gtest.h>
#include <signal.h>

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

TEST(PlayerSaves, TheSaveCommandsWriteTheirSlotsInTheRealPlayer) {
    test_support::TempDir folder;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({
                       Set(2'000'000, 7),
                       Cmd(CommandCode::kWriteSaveVariable, {2'000'000, 1, 2'000'003, 0}),
                       Cmd(CommandCode::kSaveOrLoadSlot, {0, 2}),
                   })})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const pid_t pid = test_support::StartPlayer(folder.path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path saved = folder.path() / "Save" / "SaveData02.sav";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline && !std::filesystem::exists(saved))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(std::filesystem::file_size(saved), 100u);
    const std::filesystem::path written = folder.path() / "Save" / "SaveData01.sav";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_GT(std::filesystem::file_size(written), 100u) << "the slot's whole snapshot";
}

}  // namespace
