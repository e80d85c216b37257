// The real player on a machine whose sound library finds no device: the search for one, with
// the library's complaints on the error output, happens once per run of the player, not again
// at every return to the title.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

// How the game last went back to its title (0 not yet, 2 by the event command), a system value
// kept across the return.
constexpr int32_t kResetHistory = 9'000'120;

int CountOf(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

// What the player wrote on its error output while it played a game that returns to the title
// once when `returns` (before the return, the reset value 0 is below 1), then saves (and is
// ended then).
std::string PlayReturningToTheTitle(bool returns) {
    test_support::TempDir folder;
    test_support::TempDir logs;
    json game = save_test::SaveGame();
    game["common_events"] = {
        {"events",
         json::array({RunOnce({If({{kResetHistory, returns ? 1 : 0, 0x14}}),  // <, literal
                               Case(1, 0), Cmd(CommandCode::kReturnToTitle, {}, 1), EndIf(0),
                               Cmd(CommandCode::kSaveOrLoadSlot, {0, 2})})})}};
    gamebuild::WriteGame(game, folder.path(), folder.path());
    // A configuration of the sound library that names no device at all, as on a machine
    // without a sound card.
    const fs::path config = logs.path() / "no-devices.conf";
    std::ofstream(config) << "\n";
    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = test_support::StartPlayerLogging(
        folder.path(), log, test_support::PlayerExecutable(),
        {{"SDL_AUDIODRIVER", "alsa"}, {"ALSA_CONFIG_PATH", config.c_str()}});
    EXPECT_EQ(test_support::EndPlayerOnceThere(pid, folder.path() / "Save" / "SaveData02.sav"), 0);
    EXPECT_TRUE(fs::exists(folder.path() / "Save" / "SaveData02.sav"));
    return test_support::ReadIfThere(log);
}

TEST(PlayerSoundDevice, AReturnToTheTitleDoesNotSearchForASoundDeviceAgain) {
    const std::string once = PlayReturningToTheTitle(false);
    const int lines = CountOf(once, "ALSA lib");
    if (lines == 0) GTEST_SKIP() << "the sound library says nothing here:\n" << once;
    const std::string returned = PlayReturningToTheTitle(true);
    EXPECT_EQ(CountOf(returned, "ALSA lib"), lines) << returned;
}

}  // namespace
