// The player executable saves on SDL's dummy video driver: a slot written by the save command
// and a slot made by a variable write, both complete files once the window closes.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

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
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, saved), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_GT(std::filesystem::file_size(saved), 100u);
    const std::filesystem::path written = folder.path() / "Save" / "SaveData01.sav";
    ASSERT_TRUE(std::filesystem::exists(written));
    EXPECT_GT(std::filesystem::file_size(written), 100u) << "the slot's whole snapshot";
}

// A save changed outside the game, loaded by the game: the player renames it, reports it, and
// ends with a failure status like any start that finds a changed data file. The report waits on
// the screen until the window closes.
TEST(PlayerSaves, AChangedSaveEndsThePlayerWithAFailureStatus) {
    test_support::TempDir folder;
    json game = save_test::SaveGame();
    game["saves"] = json::array({{{"file", "Save/SaveData01.sav"}, {"key_seed", 3}}});
    game["common_events"] = {
        {"events", json::array({RunOnce({Cmd(CommandCode::kSaveOrLoadSlot, {1, 1})})})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const std::filesystem::path slot = folder.path() / "Save" / "SaveData01.sav";
    std::vector<uint8_t> bytes = save_test::ReadBytes(slot);
    ASSERT_GT(bytes.size(), 20u);
    bytes[2] = uint8_t(bytes[2] + 1);  // the check value no longer matches the body
    save_test::WriteBytes(slot, bytes);

    const pid_t pid = test_support::StartPlayer(folder.path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path renamed = slot.string() + ".broken";
    test_support::WaitWhilePlayerRuns(
        pid, [&] { return std::filesystem::exists(renamed); }, "the broken save's rename");
    kill(pid, SIGTERM);
    EXPECT_EQ(test_support::WaitForExit(pid), 1);
    EXPECT_TRUE(std::filesystem::exists(renamed));
}

// A player killed between making a save's temporary file and renaming it leaves the temporary
// behind, a whole save each. The next write of that slot removes the ones beside it (left here
// before the player started, as a killed player leaves them) and no other file.
TEST(PlayerSaves, AWrittenSlotTakesTheTemporariesOfKilledPlayersAway) {
    test_support::TempDir folder;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events", json::array({RunOnce({Cmd(CommandCode::kSaveOrLoadSlot, {0, 2})})})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    const std::filesystem::path saves = folder.path() / "Save";
    const std::vector<std::string> left = {"SaveData02.sav.tmp0aZ9kQ", "SaveData02.sav.tmpXYZ123"};
    const std::vector<std::string> others = {"SaveData02.sav.tmp12345", "SaveData03.sav.tmpXYZ123",
                                             "SaveData02.sav.bak", "notes.txt"};
    std::filesystem::create_directories(saves);
    for (const auto& names : {left, others}) {
        for (const std::string& name : names)
            save_test::WriteBytes(saves / name, std::vector<uint8_t>(1000, 7));
    }
    const pid_t pid = test_support::StartPlayer(folder.path());
    ASSERT_GT(pid, 0);
    const std::filesystem::path saved = saves / "SaveData02.sav";
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, saved), 0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    for (const std::string& name : left)
        EXPECT_FALSE(std::filesystem::exists(saves / name)) << name;
    for (const std::string& name : others)
        EXPECT_TRUE(std::filesystem::exists(saves / name)) << name;
}

}  // namespace
