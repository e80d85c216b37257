// The player executable shows a movie through the movie module next to it; a player whose module
// is missing reports the movie as it reports any movie it cannot read (the error screen, which
// the game goes on from once the player dismisses it) and says why on its error output and in
// its error log, in the language of its messages.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/movie_writer.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

TEST(PlayerMovies, TheModuleNextToThePlayerShowsTheMovieAndAMissingOneFailsItAlone) {
    struct Case {
        const char* what;
        bool module_beside;  // false: the player copied alone into a folder of its own
        const char* lang;
        // The error output's line and the reason the error log gives, in that language.
        const char* line;
        const char* reason;
    };
    const Case cases[] = {
        {"the player of the build, its module beside it", true, "en_US.UTF-8", "", ""},
        {"the player alone in a folder", false, "en_US.UTF-8", "pelta: movies cannot be played: ",
         "Movie/clip.avi cannot be shown: movies cannot be played: the movie module "
         "(pelta-movie.so) is missing or refused\r\r\n"},
        {"the player alone in a folder, in Japanese", false, "ja_JP.UTF-8",
         "pelta: 動画を再生できません: pelta-movie.so: このビルドのモジュールが見つかりません",
         "動画を再生できません: "
         "動画モジュール（pelta-movie.so）が見つからないか、使えません\r\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::TempDir folder;
        test_support::TempDir elsewhere;
        fs::path player = test_support::PlayerExecutable();
        if (!c.module_beside) {
            fs::copy_file(player, elsewhere.path() / "pelta");
            player = elsewhere.path() / "pelta";
        }
        // Picture 1 shows the movie, then slot 1 is saved: the game went on past the movie.
        json game = save_test::SaveGame();
        game["common_events"] = {
            {"events", json::array({RunOnce({
                           Cmd(CommandCode::kPicture,
                               {0, 1, 0, 1, 1, 1, 255, 10, 10, 100, 0, 0, 6579300, 0, 1}, 0,
                               {"Movie/clip.avi"}),
                           Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}),
                       })})}};
        gamebuild::WriteGame(game, folder.path(), folder.path());
        fs::create_directories(folder.path() / "Data/Movie");
        ASSERT_TRUE(
            test_support::WriteTestMovie((folder.path() / "Data/Movie/clip.avi").string(), 10));
        const fs::path log = elsewhere.path() / "stderr.txt";
        const pid_t pid = test_support::StartPlayerLogging(
            folder.path(), log, player,
            {{"LC_ALL", nullptr}, {"LC_MESSAGES", nullptr}, {"LANG", c.lang}});
        ASSERT_GT(pid, 0);
        // The save, or the error screen, which waits for the player.
        const fs::path saved = folder.path() / "Save" / "SaveData01.sav";
        const fs::path error_log = folder.path() / "Game_ErrorLog.txt";
        EXPECT_EQ(test_support::EndPlayerOnceThereOrLogged(pid, saved, folder.path(), "clip.avi"),
                  0);
        const std::string errors = ReadIfThere(error_log);
        const std::string output = ReadIfThere(log);
        if (c.module_beside) {
            EXPECT_TRUE(fs::exists(saved)) << "the game went on past the movie";
            EXPECT_EQ(errors.find("clip.avi"), std::string::npos) << errors;
            EXPECT_EQ(output.find("movies cannot be played"), std::string::npos) << output;
        } else {
            EXPECT_NE(errors.find("Movie/clip.avi"), std::string::npos) << errors;
            EXPECT_NE(output.find(c.line), std::string::npos) << output;
            // The error screen's words suggest that memory ran out: the log says why beside them.
            EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
        }
    }
}

}  // namespace
