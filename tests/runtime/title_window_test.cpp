/*
 * Tests how the game window's title is built and when it is written, with message language 0 and
 * the game title "Quest". Draw() runs UpdateWindowTitle with the current frame skip factor, and
 * Title() reads back what the headless backend was last given. Negative TitleInfoMode values act
 * as countdowns that settle to 0 or 1 once a title is written. Other cases cover the information
 * and test-play lines, the update-time bar, the per-second frame count and the full frame loop.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/input_test_support.h"
#include "kit/gfx/graphics.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_language.h"
#include "runtime/frame/frame_watch.h"
#include "runtime/frame/game_screen.h"
#include "runtime/title/window_title.h"

namespace {

using namespace input_test;

class WindowTitle : public ::testing::Test, public InputFixture {
  protected:
    WindowTitle() {
        SetMessageLanguage(0);
        Game().settings.GameTitle = "Quest";
    }
    // Language 1 is restored so that later tests see their usual texts.
    ~WindowTitle() override { SetMessageLanguage(1); }
    std::string Title() const { return backend->Settings().title; }
    void Draw() { UpdateWindowTitle(Game().state.GetFrameSkipFactor()); }
};

TEST_F(WindowTitle, GameTitleFillsTheDefaultTemplate) {
    // A negative mode is replaced by 0 once the default title is written.
    Game().control.TitleInfoMode = -10;
    Draw();
    EXPECT_EQ(Title(), "Quest　 　 F4:画面変更 / F8:情報変更");
    EXPECT_EQ(Game().control.TitleInfoMode, 0);

    Game().settings.TitleAddition = " II";
    Game().globals.SoftwareModeFlag = 1;
    EXPECT_EQ(GameWindowTitle(), "Quest II　 【ソフトウェアモード】　 F4:画面変更 / F8:情報変更");
    // Each <TITLE> marker becomes the game title alone, without the addition or the mode texts.
    Game().settings.WindowTitleTemplate = "<TITLE>-<TITLE>";
    EXPECT_EQ(GameWindowTitle(), "Quest-Quest");
    Game().state.TitleText = "Override";
    EXPECT_EQ(GameWindowTitle(), "Override");
}

TEST_F(WindowTitle, TitleIsWrittenOnlyWhenItsModeChanges) {
    Game().control.TitleInfoMode = 0;
    // Mode 0 is already in effect, so drawing leaves this directly set title alone.
    backend->SetTitle("kept");
    Draw();
    EXPECT_EQ(Title(), "kept");
    Game().control.TitleInfoMode = 1;
    Draw();
    EXPECT_EQ(
        Title().rfind("[描画FPS0/内部FPS0] [高スペック用/なめらか(F5で変更)]　 F8:情報変更", 0), 0u)
        << Title();
    Game().control.TitleInfoMode = 0;
    Draw();
    EXPECT_EQ(Title(), "Quest　 　 F4:画面変更 / F8:情報変更");
    // Switched on again with the same rates, the line is written again.
    Game().control.TitleInfoMode = 1;
    Draw();
    EXPECT_EQ(Title().rfind("[描画FPS", 0), 0u) << Title();
}

TEST_F(WindowTitle, InformationLineShowsTheCursorLockWhenTheGameConfinesTheMouse) {
    Game().control.TitleInfoMode = 1;
    Game().control.MouseConfinementGame = 1;
    Game().control.MouseConfinementPlayer = 0;
    Game().settings.HotKeyPermissions[1] = 0;
    Game().state.FrameSkipMode = 2;
    Draw();
    EXPECT_EQ(Title(),
              "[描画FPS0/内部FPS0] [低スペック用/ガクガク]　 F8:情報変更 / F9:カーソルロック[OFF]");
}

TEST_F(WindowTitle, TestPlayLineCarriesTimingsEveryFifthDrawnFrame) {
    Game().globals.TestPlayFlag = 1;
    // With test play on, four draws write nothing and the fifth writes the timing line and sets
    // the mode to 1.
    Game().control.TitleInfoMode = -11;
    Game().control.DrawTime = 2345;
    Game().control.FrameTimestamps = {1000, 30500, 200, 0, -5};
    // 12345 is shown as "(12.3k)".
    Game().control.CommandCounter = 12345;
    backend->SetMouse(21, 42, 0);
    for (int i = 0; i < 4; ++i) Draw();
    EXPECT_EQ(Title(), "");
    Draw();
    EXPECT_EQ(Game().control.TitleInfoMode, 1);
    EXPECT_EQ(Title(), "FPS[描画0=2.3ms<NoSkip>/内部0]ﾏｳｽX21 Y42/ｽﾌﾟﾗｲﾄ" +
                           std::to_string(kit::Gfx().ImageCount()) +
                           "枚 [(12.3k)Ev処理]=" + UpdateTimeText(30500));
}

TEST(WindowTitleBar, UpdateTimeBarGrowsWithTheUpdateTime) {
    SetMessageLanguage(0);
    EXPECT_EQ(UpdateTimeText(0), "0.0ms");
    EXPECT_EQ(UpdateTimeText(-40), "0.0ms");
    // 3999 microseconds is truncated to 3.9ms, not rounded to 4.0, and it draws three bars.
    EXPECT_EQ(UpdateTimeText(3999), "3.9ms|||");
    EXPECT_EQ(UpdateTimeText(30000), "30.0ms||||||||||■■■■■");
    EXPECT_EQ(UpdateTimeText(100000), "100.0ms||||||||||■■■■■★★★★★★");
    // Past some length the bar stops growing, so only the number differs between 900000 and
    // 100000.
    EXPECT_EQ(UpdateTimeText(900000), UpdateTimeText(100000).replace(0, 5, "900.0"));
    SetMessageLanguage(1);
}

TEST_F(WindowTitle, DrawnFramesAreCountedPerSecond) {
    for (int i = 0; i < 30; ++i) {
        Draw();
        // Thirty frames 40 ms apart span 1.2 s, which is 25 frames per second, so one frame of
        // slack is allowed either side.
        backend->AdvanceMicroseconds(40'000);
    }
    EXPECT_GE(Game().state.DrawnFrameRate, 24);
    EXPECT_LE(Game().state.DrawnFrameRate, 26);
}

TEST_F(WindowTitle, FrameLoopWritesTheTitleOnlyInDrawnFrames) {
    Game().control.RunState = 1;
    Game().control.TitleInfoMode = -10;
    // The start map is loaded: frames transfer nowhere.
    CurrentMap().MapId = 0;
    int frames = 0;
    FrameWatchers().AfterCommonEvents = [&] {
        // Stops the run state loop after four frames.
        if (++frames >= 4) Game().control.RunState = -1;
    };
    GameScreen screen;
    screen.CallRunStateHandler();
    // Clears the watcher so that later tests do not run this lambda.
    FrameWatchers() = FrameWatch{};
    EXPECT_EQ(Title(), "Quest　 　 F4:画面変更 / F8:情報変更");
}

}  // namespace
