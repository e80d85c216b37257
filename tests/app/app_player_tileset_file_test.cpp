// The real player with a tile-set file it cannot use: the game goes on (its maps without tile
// sets), and the error output and the error log name the file, since no box does, in the
// language of the player's messages (Japanese on a Japanese system, for a game whose messages
// are Japanese).

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>

#include "core/datafile/message_format.h"
#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/message_text.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

TEST(PlayerTilesetFile, AnUnusableTileSetFileIsNamedAndTheGamePlaysOn) {
    struct Case {
        const char* what;
        bool remove;          // the file is not there at all
        int version;          // else its version byte (0 keeps the one gamebuild writes)
        const char* message;  // the line's message, "%s" the file
        const char* english;  // the same in English
    };
    const Case cases[] = {
        {"missing", true, 0, "%s がないか読めません: タイルセットを読み込みませんでした",
         "%s is missing or cannot be read: its tile sets were not loaded"},
        {"an unknown format", false, 0x40,
         "%s はこのプレイヤーが読めない形式のタイルセットです: "
         "タイルセットを読み込みませんでした",
         "%s holds tile sets in a format this player does not read: its tile sets were not "
         "loaded"},
    };
    for (const auto& [lang, language] :
         {std::pair<const char*, int>{"ja_JP.UTF-8", 0}, {"en_US.UTF-8", 1}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " under LANG=" + lang);
            test_support::TempDir folder;
            test_support::TempDir logs;
            json game = save_test::SaveGame();
            if (c.version != 0) game["tilesets"]["version"] = c.version;
            // Half a second of frames after the start, then a save: the game played on.
            game["common_events"] = {
                {"events", json::array({RunOnce({Cmd(CommandCode::kWait, {30}),
                                                 Cmd(CommandCode::kSaveOrLoadSlot, {0, 2})})})}};
            gamebuild::WriteGame(game, folder.path(), folder.path());
            const fs::path file = fs::canonical(folder.path()) / "Data/BasicData/TileSetData.dat";
            if (c.remove) {
                ASSERT_TRUE(fs::remove(file));
            }
            const fs::path log = logs.path() / "stderr.txt";
            const pid_t pid = test_support::StartPlayerLogging(
                folder.path(), log, test_support::PlayerExecutable(),
                {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", lang}});
            ASSERT_GT(pid, 0);
            const fs::path saved = folder.path() / "Save" / "SaveData02.sav";
            EXPECT_EQ(test_support::EndPlayerOnceThere(pid, saved), 0);
            EXPECT_TRUE(fs::exists(saved)) << "the game did not play on";
            const std::string line = FormatMessageText(
                test_support::MessageTextIn(language, c.message), {file.string()});
            if (language == 1) {
                EXPECT_EQ(line, FormatMessageText(c.english, {file.string()}));
            }
            const std::string output = test_support::ReadIfThere(log);
            EXPECT_NE(output.find("pelta: " + line + "\n"), std::string::npos) << output;
            const std::string error_log =
                test_support::ReadIfThere(folder.path() / "Game_ErrorLog.txt");
            EXPECT_NE(error_log.find(line), std::string::npos) << error_log;
        }
    }
}

}  // namespace
