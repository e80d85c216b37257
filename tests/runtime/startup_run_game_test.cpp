// The start-up, the main loop and the shut-down of a whole game written into a temporary folder,
// played on the headless backend through the player's wiring (the frame driver): what the start
// reads and when, its start mark in "Game.ini", what a load that fails shows, and what it leaves
// behind. The headless display reports each frame it presents; the tests change the game's files
// or report errors there, at moments of the start.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "data/settings/game_settings.h"
#include "game_description.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/interpreter_script_support.h"
#include "kit/files/host_files.h"
#include "kit/system/stop_signal.h"
#include "kit/text/face_registry.h"
#include "kit/text/fonts.h"
#include "messages/message_dictionary.h"
#include "runtime/startup/run_game.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

// A database of one type, one row and one integer item holding `value`.
json OneCellDatabase(int32_t value) {
    const json item = json::object({{"name", "Value"}, {"kind", "int"}});
    const json row = json::object({{"cells", json::array({value})}});
    const json type = json::object(
        {{"name", "Type"}, {"items", json::array({item})}, {"rows", json::array({row})}});
    return json::object({{"types", json::array({type})}});
}

// A game whose user database holds `value` in its one cell, with `events` empty common events.
json GameWith(int32_t value, int events) {
    json list = json::array();
    for (int i = 0; i < events; ++i) list.push_back(Event(json::array()));
    json description = Game(list);
    description["user_database"] = OneCellDatabase(value);
    return description;
}

int32_t UserCell() {
    return DbGetInt(UserDB(), 0, 0, 0);
}

// A data file whose check value does not match its body (the seeds make it checked).
json Damaged(json file) {
    file["form"] = "scrambled";
    file["seeds"] = json::array({11, 22, 33});
    file["wrong_check"] = true;
    return file;
}

// The user database and common events of another game, written aside, to replace those of a
// game while it starts or runs: only a read after the change sees them.
class OtherData {
  public:
    OtherData(int32_t value, int events) {
        gamebuild::WriteGame(test_support::CompleteGame(GameWith(value, events)), dir_.path(),
                             dir_.path());
    }
    void CopyInto(const test_support::FrameDriver& game) const {
        for (const char* name : {"DataBase.project", "DataBase.dat", "CommonEvent.dat"}) {
            fs::copy_file(dir_.path() / "Data/BasicData" / name,
                          game.PathOf(std::string("Data/BasicData/") + name),
                          fs::copy_options::overwrite_existing);
        }
    }

  private:
    test_support::TempDir dir_;
};

std::vector<std::string> ErrorBoxes(test_support::FrameDriver& game) {
    std::vector<std::string> texts;
    for (const auto& box : game.Backend().MessageBoxes()) {
        if (box.caption == "Error!") texts.push_back(box.text);
    }
    return texts;
}

// The first read of the databases comes before the loading screen's gauge moves on; test play
// reads them again while the game is set up, a normal start does not.
TEST(StartUp, DatabasesAreReadOnceAndTwiceInTestPlay) {
    for (const bool test_play : {false, true}) {
        SCOPED_TRACE(test_play);
        test_support::FrameDriverOptions options;
        if (test_play) options.arguments = {"Test_Of_Main"};
        test_support::FrameDriver game(GameWith(1234, 1), options);
        const OtherData other(5678, 1);
        bool changed = false;
        game.Backend().OnPresent([&](uint64_t) {
            if (!changed && UserCell() == 1234) {
                other.CopyInto(game);
                changed = true;
            }
        });
        EXPECT_EQ(game.Run(3), 0);
        game.Backend().OnPresent(nullptr);
        EXPECT_TRUE(changed);
        EXPECT_EQ(UserCell(), test_play ? 5678 : 1234);
        EXPECT_EQ(game.FramesRun(), 3);
        if (test_play) {
            EXPECT_EQ(Game().control.TitleInfoMode, 1);
        }
        EXPECT_EQ(ShutdownGame(0), 0);
    }
}

// The variable database is read with the others and not read again while the game is set up:
// a change of its files after that first read is not seen by a normal start; test play reads
// the databases a second time, and sees it.
TEST(StartUp, TheVariableDatabaseIsReadOnceAndTwiceInTestPlay) {
    for (const bool test_play : {false, true}) {
        SCOPED_TRACE(test_play);
        test_support::FrameDriverOptions options;
        if (test_play) options.arguments = {"Test_Of_Main"};
        json description = GameWith(1, 1);
        description["variable_database"] = OneCellDatabase(1234);
        test_support::FrameDriver game(description, options);
        test_support::TempDir other;
        json other_description = GameWith(1, 1);
        other_description["variable_database"] = OneCellDatabase(5678);
        gamebuild::WriteGame(test_support::CompleteGame(other_description), other.path(),
                             other.path());
        bool changed = false;
        game.Backend().OnPresent([&](uint64_t) {
            if (!changed && DbGetInt(VariableDB(), 0, 0, 0) == 1234) {
                for (const char* name : {"CDataBase.project", "CDataBase.dat"}) {
                    fs::copy_file(other.path() / "Data/BasicData" / name,
                                  game.PathOf(std::string("Data/BasicData/") + name),
                                  fs::copy_options::overwrite_existing);
                }
                changed = true;
            }
        });
        EXPECT_EQ(game.Run(3), 0);
        game.Backend().OnPresent(nullptr);
        EXPECT_TRUE(changed);
        EXPECT_EQ(DbGetInt(VariableDB(), 0, 0, 0), test_play ? 5678 : 1234);
        EXPECT_EQ(ShutdownGame(0), 0);
    }
}

TEST(StartUp, MissingDataFolderFailsWithItsMessage) {
    test_support::FrameDriver game(json::object());
    fs::remove_all(game.PathOf("Data"));
    EXPECT_EQ(game.Run(3), -1);
    ASSERT_EQ(game.Backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(game.Backend().MessageBoxes()[0].caption, "Error!");
    EXPECT_NE(game.Backend().MessageBoxes()[0].text.find(game.GameFolder().string() + "/Data/"),
              std::string::npos);
    // The settings were never read: the record never got its defaults.
    EXPECT_TRUE(GameSettings().Bytes.empty());
    EXPECT_EQ(ShutdownGame(-1), 1);
}

TEST(StartUp, DataFolderFromTheCommandLine) {
    test_support::FrameDriverOptions options;
    options.arguments = {"-f", "Other"};
    test_support::FrameDriver game(json::object(), options);
    fs::rename(game.PathOf("Data"), game.PathOf("Other"));
    EXPECT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.FramesRun(), 3);
    EXPECT_EQ(Game().globals.DataFolderName, "Other/");
}

// The game's own font files, beside the program and in its data folder, are registered for the
// run from the game's folder, whatever folder the player was started in: a face the game names
// is drawn from the game's file, not from a system face of the same name or the default face.
TEST(StartUp, TheGamesOwnFontsAreFoundInItsFoldersWhateverTheCurrentFolder) {
    const auto bytes_of = [](const char* path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    test_support::FrameDriverOptions options;
    options.files = {
        {"Data/Game Font.ttf", bytes_of("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf")},
        {"Own Font.otf", bytes_of("/usr/share/fonts/opentype/urw-base35/NimbusMonoPS-Regular.otf")},
    };
    for (const auto& [name, bytes] : options.files) ASSERT_GT(bytes.size(), 1000u) << name;
    // The folder the tests run in comes back however the test ends (the driver goes back to the
    // one it was started from).
    struct BackToTheFolder {
        std::string folder = kit::CurrentFolder();
        ~BackToTheFolder() { kit::SetCurrentFolder(folder); }
    } back_to_the_folder;
    test_support::TempDir elsewhere;
    fs::create_directories(elsewhere.path() / "Data");
    {
        test_support::FrameDriver game(json::object(), options);
        ASSERT_TRUE(kit::SetCurrentFolder(elsewhere.path().string()));
        std::vector<std::u16string> registered;
        std::optional<kit::FaceSource> data_face, program_face;
        EXPECT_EQ(game.Run(1,
                           [&](int) {
                               registered = Game().globals.PrivateFonts;
                               data_face = kit::Fonts().Registry().Resolve("DejaVu Sans Mono");
                               program_face = kit::Fonts().Registry().Resolve("Nimbus Mono PS");
                           }),
                  0);
        EXPECT_EQ(registered,
                  (std::vector<std::u16string>{u"Own Font.otf", u"Data/Game Font.ttf"}));
        ASSERT_TRUE(data_face);
        EXPECT_TRUE(fs::equivalent(fs::u8path(data_face->path), game.PathOf("Data/Game Font.ttf")))
            << data_face->path;
        ASSERT_TRUE(program_face);
        EXPECT_TRUE(fs::equivalent(fs::u8path(program_face->path), game.PathOf("Own Font.otf")))
            << program_face->path;
    }
}

// A data folder given as an absolute path is refused with its own message before anything is
// read or written, instead of being joined onto the game's folder ("game//tmp/x/").
TEST(StartUp, AnAbsoluteDataFolderIsRefused) {
    test_support::TempDir elsewhere;
    fs::create_directories(elsewhere.path() / "Other");
    test_support::FrameDriverOptions options;
    const std::string absolute = (elsewhere.path() / "Other").string();
    options.arguments = {"-f", absolute};
    test_support::FrameDriver game(json::object(), options);
    fs::remove(game.PathOf("Game.ini"));
    EXPECT_EQ(game.Run(3), -1);
    ASSERT_EQ(game.Backend().MessageBoxes().size(), 1u);
    EXPECT_EQ(game.Backend().MessageBoxes()[0].caption, "Error!");
    const std::string& text = game.Backend().MessageBoxes()[0].text;
    EXPECT_NE(text.find(" " + absolute), std::string::npos) << text;
    EXPECT_NE(text.find("-f"), std::string::npos) << text;
    EXPECT_EQ(text.find("//"), std::string::npos) << text;
    EXPECT_EQ(ShutdownGame(-1), 1);
    EXPECT_FALSE(fs::exists(game.PathOf("Game.ini")));
}

// A data folder that is there but holds no game ("-f ." in a game's folder, a folder of other
// files) is refused like a missing one, with its own message and what to do, before "Game.ini"
// is read or written. Its "BasicData" is found in any case, as the game's files are.
TEST(StartUp, ADataFolderWithoutAGameIsRefusedBeforeTheSettingsAreWritten) {
    const std::string no_game =
        "以下のフォルダにはゲームデータがありません（BasicData が見つかりません）、起動を中止しま"
        "す。\r\n\r\n %s";
    struct Case {
        const char* what;
        std::vector<std::string> arguments;
        // Changes the written game folder before the start.
        std::function<void(const test_support::FrameDriver&)> change;
        const char* refused;  // the data folder the refusal names, or null: the game plays
    };
    const Case cases[] = {
        {"the game's own folder as its data folder", {"-f", "."}, nullptr, "./"},
        {"a folder of other files",
         {"-f", "Other"},
         [](const test_support::FrameDriver& game) {
             fs::create_directories(game.PathOf("Other/MapData"));
             std::ofstream(game.PathOf("Other/BasicData.txt")) << "notes\n";
         },
         "Other/"},
        {"a data folder whose BasicData is written in lower case",
         {"-f", "Other"},
         [](const test_support::FrameDriver& game) {
             fs::rename(game.PathOf("Data"), game.PathOf("Other"));
             fs::rename(game.PathOf("Other/BasicData"), game.PathOf("Other/basicdata"));
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriverOptions options;
        options.arguments = c.arguments;
        test_support::FrameDriver game(json::object(), options);
        fs::remove(game.PathOf("Game.ini"));
        if (c.change) c.change(game);
        const int result = game.Run(3);
        if (c.refused == nullptr) {
            EXPECT_EQ(result, 0);
            EXPECT_EQ(game.FramesRun(), 3);
            EXPECT_EQ(ShutdownGame(result), 0);
            continue;
        }
        EXPECT_EQ(result, -1);
        ASSERT_EQ(game.Backend().MessageBoxes().size(), 1u);
        const std::string& text = game.Backend().MessageBoxes()[0].text;
        EXPECT_EQ(text.find(FormatMessageText(LookupMessageText(no_game),
                                              {game.GameFolder().string() + "/" + c.refused})),
                  0u)
            << text;
        EXPECT_NE(text.find("-f"), text.rfind("-f")) << "what to do follows: " << text;
        EXPECT_EQ(ShutdownGame(result), 1);
        EXPECT_FALSE(fs::exists(game.PathOf("Game.ini")));
    }
}

// Data that is there but cannot be read (a file under the archive's name that is no archive) is
// refused with its own message alone: what to do in a folder without a game is no help there.
TEST(StartUp, DataThatCannotBeReadIsRefusedWithoutTheGuidanceForAFolderWithoutAGame) {
    test_support::FrameDriver game(json::object());
    fs::remove_all(game.PathOf("Data"));
    std::ofstream(game.PathOf("Data.zorv"), std::ios::binary) << "PK\x03\x04 not an archive";
    EXPECT_EQ(game.Run(3), -1);
    ASSERT_EQ(game.Backend().MessageBoxes().size(), 1u);
    const std::string& text = game.Backend().MessageBoxes()[0].text;
    EXPECT_NE(text.find(game.PathOf("Data.zorv").string()), std::string::npos) << text;
    EXPECT_EQ(text.find("Data/ or Data.zorv"), std::string::npos) << text;
    EXPECT_EQ(text.find("Data フォルダか Data.zorv"), std::string::npos) << text;
    EXPECT_EQ(ShutdownGame(-1), 1);
}

// A stop asked for by a signal while the game starts (here before it): the boxes met on the way
// are answered for no one, and the start goes no further than its first write of "Game.ini":
// the window never opens, no frame runs, and the game ends as one whose window was closed, with
// status 0 and its settings written (where they can be).
TEST(StartUp, AStopSignalEndsTheStartAfterItsStartMark) {
    struct Case {
        const char* what;
        bool settings_writable;
        size_t boxes;  // the write errors of the start's mark and of the shut-down
    };
    const Case cases[] = {
        {"settings that can be written", true, 0},
        {"settings that cannot be written (a folder holds their name)", false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(json::object());
        fs::remove(game.PathOf("Game.ini"));
        if (!c.settings_writable) fs::create_directories(game.PathOf("Game.ini/kept"));
        kit::SetStopSignalForTest(SIGTERM);
        const int result = game.Run(3);
        const int status = ShutdownGame(result);
        kit::SetStopSignalForTest(0);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(game.FramesRun(), 0);
        EXPECT_EQ(game.Backend().PresentCount(), 0u) << "the window opened";
        EXPECT_EQ(game.Backend().MessageBoxes().size(), c.boxes);
        if (c.settings_writable) {
            EXPECT_NE(game.ReadFile("Game.ini").find("Start=0"), std::string::npos);
        }
    }
}

TEST(StartUp, CommonEventsThatCannotLoadEndTheStart) {
    test_support::FrameDriver game(json::object());
    fs::remove(game.PathOf("Data/BasicData/CommonEvent.dat"));
    EXPECT_EQ(game.Run(3), -1);
    EXPECT_EQ(game.FramesRun(), 0);
    EXPECT_EQ(ShutdownGame(-1), 1);
}

TEST(StartUp, StartMarkAcrossAStartThatNeverFinished) {
    test_support::FrameDriver game(json::object());
    std::ofstream(game.PathOf("Game.ini"), std::ios::binary) << "Start=1\r\nWindowModeFlag=0\r\n";
    // The start is caught while the mark is set: the window is not opened full screen, and the
    // mark is cleared once the window is open, before the game runs.
    std::string ini_in_game;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 1) ini_in_game = game.ReadFile("Game.ini");
    };
    EXPECT_EQ(game.Run(3, callbacks), 0);
    EXPECT_NE(ini_in_game.find("Start=0"), std::string::npos);
    ASSERT_GE(game.Backend().MessageBoxes().size(), 1u);
    // The notice names what the player can do with this runtime: the software mode in
    // "Game.ini", not a settings program it does not have.
    const std::string& notice = game.Backend().MessageBoxes()[0].text;
    EXPECT_EQ(notice.find("Config"), std::string::npos) << notice;
    EXPECT_NE(notice.find("SoftModeFlag=1"), std::string::npos) << notice;
    EXPECT_EQ(Game().globals.WindowMode, 1);
    EXPECT_FALSE(game.Backend().Settings().fullscreen);
    EXPECT_NE(game.ReadFile("Game.ini").find("WindowModeFlag=1"), std::string::npos);
}

TEST(StartUp, StartMarkIsSetWhileTheKitStarts) {
    test_support::FrameDriver game(json::object());
    // The first frame the window shows is the loading screen's, while the start goes on.
    std::string ini_at_first_frame;
    game.Backend().OnPresent([&](uint64_t count) {
        if (count == 1) ini_at_first_frame = game.ReadFile("Game.ini");
    });
    EXPECT_EQ(game.Run(3), 0);
    game.Backend().OnPresent(nullptr);
    EXPECT_NE(ini_at_first_frame.find("Start=1"), std::string::npos);
    EXPECT_NE(game.ReadFile("Game.ini").find("Start=0"), std::string::npos);
}

// Without a loading image every step of the loading screen (its fades and its gauge) draws the
// same black screen: the window is handed it once, and each later step shows that frame again
// instead of presenting the whole screen anew.
TEST(StartUp, ALoadingScreenWithoutImagesIsHandedToTheWindowOnce) {
    test_support::FrameDriver game(json::object());
    uint64_t new_frames_before_the_game = 0;
    uint64_t shown_again_before_the_game = 0;
    game.Backend().OnPresent([&](uint64_t count) {
        if (game.FramesRun() != 0) return;
        new_frames_before_the_game = count - game.Backend().RepeatCount();
        shown_again_before_the_game = game.Backend().RepeatCount();
    });
    EXPECT_EQ(game.Run(1), 0);
    game.Backend().OnPresent(nullptr);
    EXPECT_EQ(new_frames_before_the_game, 1u);
    EXPECT_GT(shown_again_before_the_game, 20u) << "every step still flips";
}

// A return to the title reads the databases and the common events again.
TEST(StartUp, ReturnToTitleRunsTheReinitialisationAgain) {
    test_support::FrameDriver game(GameWith(1234, 1));
    const OtherData other(5678, 2);
    EXPECT_EQ(game.Run(4,
                       [&](int frame) {
                           if (frame == 1) other.CopyInto(game);
                           if (frame == 2) Game().control.RunState = 0;
                       }),
              0);
    EXPECT_EQ(game.FramesRun(), 4);
    EXPECT_EQ(UserCell(), 5678);
    EXPECT_EQ(GameCommonEvents().Events.size(), 2u);
}

TEST(StartUp, TheErrorLogOfTheLastRunIsDeletedAtStart) {
    test_support::FrameDriver game(json::object());
    std::ofstream(game.PathOf("Game_ErrorLog.txt"), std::ios::binary)
        << "an error of the last run\r\r\n";
    EXPECT_EQ(game.Run(3), 0);
    EXPECT_FALSE(fs::exists(game.PathOf("Game_ErrorLog.txt")));
}

// A damaged data file found during the start is reported on the error screen, which stays quiet
// while the game does not run yet; when the load is fatal, the start shows it in a box instead,
// together with a quiet error reported earlier in the same stage of the start (setting the game
// up forgets those of the stage before it). In test play the databases are read at the start and
// again while the game is set up: the second read finds the variable database damaged. The tile
// sets are loaded once the run state is set: their error is on the error screen.
TEST(StartUp, FatalLoadsShowTheErrorTheStartKeptQuiet) {
    struct Case {
        const char* name;
        const char* part;  // the part of the description that is damaged
        const char* file;
        bool damaged_after_first_read;  // in test play, which reads the databases twice
        bool on_error_screen;
        bool earlier_error_shown;
    };
    const std::vector<Case> cases = {
        {"databases at start-up", "system_database", "SysDataBase.dat", false, false, true},
        {"variable database", "variable_database", "CDataBase.dat", true, false, false},
        {"common events", "common_events", "CommonEvent.dat", false, false, false},
        {"tile sets", "tilesets", "TileSetData.dat", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string part = c.part;
        const json damaged = Damaged(part == "variable_database" ? OneCellDatabase(1)
                                                                 : test_support::SmallGame()[part]);
        json description = json::object({{"user_database", OneCellDatabase(1234)}});
        test_support::TempDir aside;
        if (c.damaged_after_first_read) {
            json other = description;
            other[part] = damaged;
            gamebuild::WriteGame(test_support::CompleteGame(other), aside.path(), aside.path());
        } else {
            description[part] = damaged;
        }
        test_support::FrameDriverOptions options;
        if (c.damaged_after_first_read) options.arguments = {"Test_Of_Main"};
        test_support::FrameDriver game(description, options);
        bool replaced = false;
        game.Backend().OnPresent([&](uint64_t count) {
            // A quiet error of a load that went on, reported while the loading screen fades in.
            if (count == 1) ShowErrorScreen(false, "an earlier error", "", "");
            if (c.damaged_after_first_read && !replaced && UserCell() == 1234) {
                for (const char* ending : {".project", ".dat"}) {
                    const std::string name = std::string("Data/BasicData/CDataBase") + ending;
                    fs::copy_file(aside.path() / name, game.PathOf(name),
                                  fs::copy_options::overwrite_existing);
                }
                replaced = true;
            }
        });
        EXPECT_EQ(game.Run(3), -1);
        game.Backend().OnPresent(nullptr);
        EXPECT_EQ(replaced, c.damaged_after_first_read);
        const std::vector<std::string> boxes = ErrorBoxes(game);
        if (c.on_error_screen) {
            ASSERT_EQ(game.Errors().size(), 1u);
            EXPECT_NE(game.Errors()[0].line1.find(c.file), std::string::npos)
                << game.Errors()[0].line1;
            EXPECT_TRUE(boxes.empty());
            EXPECT_NE(game.ReadFile("Game_ErrorLog.txt").find(c.file), std::string::npos);
        } else {
            EXPECT_TRUE(game.Errors().empty());
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(c.file), std::string::npos) << boxes[0];
            EXPECT_EQ(boxes[0].find("an earlier error") != std::string::npos, c.earlier_error_shown)
                << boxes[0];
            // Nothing reached the error log: the error screen never showed it.
            EXPECT_FALSE(fs::exists(game.PathOf("Game_ErrorLog.txt")));
        }
        EXPECT_EQ(ShutdownGame(-1), 1);
    }
}

TEST(StartUp, AStartThatGoesOnShowsNoKeptErrors) {
    test_support::FrameDriver game(json::object());
    game.Backend().OnPresent([](uint64_t count) {
        if (count == 1) ShowErrorScreen(true, "quiet", "", "");
    });
    EXPECT_EQ(game.Run(3), 0);
    game.Backend().OnPresent(nullptr);
    EXPECT_TRUE(game.Backend().MessageBoxes().empty());
    EXPECT_EQ(ShutdownGame(0), 0);
}

// The first frame loads the start map; a map that cannot be loaded ends the game as a failure
// (its loader has said why).
TEST(StartUp, AStartMapThatCannotBeLoadedEndsWithFailure) {
    {
        test_support::FrameDriver game(json::object());
        fs::remove(game.PathOf("Data/MapData/Start.mps"));
        EXPECT_EQ(game.Run(3), -1);
        EXPECT_EQ(game.FramesRun(), 0);
        EXPECT_EQ(ShutdownGame(-1), 1);
    }
    // The same game with its start map runs.
    test_support::FrameDriver game(json::object());
    EXPECT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.FramesRun(), 3);
}

// Test play writes its progress to the runtime log; a normal start writes no log.
TEST(StartUp, TestPlayWritesItsProgressToTheRuntimeLog) {
    {
        test_support::FrameDriverOptions options;
        options.arguments = {"Test_Of_Main"};
        test_support::FrameDriver game(json::object(), options);
        EXPECT_EQ(game.Run(3), 0);
        AppendRuntimeLog("from the archive reader\n");
        EXPECT_EQ(ShutdownGame(0), 0);
        // Each line in the language of the messages when it was written: the game's settings
        // choose it once they are read.
        const std::string log = game.ReadFile("pelta.log");
        size_t at = 0;
        for (const char* line :
             {"Main 初期化開始\n", "ゲーム基本情報ファイル読み込み完了\n", "タイトル処理開始\n"}) {
            SCOPED_TRACE(line);
            const std::string translated = LookupMessageText(line);
            const size_t length = log.compare(at, translated.size(), translated) == 0
                                      ? translated.size()
                                      : std::string(line).size();
            EXPECT_TRUE(log.compare(at, length, translated) == 0 ||
                        log.compare(at, length, line) == 0)
                << log;
            at += length;
        }
        EXPECT_EQ(log.substr(at), "from the archive reader\n");
        // Closed at shut-down: later lines go nowhere.
        AppendRuntimeLog("after the end\n");
        EXPECT_EQ(game.ReadFile("pelta.log").find("after the end"), std::string::npos);
    }
    test_support::FrameDriver game(json::object());
    EXPECT_EQ(game.Run(3), 0);
    AppendRuntimeLog("not in test play\n");
    EXPECT_EQ(ShutdownGame(0), 0);
    EXPECT_FALSE(fs::exists(game.PathOf("pelta.log")));
}

}  // namespace
