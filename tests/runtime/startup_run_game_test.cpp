#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/datafile/error_report.h"
#include "core/errors/runtime_log.h"
#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/host_files.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"
#include "runtime/frame/frame_watch.h"
#include "runtime/startup/run_game.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/temp_dir.h"

namespace {

// Runs the start-up in a game folder on the headless backend, recording what it loads, and
// ends the game after a few frames.
class StartUp : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetHooks();
        backend = &kit::UseHeadlessBackend();
        kit::SetProgramFolder(dir.path().string() + "/");
        previous_folder = kit::CurrentFolder();
        SubsystemHooks& h = Hooks();
        h.LoadGameSettings = [this](const std::string&, bool, GameSettingsView&) {
            log.push_back("settings");
            return true;
        };
        h.LoadAllDatabases = [this](int) {
            log.push_back("databases");
            return DataLoadStatus::Ok;
        };
        h.LoadCommonEvents = [this] {
            log.push_back("common events");
            return common_events_load;
        };
        on_frame = [this] {
            if (frames == 3) Game().control.RunState = -1;
        };
        FrameWatchers().AfterCommonEvents = [this] {
            ++frames;
            on_frame();
        };
        StartMapInPlace();
    }
    // The start map is in place (nothing of the game is loaded, so a transfer to the start map
    // would fail): the frames run on an empty map.
    static void StartMapInPlace() { CurrentMap().MapId = 0; }
    void TearDown() override {
        FrameWatchers() = FrameWatch{};
        // The start-up makes the game folder the current folder.
        kit::SetCurrentFolder(previous_folder);
        Game().ResetAll();
        ResetHooks();
    }
    int Count(const std::string& what) const {
        int n = 0;
        for (const auto& entry : log) n += entry == what;
        return n;
    }
    void MakeDataFolder() { std::filesystem::create_directories(dir.path() / "Data/BasicData"); }

    test_support::TempDir dir;
    kit::HeadlessBackend* backend = nullptr;
    std::vector<std::string> log;
    bool common_events_load = true;
    std::string previous_folder;
    int frames = 0;
    std::function<void()> on_frame;
};

TEST_F(StartUp, DatabasesAreReadOnceAndTwiceInTestPlay) {
    MakeDataFolder();
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_EQ(Count("databases"), 1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ShutdownGame(0), 0);

    Game().ResetAll();
    StartMapInPlace();
    log.clear();
    frames = 0;
    EXPECT_EQ(RunGame({"Test_Of_Main"}), 0);
    EXPECT_EQ(Count("databases"), 2);
    EXPECT_EQ(Game().control.TitleInfoMode, 1);
}

TEST_F(StartUp, MissingDataFolderFailsWithItsMessage) {
    EXPECT_EQ(RunGame({}), -1);
    ASSERT_EQ(backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(backend->MessageBoxes()[0].caption, "Error!");
    EXPECT_NE(backend->MessageBoxes()[0].text.find(dir.path().string() + "/Data/"),
              std::string::npos);
    EXPECT_EQ(Count("settings"), 0);
    EXPECT_EQ(ShutdownGame(-1), 1);
}

TEST_F(StartUp, DataFolderFromTheCommandLine) {
    std::filesystem::create_directories(dir.path() / "Other/BasicData");
    EXPECT_EQ(RunGame({"-f", "Other"}), 0);
    EXPECT_EQ(Game().globals.DataFolderName, "Other/");
}

TEST_F(StartUp, CommonEventsThatCannotLoadEndTheStart) {
    MakeDataFolder();
    common_events_load = false;
    EXPECT_EQ(RunGame({}), -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(ShutdownGame(-1), 1);
}

TEST_F(StartUp, StartMarkAcrossAStartThatNeverFinished) {
    MakeDataFolder();
    dir.Write("Game.ini", "Start=1\r\nWindowModeFlag=0\r\n");
    // The start is caught while the mark is set: the window is not opened.
    Hooks().LoadAllDatabases = [this](int) {
        log.push_back("databases");
        EXPECT_NE(dir.Read("Game.ini").find("Start=0"), std::string::npos);
        return DataLoadStatus::Ok;
    };
    EXPECT_EQ(RunGame({}), 0);
    ASSERT_GE(backend->MessageBoxes().size(), 1u);
    EXPECT_EQ(Game().globals.WindowMode, 1);
    EXPECT_FALSE(backend->Settings().fullscreen);
    EXPECT_NE(dir.Read("Game.ini").find("WindowModeFlag=1"), std::string::npos);
}

TEST_F(StartUp, StartMarkIsSetWhileTheKitStarts) {
    MakeDataFolder();
    std::string ini_during_start;
    Hooks().RegisterPrivateFont = [&](const std::string&) {
        ini_during_start = dir.Read("Game.ini");
        return false;
    };
    dir.Write("a.ttf", "x");
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_NE(ini_during_start.find("Start=1"), std::string::npos);
    EXPECT_NE(dir.Read("Game.ini").find("Start=0"), std::string::npos);
}

TEST_F(StartUp, ReturnToTitleRunsTheReinitialisationAgain) {
    MakeDataFolder();
    on_frame = [this] {
        if (frames == 2) Game().control.RunState = 0;
        if (frames == 4) Game().control.RunState = -1;
    };
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_EQ(Count("common events"), 2);
    // The first start reads the databases once; the return to the title reads them again.
    EXPECT_EQ(Count("databases"), 2);
}

TEST_F(StartUp, TheErrorLogOfTheLastRunIsDeletedAtStart) {
    MakeDataFolder();
    dir.Write("Game_ErrorLog.txt", "an error of the last run\r\r\n");
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "Game_ErrorLog.txt"));
}

// A damaged data file found during the start is reported on the error screen, which stays quiet
// while the game does not run yet; when the load is fatal, the start shows it in a box instead.
// The tile sets are loaded once the run state is set: their error is on the error screen.
TEST_F(StartUp, FatalLoadsShowTheErrorTheStartKeptQuiet) {
    using Load = std::function<DataLoadStatus()>;
    struct Case {
        const char* name;
        std::function<void(SubsystemHooks&, Load)> fail;
        bool on_error_screen;
    };
    const std::vector<Case> cases = {
        {"databases at start-up",
         [](SubsystemHooks& h, Load f) { h.LoadAllDatabases = [f](int) { return f(); }; }, false},
        {"variable database", [](SubsystemHooks& h, Load f) { h.ReloadVariableDb = f; }, false},
        {"common events",
         [](SubsystemHooks& h, Load f) {
             h.LoadCommonEvents = [f] { return f() != DataLoadStatus::Fatal; };
         },
         false},
        {"tile sets", [](SubsystemHooks& h, Load f) { h.LoadTilesets = f; }, true},
    };
    MakeDataFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().ResetAll();
        ResetHooks();
        backend = &kit::UseHeadlessBackend();
        std::vector<std::string> shown;
        Hooks().DrawErrorBox = [&shown](const std::string& l1, const std::string&,
                                        const std::string&) { shown.push_back(l1); };
        Hooks().ConfirmPressed = [] { return true; };
        // An error that a load which went on reported is shown too: the player saw neither.
        Hooks().LoadGameSettings = [](const std::string&, bool, GameSettingsView&) {
            ReportOnErrorScreen(false, "an earlier error", "", "");
            return true;
        };
        c.fail(Hooks(), [] {
            ReportOnErrorScreen(true, "file damaged", "second line", "");
            return DataLoadStatus::Fatal;
        });
        EXPECT_EQ(RunGame({}), -1);
        std::vector<std::string> boxes;
        for (const auto& box : backend->MessageBoxes()) {
            if (box.caption == "Error!") boxes.push_back(box.text);
        }
        if (c.on_error_screen) {
            EXPECT_EQ(shown, (std::vector<std::string>{"file damaged"}));
            EXPECT_EQ(boxes, (std::vector<std::string>{"an earlier error"}));
            EXPECT_NE(dir.Read("Game_ErrorLog.txt").find("file damaged"), std::string::npos);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(
                boxes,
                (std::vector<std::string>{"an earlier error\r\n\r\nfile damaged\r\nsecond line"}));
            // Nothing reached the error log: the error screen never showed it.
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "Game_ErrorLog.txt"));
        }
        EXPECT_EQ(ShutdownGame(-1), 1);
        std::filesystem::remove(dir.path() / "Game_ErrorLog.txt");
    }
}

TEST_F(StartUp, AStartThatGoesOnShowsNoKeptErrors) {
    MakeDataFolder();
    Hooks().LoadAllDatabases = [](int) {
        ReportOnErrorScreen(true, "quiet", "", "");
        return DataLoadStatus::Ok;
    };
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_TRUE(backend->MessageBoxes().empty());
    EXPECT_EQ(ShutdownGame(0), 0);
}

// The first frame loads the start map; a map that cannot be loaded ends the game as a failure
// (its loader has said why), and the same game with its map runs.
TEST(StartUpOfAGame, AStartMapThatCannotBeLoadedEndsWithFailure) {
    for (bool map_present : {false, true}) {
        SCOPED_TRACE(map_present);
        test_support::FrameDriver game(nlohmann::json::object());
        if (!map_present)
            std::filesystem::remove(
                game.PathOf(std::string("Data/") + test_support::kStartMapFile));
        EXPECT_EQ(game.Run(3), map_present ? 0 : -1);
        EXPECT_EQ(game.FramesRun(), map_present ? 3 : 0);
        EXPECT_EQ(ShutdownGame(map_present ? 0 : -1), map_present ? 0 : 1);
    }
}

// Test play writes its progress to the runtime log; a normal start writes no log.
TEST_F(StartUp, TestPlayWritesItsProgressToTheRuntimeLog) {
    MakeDataFolder();
    EXPECT_EQ(RunGame({"Test_Of_Main"}), 0);
    AppendRuntimeLog("from the archive reader\n");
    EXPECT_EQ(ShutdownGame(0), 0);
    EXPECT_EQ(dir.Read("pelta.log"), LookupMessageText("Main 初期化開始\n") +
                                         LookupMessageText("ゲーム基本情報ファイル読み込み完了\n") +
                                         LookupMessageText("タイトル処理開始\n") +
                                         "from the archive reader\n");
    // Closed at shut-down: later lines go nowhere.
    AppendRuntimeLog("after the end\n");
    EXPECT_EQ(dir.Read("pelta.log").find("after the end"), std::string::npos);

    std::filesystem::remove(dir.path() / "pelta.log");
    Game().ResetAll();
    StartMapInPlace();
    frames = 0;
    EXPECT_EQ(RunGame({}), 0);
    AppendRuntimeLog("not in test play\n");
    EXPECT_EQ(ShutdownGame(0), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "pelta.log"));
}

}  // namespace
