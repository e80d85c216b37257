/*
 * Runs RunGame and ShutdownGame end to end on the headless backend inside a temporary game folder.
 * The fixture replaces the loaders for settings, databases and common events with hooks that only
 * add a name to log, so tests count loads with Count. Its main-interpreter hook sets RunState to
 * -1 on the third frame so that each run ends. Tests then check return codes, message boxes, the
 * Start mark in Game.ini and the globals the start-up leaves behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/startup/run_game.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/host_files.h"
#include "support/temp_dir.h"

namespace {

// Runs the start-up in a game folder on the headless backend, recording what it loads, and
// ends the game after a few frames.
class StartUp : public ::testing::Test {
  protected:
    // Game state and hooks are reset before the hooks are installed, so values from an earlier
    // test cannot leak in. The program folder ends in a slash, and the error test expects that
    // path followed by Data/.
    void SetUp() override {
        Game().ResetAll();
        ResetHooks();
        backend = &kit::UseHeadlessBackend();
        kit::SetProgramFolder(dir.path().string() + "/");
        // Taken before RunGame changes the current folder, so TearDown can put it back.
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
        h.RunMainInterpreter = [this] {
            // RunState -1 on the third frame is how every run here ends; the first test expects
            // exactly 3 frames.
            if (++frames == 3) Game().control.RunState = -1;
        };
    }
    void TearDown() override {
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
};

TEST_F(StartUp, DatabasesAreReadOnceAndTwiceInTestPlay) {
    MakeDataFolder();
    // A plain start reads the databases once. After state, log and frames are reset, a
    // Test_Of_Main run reads them twice and sets TitleInfoMode to 1.
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_EQ(Count("databases"), 1);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(ShutdownGame(0), 0);

    Game().ResetAll();
    log.clear();
    frames = 0;
    EXPECT_EQ(RunGame({"Test_Of_Main"}), 0);
    EXPECT_EQ(Count("databases"), 2);
    EXPECT_EQ(Game().control.TitleInfoMode, 1);
}

TEST_F(StartUp, MissingDataFolderFailsWithItsMessage) {
    // No Data/BasicData folder exists, so the start fails with -1 before settings load and shows
    // one Error! box that names the folder; ShutdownGame(-1) then returns 1.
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
    // -f names the data folder, and the global keeps the name with a trailing slash.
    EXPECT_EQ(RunGame({"-f", "Other"}), 0);
    EXPECT_EQ(Game().globals.DataFolderName, "Other/");
}

TEST_F(StartUp, CommonEventsThatCannotLoadEndTheStart) {
    MakeDataFolder();
    common_events_load = false;
    // A false from the common-event hook ends the start with -1 before any frame runs.
    EXPECT_EQ(RunGame({}), -1);
    EXPECT_EQ(frames, 0);
    EXPECT_EQ(ShutdownGame(-1), 1);
}

TEST_F(StartUp, StartMarkAcrossAStartThatNeverFinished) {
    MakeDataFolder();
    // Start=1 left in Game.ini marks an earlier start that never finished. The run must show a
    // message, keep the window out of fullscreen and write WindowModeFlag=1.
    dir.Write("Game.ini", "Start=1\r\nWindowModeFlag=0\r\n");
    // The start is caught while the mark is set: the window is not opened.
    Hooks().LoadAllDatabases = [this](int) {
        log.push_back("databases");
        // By the time the databases load, the mark has already been rewritten to Start=0.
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
    // The a.ttf file written below is what makes the start-up call this hook during kit start,
    // where it takes a snapshot of Game.ini while Start=1 is still set.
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
    // RunState 0 on frame 2 returns to the title, which repeats the reinitialisation; -1 on frame
    // 4 ends the run.
    Hooks().RunMainInterpreter = [this] {
        ++frames;
        if (frames == 2) Game().control.RunState = 0;
        if (frames == 4) Game().control.RunState = -1;
    };
    EXPECT_EQ(RunGame({}), 0);
    EXPECT_EQ(Count("common events"), 2);
    // The first start reads the databases once; the return to the title reads them again.
    EXPECT_EQ(Count("databases"), 2);
}

}  // namespace
