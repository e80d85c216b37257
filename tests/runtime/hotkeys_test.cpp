/*
 * Checks the runtime's hot keys on a headless backend. The fixture tests press keys through Frame
 * and call HandleHotKeys directly. They cover print screen writing a PNG named from the local time
 * and waiting for a confirm key, F5 cycling the frame-skip modes, F8 toggling the title line, F4
 * and F11 sizing the window, F11 in test play reloading data, and F2 copying the chosen entry. The
 * HotKeysInGame tests instead run a whole game through FrameDriver and hold keys from its frame
 * callback, so a key is only acted on by a later frame. Each fixture test gets its own temporary
 * folder as the program folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "core/input_test_support.h"
#include "kit/files/host_files.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "kit/system/clock.h"
#include "map/player/game_player.h"
#include "messages/message_language.h"
#include "runtime/hotkeys/hot_keys.h"
#include "runtime/startup/run_game.h"
#include "runtime/title/window_title.h"
#include "support/frame_driver.h"
#include "support/temp_dir.h"

namespace {

using namespace input_test;

// Frame, backend and the scheduled input used below come from InputFixture; this fixture adds the
// graphics size, the program folder and the run state each hot key test starts from.
class HotKeys : public ::testing::Test, public InputFixture {
  protected:
    HotKeys() {
        // The screenshot test decodes the file back and expects exactly this 640 by 480 size.
        kit::ResetGfx(640, 480);
        // Screenshots() scans this same folder, so it is where a written screenshot is expected to
        // appear.
        Game().globals.ProgramFolder = dir.path().string() + "/";
        Game().control.RunState = 1;
    }
    // The F5 test switches to message language 0 to match its titles, so language 1 is put back
    // for the tests after it.
    ~HotKeys() override { SetMessageLanguage(1); }
    // Presses a key for one update and handles the hot keys; then releases it.
    void Press(std::initializer_list<int> keys) {
        Frame(keys);
        HandleHotKeys();
        // The release leaves all keys up, so the next Press starts from a fresh key-down.
        Frame();
    }
    std::vector<std::string> Screenshots() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // rfind with position 0 is a prefix test; names come back in directory order, so
            // callers only check the count or a single entry.
            if (name.rfind("ScreenShot_", 0) == 0) names.push_back(name);
        }
        return names;
    }
    // The decide key goes down once the notice has been shown.
    void ConfirmAfterTheNotice() {
        kit::ScriptedInput confirm;
        confirm.keys.down[kSdlEnter] = 1;
        // The press is scheduled for the next presented frame, the one that shows the notice, so
        // the wait inside HandleHotKeys ends instead of blocking the test.
        backend->ScheduleInput(backend->PresentCount() + 1, confirm);
    }

    test_support::TempDir dir;
};

TEST(Screenshot, FileNameHasTheDateAndTime) {
    // Each field below the year is padded to two digits: 2024, 1, 2, 3, 4, 5 gives
    // 2024_0102_03_04_05.
    EXPECT_EQ(ScreenshotFileName(2024, 1, 2, 3, 4, 5), "ScreenShot_2024_0102_03_04_05.png");
    EXPECT_EQ(ScreenshotFileName(2031, 12, 31, 23, 59, 58), "ScreenShot_2031_1231_23_59_58.png");
}

TEST_F(HotKeys, PrintKeyWritesTheDrawnFrameAsPngAndWaitsForConfirmation) {
    kit::Gfx().DrawBox(0, 0, 640, 480, kit::MakeColour(255, 0, 0), true);
    // A red screen with a 4 by 4 blue corner, so pixel 0 must read blue and pixel (100, 100) red
    // in the decoded file.
    kit::Gfx().DrawBox(0, 0, 4, 4, kit::MakeColour(0, 0, 255), true);
    // The time is read before the key so the expected name can be built from the same fields.
    const kit::DateTime now = kit::LocalNow();
    ConfirmAfterTheNotice();
    Frame({kSdlPrintScreen});
    HandleHotKeys();

    const std::vector<std::string> names = Screenshots();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(
        std::regex_match(names[0], std::regex(R"(ScreenShot_\d{4}_\d{4}_\d\d_\d\d_\d\d\.png)")));
    EXPECT_EQ(names[0],
              ScreenshotFileName(now.year, now.month, now.day, now.hour, now.minute, now.second));
    std::ifstream file(dir.path() / names[0], std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    const auto png = kit::DecodePng(bytes);
    ASSERT_TRUE(png.has_value());
    EXPECT_EQ(png->width, 640);
    EXPECT_EQ(png->height, 480);
    // The 0xFFFFFF mask drops the alpha byte; index 100 * 640 + 100 is row 100, column 100 of a
    // 640-wide image.
    EXPECT_EQ(png->pixels[0] & 0xFFFFFF, 0x0000FFu);
    EXPECT_EQ(png->pixels[100 * 640 + 100] & 0xFFFFFF, 0xFF0000u);
    // The notice was shown over the frame, and the title is written again afterwards.
    EXPECT_GE(backend->PresentCount(), 1u);
    EXPECT_EQ(Game().control.TitleInfoMode, -10);
}

TEST_F(HotKeys, NoScreenshotWhenASettingForbidsIt) {
    struct Case {
        int ini_flag;
        int permission;
        bool active;
    };
    // Each case forbids the screenshot by exactly one setting: the Game.ini flag at 0, hot key
    // permission slot 5 at 0, or an inactive window. No Enter is scheduled, so each call must
    // return without waiting.
    for (const Case c : {Case{0, 1, true}, Case{1, 0, true}, Case{1, 1, false}}) {
        Game().ini.ScreenShotFlag = c.ini_flag;
        Game().settings.HotKeyPermissions[5] = c.permission;
        backend->SetActive(c.active);
        Frame({kSdlPrintScreen});
        HandleHotKeys();
        EXPECT_TRUE(Screenshots().empty()) << c.ini_flag << c.permission << c.active;
    }
}

TEST_F(HotKeys, ClosingTheWindowDuringTheScreenshotWaitEndsTheGame) {
    kit::ScriptedInput close;
    close.close_window = true;
    // The close arrives on the frame that shows the notice, so it lands inside the confirmation
    // wait.
    backend->ScheduleInput(backend->PresentCount() + 1, close);
    Frame({kSdlPrintScreen});
    HandleHotKeys();
    // A close during the wait sets the run state to -1 and fills the command counter to the
    // per-frame limit; the file was already written before the wait.
    EXPECT_EQ(Game().control.RunState, -1);
    EXPECT_EQ(Game().control.CommandCounter, kCommandLimitPerFrame);
    EXPECT_EQ(Screenshots().size(), 1u);
}

TEST_F(HotKeys, FrameSkipKeyCyclesThroughTheThreeModesAndTheTitleFollows) {
    SetMessageLanguage(0);
    Game().control.TitleInfoMode = 1;
    // texts[i] is the title for mode (i + 1) % 3, so the first press from mode 0 must show
    // texts[0].
    const char* const texts[] = {"中スペック用/ノーマル", "低スペック用/ガクガク",
                                 "高スペック用/なめらか"};
    for (int i = 0; i < 3; ++i) {
        Press({kSdlF5});
        // Starting from 0, three presses give 1, 2 and then 0, and both the state and the global
        // setting follow.
        EXPECT_EQ(Game().state.FrameSkipMode, (i + 1) % 3);
        EXPECT_EQ(Game().globals.FrameSkipSetting, (i + 1) % 3);
        UpdateWindowTitle(Game().state.GetFrameSkipFactor());
        EXPECT_NE(backend->Settings().title.find(texts[i]), std::string::npos)
            << backend->Settings().title;
    }
    // Permission slot 1 at 0 blocks F5, so the mode stays at 0 where the cycle ended.
    Game().settings.HotKeyPermissions[1] = 0;
    Press({kSdlF5});
    EXPECT_EQ(Game().state.FrameSkipMode, 0);
}

TEST_F(HotKeys, InformationKeyTogglesTheTitleLineWhenAllowed) {
    Game().control.TitleInfoMode = 0;
    Press({kSdlF8});
    EXPECT_EQ(Game().control.TitleInfoMode, 1);
    Press({kSdlF8});
    EXPECT_EQ(Game().control.TitleInfoMode, 0);
    // From -10 (the value a screenshot leaves) F8 gives -1 rather than toggling between 0 and 1.
    Game().control.TitleInfoMode = -10;
    Press({kSdlF8});
    EXPECT_EQ(Game().control.TitleInfoMode, -1);
    // Permission slot 2 at 0 blocks F8.
    Game().settings.HotKeyPermissions[2] = 0;
    Game().control.TitleInfoMode = 0;
    Press({kSdlF8});
    EXPECT_EQ(Game().control.TitleInfoMode, 0);
}

TEST_F(HotKeys, WindowSizeKeyGrowsWhileTheDisplayHoldsItThenMaximisesThenRestores) {
    // The display's area is 1920 by 1040. Scale 2 (1280 by 960) fits, but scale 3 (1920 by 1440)
    // does not, so the second F4 maximises borderless and the third returns to scale 1.
    backend->SetDisplays({{0, 0, 1920, 1040}}, 0);
    Game().globals.WindowMode = 1;
    Press({kSdlF4});
    EXPECT_DOUBLE_EQ(backend->GetWindowScale(), 2.0);
    EXPECT_FALSE(backend->IsWindowMaximized());
    Press({kSdlF4});
    EXPECT_TRUE(backend->IsWindowMaximized());
    EXPECT_TRUE(backend->IsBorderless());
    Press({kSdlF4});
    EXPECT_FALSE(backend->IsWindowMaximized());
    EXPECT_FALSE(backend->IsBorderless());
    EXPECT_DOUBLE_EQ(backend->GetWindowScale(), 1.0);
}

TEST_F(HotKeys, FullScreenKeyOutsideTestPlayAndDataReloadInTestPlay) {
    // The data reload asks for the reset frame that takes the reloaded data in.
    Press({kSdlF11});
    EXPECT_TRUE(backend->IsWindowMaximized());
    EXPECT_EQ(Game().control.ResetFlag, 0);
    Press({kSdlF11});
    EXPECT_FALSE(backend->IsWindowMaximized());

    // In test play, plain F11 reloads the data instead of toggling the window, and Shift+F11
    // toggles the window again.
    Game().globals.TestPlayFlag = 1;
    Press({kSdlF11});
    EXPECT_FALSE(backend->IsWindowMaximized());
    EXPECT_EQ(Game().control.ResetFlag, 1);
    EXPECT_EQ(Game().control.ScreenClearRequest, 1);
    // Cleared by hand so the Shift+F11 press can be seen not to set it.
    Game().control.ResetFlag = 0;
    Press({kSdlLeftShift, kSdlF11});
    EXPECT_TRUE(backend->IsWindowMaximized());
    EXPECT_EQ(Game().control.ResetFlag, 0);
}

TEST_F(HotKeys, F2CopiesTheChosenEntryWhenTheSettingsAllowIt) {
    Game().control.Windows.LastChoices[2] = "Third";
    Game().control.Windows.ChoiceResult = 2;
    // Raw key codes; F2 copies nothing until the Game.ini flag below is set, even with a choice
    // made.
    Press({63 /* F6 */});
    Press({59 /* F2 */});
    EXPECT_EQ(backend->GetClipboardText(), "");
    Game().ini.SelectedText_to_ClipBoard_F2 = 1;
    Press({59});
    // The copied text is LastChoices[ChoiceResult], here slot 2.
    EXPECT_EQ(backend->GetClipboardText(), "Third");
}

// F11 in test play drops the panorama a game had set: the reloaded map shows its own, and a map
// that keeps what shows (as the start map here does) shows none.
TEST(HotKeysInGame, F11InTestPlayDropsThePanoramaTheMapDoesNotSet) {
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(nlohmann::json::object(), options);
    int32_t before_key = 0;
    int32_t after_reload = 0;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        // The game sets panorama 4 at frame 2; F11 is held only during frame 3.
        if (frame == 2) Game().state.PanoramaValues[0] = 4;
        game.Backend().SetKey(kSdlF11, frame == 3);
        if (frame == 3) before_key = Game().state.PanoramaValues[0];
        // The key is read by frame 4's input update and reloads at that frame's end.
        if (frame == 5) after_reload = Game().state.PanoramaValues[0];
    };
    // Run returns 0 for a game that ran its frames to the end.
    ASSERT_EQ(game.Run(5, callbacks), 0);
    EXPECT_EQ(before_key, 4);
    EXPECT_EQ(after_reload, -1);
}

// F12 in a whole game: the frame loop leaves, and the start-up's reinitialisation builds the game
// afresh (the player moved away from the start stands on it again), unless the game forbids it.
TEST(HotKeysInGame, F12ReturnsToTheTitleThroughTheReinitialisation) {
    for (const bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        nlohmann::json description = nlohmann::json::object();
        // The game's permission of F12 is byte slot 26 of its settings.
        if (!allowed) description["settings"] = {{"set_bytes", {{"26", 0}}}};
        test_support::FrameDriver game(description);
        int32_t x_at_key = 0;
        ASSERT_EQ(game.Run(6,
                           [&](int frame) {
                               // Moving the player away from X 0 lets the test see the rebuilt
                               // game put the player back at the start.
                               if (frame == 2) Player().MoveTo(12, 14, 1);
                               if (frame == 3) x_at_key = Player().X;
                               game.Backend().SetKey(kSdlF12, frame == 3);
                           }),
                  0);
        EXPECT_EQ(x_at_key, 12);
        // Six frames run in both passes: the return to the title does not end the run.
        EXPECT_EQ(game.FramesRun(), 6);
        // One return to the title is counted only when F12 is allowed.
        EXPECT_EQ(Game().globals.ResetHistory, allowed ? 1 : 0);
        EXPECT_EQ(Game().control.ResetFlag, 0);  // a fresh record after the return
        EXPECT_EQ(Player().X, allowed ? 0 : 12);
    }
}

}  // namespace
