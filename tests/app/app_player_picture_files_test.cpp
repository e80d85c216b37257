// The player executable shows pictures from BMP files, and says why a picture file it cannot
// read was refused.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "save/save_test_game.h"
#include "support/player_process.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

// The player shows a picture from a BMP file (an ImageMagick one with an alpha mask) and goes
// on; a picture file in a format it does not read ends on the error screen as before, and the
// error log and the error output say what the file is instead of leaving memory suspected.
TEST(PlayerPictureFiles, ABmpPictureShowsAndAnUnreadableFormatSaysWhy) {
    struct Case {
        const char* name;
        bool readable;
    };
    const Case cases[] = {{"Picture/shown.bmp", true}, {"Picture/drawn.gif", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir folder;
        test_support::TempDir elsewhere;
        json game = save_test::SaveGame();
        game["common_events"] = {
            {"events",
             json::array({RunOnce({
                 Cmd(CommandCode::kPicture,
                     {0, 1, 0, 1, 1, 1, 255, 10, 10, 100, 0, 0, 6579300, 0, 1}, 0, {c.name}),
                 Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}),
             })})}};
        gamebuild::WriteGame(game, folder.path(), folder.path());
        fs::create_directories(folder.path() / "Data/Picture");
        const fs::path file = folder.path() / "Data" / c.name;
        if (c.readable) {
            fs::copy_file(fs::path(PELTA_TEST_DATA_DIR).parent_path().parent_path() /
                              "kit/data/gfx/bmp/alpha_v5.bmp",
                          file);
        } else {
            std::ofstream(file, std::ios::binary) << "GIF89a\x01\x00\x01\x00";
        }
        const fs::path log = elsewhere.path() / "stderr.txt";
        const pid_t pid = test_support::StartPlayerLogging(folder.path(), log);
        ASSERT_GT(pid, 0);
        // The save, or the error screen, which waits for the player.
        const fs::path saved = folder.path() / "Save" / "SaveData01.sav";
        const fs::path error_log = folder.path() / "Game_ErrorLog.txt";
        EXPECT_EQ(
            test_support::EndPlayerOnceThereOrLogged(pid, saved, folder.path(), "cannot be shown"),
            0);
        const std::string errors = ReadIfThere(error_log);
        const std::string output = ReadIfThere(log);
        if (c.readable) {
            EXPECT_TRUE(fs::exists(saved)) << "the game went on past the picture";
            EXPECT_EQ(errors.find(c.name), std::string::npos) << errors;
        } else {
            const std::string reason =
                std::string(c.name) +
                " cannot be shown: not an image in a format that can be read (PNG, JPEG, BMP or "
                "TIFF)";
            EXPECT_NE(errors.find(reason), std::string::npos) << errors;
            EXPECT_NE(output.find("pelta: "), std::string::npos) << output;
            EXPECT_NE(output.find(reason), std::string::npos) << output;
        }
    }
}

}  // namespace
