// The real player whose game ends or restarts while its sound font is still being read (its
// reads of the font slowed to a tenth of a second each, so the read would take minutes): the
// player does not wait for the read, yet it ends with the game's own status, and a restart the
// game asked for starts the game again.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game_description.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/audio/midi.h"
#include "save/save_test_game.h"
#include "support/movie_writer.h"
#include "support/player_process.h"
#include "support/sanitizer_build.h"
#include "support/system_sound_list.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

using test_support::ReadIfThere;

constexpr int32_t kPlayBgm = 0x00;  // action 0 play, kind 0
constexpr int32_t kRunsSeen = 2'000'001;
constexpr int32_t kOne = 2'000'000;
constexpr int32_t kSlotVariable = 2'000'003;

// The movie's size: its frames are the only requests of this many bytes (4 a pixel).
constexpr int kMovieWidth = 328, kMovieHeight = 232;

// The file the player makes once its read of the font has begun, in the game's folder, where
// the game can see it.
constexpr const char* kFontOpened = "FontOpened.txt";

// Commands (at `indent`) that play the first BGM once, then, once the font's read has begun, run
// `then` (indented one more) once.
json OnceTheFontIsRead(json then, int indent) {
    json commands = json::array({
        If({{Self(2), 0, 2 | 16}}, indent),
        Case(1, indent),
        Cmd(CommandCode::kSound, {kPlayBgm, 0}, indent + 1),
        Set(Self(2), 1, indent + 1),
        EndIf(indent),
        Cmd(CommandCode::kStringOperation, {Self(1), 5 << 8, 0}, indent,
            {std::string("<<GET_FILE_EXIST>>") + kFontOpened}),
        If({{Self(1), 1, 2 | 16}}, indent),
        Case(1, indent),
        Set(Self(99), 1, indent + 1),
    });
    for (json& command : then) commands.push_back(std::move(command));
    commands.push_back(EndIf(indent));
    return commands;
}

// Writes in `folder` the game whose first BGM is a MIDI song and whose auto-run event runs
// `commands` each frame until it sets its self variable 99, with its settings naming `font`.
void WriteMidiGame(const fs::path& folder, const std::string& font, json commands) {
    json game = save_test::SaveGame();
    game["system_database"]["types"][1] = test_support::SystemSoundList("BGM", "song.mid");
    game["settings"]["set_bytes"]["3"] = 1;  // the game uses MIDI
    game["common_events"] = {
        {"events", json::array({Event(std::move(commands), 0x21, Self(99), 0)})}};
    gamebuild::WriteGame(game, folder, folder);
    fs::copy_file(fs::path(PELTA_SOURCE_DIR) / "tests/kit/data/sound/two_voices_abc.mid",
                  folder / "Data/song.mid");
    std::ofstream(folder / "Game.ini", std::ios::binary)
        << "[DEFAULT]\r\nStart=0\r\nSoundFont=" << font << "\r\n";
}

// The player on the game in `folder`, its font read slowly, with `more` changes; its standard
// error goes to `log`.
pid_t StartWithTheFontReadSlowly(const fs::path& folder, const fs::path& log,
                                 std::vector<test_support::EnvironmentChange> more = {}) {
    const std::string opened = (folder / kFontOpened).string();
    std::vector<test_support::EnvironmentChange> changes = {
        {"LD_PRELOAD", PELTA_SLOW_FILE_LIBRARY},
        {"PELTA_SLOW_FILE", ".sf2"},
        {"PELTA_SLOW_FILE_WAIT_MS", "100"},
        {"PELTA_SLOW_FILE_OPENED", opened.c_str()}};
    changes.insert(changes.end(), more.begin(), more.end());
    return test_support::StartPlayerLogging(folder, log, test_support::PlayerExecutable(), changes);
}

// A game that plays its MIDI music and, with the font's read begun, fails for want of memory
// (one request refused: the first frame of a movie it shows) ends at once, with status 1 as
// such a game ends, although the font is still being read.
TEST(PlayerSoundFontStillRead, AGameThatFailsEndsWithItsStatus) {
#ifdef PELTA_ADDRESS_SANITIZER
    GTEST_SKIP() << "the sanitizer's allocator in the player cannot be replaced by a preload";
#endif
    const std::string font = kit::FindDefaultSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font";
    test_support::TempDir folder;
    test_support::TempDir logs;
    WriteMidiGame(folder.path(), font,
                  OnceTheFontIsRead(
                      json::array({Cmd(CommandCode::kPicture,
                                       {0, 1, 0, 1, 1, 1, 255, 10, 10, 100, 0, 0, 6579300, 0, 1}, 1,
                                       {"Movie/clip.avi"}),
                                   Cmd(CommandCode::kSaveOrLoadSlot, {0, 1}, 1)}),
                      0));
    fs::create_directories(folder.path() / "Data/Movie");
    test_support::TestMovieFormat format;
    format.width = kMovieWidth;
    format.height = kMovieHeight;
    ASSERT_TRUE(test_support::WriteTestMovie((folder.path() / "Data/Movie/clip.avi").string(), 10,
                                             {}, format));
    const std::string preload =
        std::string(PELTA_SLOW_FILE_LIBRARY) + ":" + PELTA_REFUSE_ALLOCATION_LIBRARY;
    const std::string refused = std::to_string(kMovieWidth * kMovieHeight * 4);
    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = StartWithTheFontReadSlowly(
        folder.path(), log,
        {{"LD_PRELOAD", preload.c_str()}, {"PELTA_REFUSE_ALLOCATION_SIZE", refused.c_str()}});
    ASSERT_GT(pid, 0);
    // The error screen shows the error (it is logged first) and waits for the player, who
    // closes the game.
    const fs::path error_log = folder.path() / "Game_ErrorLog.txt";
    const bool logged = test_support::WaitWhilePlayerRuns(
        pid,
        [&] { return ReadIfThere(error_log).find("--------------------") != std::string::npos; },
        "the error in the error log");
    kill(pid, SIGTERM);
    // Far less than the font's read would take, and generous on a loaded machine.
    EXPECT_EQ(test_support::WaitForExit(pid, 60), 1) << ReadIfThere(log);
    EXPECT_TRUE(logged) << ReadIfThere(log);
    EXPECT_FALSE(fs::exists(folder.path() / "Save/SaveData01.sav")) << "the game went on";
}

// A game that plays its MIDI music and then, with the font's read begun, asks for a restart
// starts again (a variable written into a save slot tells the second run), and ends.
TEST(PlayerSoundFontStillRead, ARestartAskedForStartsTheGameAgain) {
    const std::string font = kit::FindDefaultSoundFont();
    if (font.empty()) GTEST_SKIP() << "no General MIDI sound font";
    test_support::TempDir folder;
    test_support::TempDir logs;
    json commands = json::array({
        Cmd(CommandCode::kReadSaveVariable, {kRunsSeen, 1, kSlotVariable, 0}),
        If({{kRunsSeen, 0, 2 | 16}}),
        Case(1),
    });
    for (json& command : OnceTheFontIsRead(
             json::array({Set(kOne, 1, 2),
                          Cmd(CommandCode::kWriteSaveVariable, {kOne, 1, kSlotVariable, 0}, 2),
                          Cmd(CommandCode::kFileOperation, {1}, 2, {"FirstRun"}),
                          Cmd(CommandCode::kRestartGame, {}, 2)}),
             1))
        commands.push_back(std::move(command));
    for (json command : {Else(), Cmd(CommandCode::kFileOperation, {1}, 1, {"SecondRun"}),
                         Cmd(CommandCode::kEndGame, {}, 1), EndIf()})
        commands.push_back(std::move(command));
    WriteMidiGame(folder.path(), font, std::move(commands));
    const fs::path log = logs.path() / "stderr.txt";
    const pid_t pid = StartWithTheFontReadSlowly(folder.path(), log);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(test_support::WaitForExit(pid, 60), 0) << ReadIfThere(log);
    EXPECT_TRUE(fs::is_directory(folder.path() / "FirstRun"));
    EXPECT_TRUE(fs::is_directory(folder.path() / "SecondRun")) << ReadIfThere(log);
}

}  // namespace
