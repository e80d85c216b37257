// Screen transitions, the held screen and mouse confinement.

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/device_events.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/image_codec.h"
#include "kit/gfx/owned_image.h"
#include "presentation/services/presentation_services.h"
#include "presentation/transition/held_screen.h"
#include "presentation/transition/screen_transition.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using nlohmann::json;

uint32_t Grey(uint32_t pixel) {
    return (pixel >> 8) & 0xFF;  // green channel
}

json Cmd(int32_t code, std::vector<int32_t> args) {
    return json{{"code", code}, {"args", args}, {"indent", 0}};
}

// A game whose one common event runs `commands` from the first frame on while variable 1600099
// is 0: the last command sets it to 1, so the event runs once.
json GameRunningOnce(std::vector<json> commands) {
    commands.push_back(Cmd(121, {1'600'099, 1, 0, 4}));
    const json event = {{"trigger", 0x21},
                        {"condition_variable", 1'600'099},
                        {"condition_value", 0},
                        {"commands", commands}};
    return {{"common_events", {{"events", json::array({event})}}}};
}

// A game whose common event runs 160 (plain fade of `length` ticks), 161 and 162 in frame 1;
// before the frame the drawing screen is painted white, so the capture is white and the map
// under it black.
std::vector<uint32_t> FadeFrames(int length, int frames) {
    test_support::FrameDriver game(
        GameRunningOnce({Cmd(160, {-1, length}), Cmd(161, {}), Cmd(162, {})}));
    std::vector<uint32_t> greys;
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int frame) {
        if (frame == 1) kit::Gfx().DrawBox(0, 0, 640, 480, kit::MakeColour(255, 255, 255), true);
        if (frame > 1) greys.push_back(Grey(game.Backend().LastFramePixel(320, 240)));
    };
    EXPECT_EQ(game.Run(frames + 1, callbacks), 0);
    EXPECT_TRUE(game.Errors().empty());
    return greys;
}

TEST(ScreenTransition, APlainFadeOfTwentyTicksFrameByFrame) {
    // The first drawn frame already shows the counter one step down (18 of 20); once the
    // counter is below 0 the pass ends and the scene shows alone.
    const std::vector<uint32_t> expected = {229, 216, 204, 191, 178, 165, 153, 140, 127, 114, 102,
                                            89,  76,  63,  51,  38,  25,  12,  0,   0,   0};
    EXPECT_EQ(FadeFrames(20, 21), expected);
    EXPECT_EQ(Game().control.Transition.Active, 0);
}

TEST(ScreenTransition, APreparedScreenStaysFrozenUntilTheTransitionStarts) {
    // 161 in frame 1, a wait of 3 frames, 162 in frame 4.
    test_support::FrameDriver game(GameRunningOnce({Cmd(161, {}), Cmd(180, {3}), Cmd(162, {})}));
    std::vector<uint64_t> presents;
    test_support::FrameCallbacks callbacks;
    callbacks.after_frame = [&](int) { presents.push_back(game.Backend().PresentCount()); };
    ASSERT_EQ(game.Run(7, callbacks), 0);
    // Seen by the interpreters of each frame: frames 1 to 4 draw nothing (the screen stays
    // frozen from frame 1 until 162 runs in frame 4); frame 4 is drawn again.
    ASSERT_EQ(presents.size(), 7u);
    EXPECT_EQ(presents[1], presents[0]);
    EXPECT_EQ(presents[3], presents[0]);
    EXPECT_EQ(presents[4], presents[3] + 1);
    EXPECT_EQ(presents[6], presents[4] + 2);
}

// A game whose system database names the mask "mask.png" (16 x 8, a grey ramp) as mask 0 and
// whose common event runs 160 with `mask` in frame 1.
struct MaskGame {
    explicit MaskGame(int32_t mask) : game(Description(mask), Options()) {}

    static json Description(int32_t mask) {
        json description = test_support::CompleteGame(json::object());
        json& types = description["system_database"]["types"];
        while (types.size() < 11)
            types.push_back({{"name", "Type" + std::to_string(types.size())}});
        types.push_back({{"name", "Masks"},
                         {"items", json::array({{{"name", "File"}, {"kind", "text"}}})},
                         {"rows", json::array({{{"cells", json::array({"mask.png"})}}})}});
        const json command = {{"code", 160}, {"args", {mask, 30}}, {"indent", 0}};
        description["common_events"] = {
            {"events", json::array({{{"trigger", 0x21},
                                     {"condition_variable", 1'600'099},
                                     {"condition_value", 0},
                                     {"commands", json::array({command})}}})}};
        return description;
    }
    static test_support::FrameDriverOptions Options() {
        std::vector<uint32_t> pixels(16 * 8);
        for (size_t i = 0; i < pixels.size(); ++i) {
            const uint32_t grey = uint32_t(i % 16) * 16;
            pixels[i] = 0xFF000000u | grey << 16 | grey << 8 | grey;
        }
        const std::vector<uint8_t> png = kit::EncodePng({pixels.data(), 16, 8, 64, true});
        test_support::FrameDriverOptions options;
        options.files["Data/mask.png"] = std::string(png.begin(), png.end());
        return options;
    }
    test_support::FrameDriver game;
};

// 160 with a mask number chooses the mask transition and loads that mask; -1 the plain fade.
TEST(ScreenTransition, AMaskNumberChoosesTheMaskTransition) {
    for (const int32_t mask : {0, -1}) {
        SCOPED_TRACE(mask);
        MaskGame play(mask);
        ASSERT_EQ(play.game.Run(1), 0);
        const ScreenTransitionState& c = Game().control.Transition;
        EXPECT_EQ(c.NextType, mask == 0 ? 0 : 1);
        EXPECT_EQ(c.NextLength, 30);
        if (mask == 0) {
            int width = 0, height = 0;
            ASSERT_TRUE(kit::Gfx().GetImageSize(c.NextMaskHandle(), &width, &height));
            EXPECT_EQ(width, 16);
            EXPECT_EQ(height, 8);
        } else {
            EXPECT_EQ(c.NextMask, nullptr);
        }
    }
}

// After the graphics device was restored the mask is loaded again from its file.
TEST(ScreenTransition, ARestoredDeviceLoadsTheMaskAgain) {
    MaskGame play(0);
    ASSERT_EQ(play.game.Run(1), 0);
    ScreenTransitionState& c = Game().control.Transition;
    kit::Gfx().DeleteImage(c.NextMaskHandle());  // lost with the device
    kit::NotifyDeviceRestored();
    int width = 0, height = 0;
    ASSERT_TRUE(kit::Gfx().GetImageSize(c.NextMaskHandle(), &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 8);
    EXPECT_EQ(c.NextType, 0);
}

class TransitionUnit : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::ResetGfx(64, 48);
        Game().ResetAll();
        RuntimeGlobals& g = Game().globals;
        g.ScreenWidth = 64;
        g.ScreenHeight = 48;
        g.WindowScale = 1;
        g.TicksPerFrame = 1;
        CreateTransitionBuffers(0);
    }
    // Paints the drawing screen one colour.
    static void Paint(int r, int g, int b) {
        kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
        kit::Gfx().DrawBox(0, 0, 64, 48, kit::MakeColour(r, g, b), true);
    }
    static uint32_t ScreenGrey(int x, int y) {
        const kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        return Grey(rows.pixels[y * (rows.stride_bytes / 4) + x]);
    }
    // One frame as the frame loop runs it: update, then the scene (black) and the transition.
    static void Frame() {
        UpdateSystemControl();
        Paint(0, 0, 0);
        DrawTransition();
    }
};

TEST_F(TransitionUnit, MaskedAlphaRisesWithTheMaskAndFallsWithTheBorder) {
    struct Case {
        int mask, border, alpha;
    } cases[] = {
        // Border 0 shows all of the capture and 255 none of it, whatever the mask.
        {0, 0, 255},
        {255, 0, 255},
        {0, 255, 0},
        {255, 255, 0},
        // Half way the soft edge (64 wide) runs from mask value 96 to 160.
        {95, 128, 0},
        {96, 128, 0},
        {128, 128, 127},
        {160, 128, 255},
        {200, 128, 255},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MaskedAlpha(c.mask, c.border, 64), c.alpha) << c.mask << " at " << c.border;
}

TEST_F(TransitionUnit, PrepareWaitsForOpenWindowsAndFreezesTheScreen) {
    Game().control.Windows.WindowOpen = 1;
    EXPECT_FALSE(PrepareTransition());
    EXPECT_EQ(Game().control.Transition.DrawingSuspended, 0);
    Game().control.Windows.WindowOpen = 0;
    EXPECT_TRUE(PrepareTransition());
    EXPECT_EQ(Game().control.Transition.DrawingSuspended, 1);
}

TEST_F(TransitionUnit, ExecuteWhileAWindowIsOpenUsesTheLastCapture) {
    Paint(255, 255, 255);
    ASSERT_TRUE(PrepareTransition());
    ASSERT_TRUE(ExecuteTransition());
    Frame();
    while (Game().control.Transition.Active != 0) Frame();
    // A second transition while a window is open: no new capture, the white one is drawn.
    Paint(0, 0, 255);
    Game().control.Windows.WindowOpen = 1;
    ASSERT_TRUE(ExecuteTransition());
    EXPECT_FALSE(ExecuteTransition());  // waits while one runs
    Frame();
    EXPECT_EQ(ScreenGrey(5, 5), 18u * 255 / 20);
}

TEST_F(TransitionUnit, AWholeScreenPassIsFollowedByASecondPassOverTheNewScene) {
    SystemControl& c = Game().control;
    Paint(255, 255, 255);
    c.Transition.CoversWholeScreen = 1;  // whole screen
    ASSERT_TRUE(ExecuteTransition());
    int frames = 0;
    while (c.Transition.CoversWholeScreen != 0 && frames < 40) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 20);  // counter 18 .. 0, then -1 ends the first pass
    EXPECT_EQ(c.Transition.Active, 1);
    EXPECT_EQ(c.Transition.Clock, 20);
    EXPECT_EQ(c.Transition.Counter, 20);
    // The second pass fades the black scene captured at the end of the first.
    Frame();
    EXPECT_EQ(ScreenGrey(5, 5), 0u);
}

TEST_F(TransitionUnit, ATransferStartsItsTransitionOnlyWhenNothingElseHoldsTheScreen) {
    SystemControl& c = Game().control;
    struct Case {
        const char* name;
        int32_t kind;
        uint8_t window_open;
        bool starts;
        uint8_t whole_screen;
    } cases[] = {
        {"fade", 1, 0, true, 0},
        {"whole screen", 2, 0, true, 1},
        {"window open", 1, 1, false, 0},
        {"whole screen while a window is open keeps its flag", 2, 1, false, 1},
        {"no transition", 0, 0, false, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        CancelTransition();
        c.Transition.DrawingSuspended = 1;
        c.Windows.WindowOpen = k.window_open;
        StartTransferTransition(k.kind);
        EXPECT_EQ(c.Transition.Active, k.starts ? 1 : 0);
        EXPECT_EQ(c.Transition.DrawingSuspended, k.starts ? 0 : 1);
        EXPECT_EQ(c.Transition.CoversWholeScreen, k.whole_screen);
    }
}

TEST_F(TransitionUnit, CancelEndsTheTransitionAndClearsTheWholeScreenFlag) {
    SystemControl& c = Game().control;
    c.Transition.CoversWholeScreen = 1;
    ASSERT_TRUE(ExecuteTransition());
    CancelTransition();
    EXPECT_EQ(c.Transition.CoversWholeScreen, 0);
    EXPECT_EQ(c.Transition.Active, 0);
    EXPECT_EQ(c.Transition.ActiveType, -1);
}

TEST_F(TransitionUnit, APlainFadeSettingDropsTheMaskUnlessTheRunningTransitionUsesIt) {
    SystemControl& c = Game().control;
    const int mask = kit::Gfx().CreateImage(8, 8);
    c.Transition.NextMask = std::make_shared<const kit::OwnedImage>(mask);
    c.Transition.NextType = 0;
    c.Transition.MaskPath = "Data/mask.png";
    ASSERT_TRUE(ExecuteTransition());  // the running transition takes the mask
    LoadTransitionMask(-1, 30, 1);
    EXPECT_TRUE(kit::Gfx().GetImageSize(mask, nullptr, nullptr));  // still in use
    EXPECT_EQ(c.Transition.NextType, 1);
    EXPECT_EQ(c.Transition.NextLength, 30);
    EXPECT_EQ(c.Transition.Blocking, 1);
    EXPECT_TRUE(c.Transition.MaskPath.empty());
    while (c.Transition.Active != 0) Frame();
    EXPECT_FALSE(kit::Gfx().GetImageSize(mask, nullptr, nullptr));  // freed at the pass end
    EXPECT_EQ(c.Transition.ActiveMask, nullptr);
}

// A mask image lives while the next passes or the running pass names it, and no longer: once a
// pass has ended or was cancelled, choosing another transition deletes the mask it used, and so
// does replacing the control record.
TEST_F(TransitionUnit, AMaskIsDeletedWhenNothingNamesItAnyMore) {
    struct Case {
        const char* what;
        void (*after_start)();
        void (*then)();
        bool kept;
        // The capture the pass made goes with a replaced record (the held screen was never
        // made: nothing was held).
        int screens_deleted = 0;
    };
    const auto run_out = [] {
        while (Game().control.Transition.Active != 0) Frame();
    };
    const auto choose_fade = [] { LoadTransitionMask(-1, 20, 0); };
    const Case cases[] = {
        {"a fade chosen after the pass ended", run_out, choose_fade, false},
        {"a fade chosen after the pass was cancelled", CancelTransition, choose_fade, false},
        {"a fade chosen while the pass runs", [] {}, choose_fade, true},
        {"the pass ended, the mask still chosen", run_out, [] {}, true},
        {"the control record replaced", [] {},
         [] { Game().control = SystemControl(Game().globals.DataVersion); }, false, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        kit::Graphics& gfx = kit::Gfx();
        const int images = gfx.ImageCount();
        const int mask = gfx.CreateImage(8, 8);
        ScreenTransitionState& f = Game().control.Transition;
        f.NextMask = std::make_shared<const kit::OwnedImage>(mask);
        f.NextType = 0;
        ASSERT_TRUE(ExecuteTransition());
        Frame();
        k.after_start();
        k.then();
        EXPECT_EQ(gfx.GetImageSize(mask, nullptr, nullptr), k.kept);
        EXPECT_EQ(gfx.ImageCount(), images + 1 + (k.kept ? 1 : 0) - k.screens_deleted);
    }
}

TEST_F(TransitionUnit, AMaskTransitionUncoversTheDarkPartsOfTheMaskFirst) {
    SystemControl& c = Game().control;
    // Mask: left half black, right half white.
    const int mask = kit::Gfx().CreateScreen(64, 48, false);
    kit::Gfx().SetDrawTarget(mask);
    kit::Gfx().DrawBox(32, 0, 64, 48, kit::MakeColour(255, 255, 255), true);
    kit::Gfx().SetDrawTarget(kit::Gfx().BackBuffer());
    c.Transition.NextMask = std::make_shared<const kit::OwnedImage>(mask);
    c.Transition.NextType = 0;
    c.Transition.NextLength = 20;
    Paint(255, 255, 255);
    ASSERT_TRUE(ExecuteTransition());
    for (int i = 0; i < 10; ++i) Frame();
    // Counter 9 of 20: border 255 - 114 = 141; the dark half is gone, the light half not yet.
    EXPECT_EQ(ScreenGrey(5, 5), 0u);
    EXPECT_EQ(ScreenGrey(60, 5), 255u);
}

TEST_F(TransitionUnit, ConfinementFollowsBothSwitchesAndTheWindowMode) {
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    SystemControl& c = Game().control;
    struct Case {
        int mode, used, window_mode, stored;
        bool confined;
    } cases[] = {
        {5, 1, 1, 1, true},  {-3, 1, 1, 0, false}, {-1, 1, 1, 0, false},
        {1, 0, 1, 1, false}, {1, 1, 0, 1, false},  {-1, 1, 1, 1, true},
    };
    for (const Case& k : cases) {
        c.MouseConfinementGame = k.used;
        Game().globals.WindowMode = k.window_mode;
        ConfineMouse(k.mode);
        EXPECT_EQ(c.MouseConfinementPlayer, k.stored) << k.mode;
        EXPECT_EQ(backend.MouseConfinement().has_value(), k.confined) << k.mode;
    }
}

// The held screen and the transition's capture are made at their first use, not with the
// buffers (a start renews the buffers three times), and belong to the control record: renewing
// the buffers, or replacing the record (as every start does), deletes them.
TEST_F(TransitionUnit, TheControlRecordOwnsItsScreensMadeAtFirstUse) {
    kit::Graphics& gfx = kit::Gfx();
    SystemControl& control = Game().control;
    const int images = gfx.ImageCount();
    EXPECT_EQ(control.HeldScreen.get(), -1);
    EXPECT_EQ(control.Transition.Capture.get(), -1);

    Paint(255, 255, 255);
    HoldScreen();
    ASSERT_TRUE(ExecuteTransition());
    const int held = control.HeldScreen.get();
    const int capture = control.Transition.Capture.get();
    int width = 0, height = 0;
    ASSERT_TRUE(gfx.GetImageSize(held, &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    ASSERT_TRUE(gfx.GetImageSize(capture, &width, &height));
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    EXPECT_EQ(gfx.ImageCount(), images + 2);
    EXPECT_EQ(TransitionScreen(control.HeldScreen), held) << "a screen made stays in use";

    CreateTransitionBuffers(1);
    EXPECT_EQ(gfx.ImageCount(), images);
    EXPECT_FALSE(gfx.GetImageSize(held, nullptr, nullptr));
    EXPECT_FALSE(gfx.GetImageSize(capture, nullptr, nullptr));
    HoldScreen();
    EXPECT_EQ(gfx.ImageCount(), images + 1);
    Game().control = SystemControl(Game().globals.DataVersion);
    EXPECT_EQ(gfx.ImageCount(), images);
    EXPECT_EQ(Game().control.HeldScreen.get(), -1);
}

// The held screen shows what was held; while nothing was, it is black.
TEST_F(TransitionUnit, TheHeldScreenShowsTheCapturedScreen) {
    Paint(255, 255, 255);
    DrawHeldScreen();
    EXPECT_EQ(ScreenGrey(10, 10), 0u);
    Paint(255, 255, 255);
    HoldScreen();
    Paint(0, 0, 0);
    DrawHeldScreen();
    EXPECT_EQ(ScreenGrey(10, 10), 255u);
}

}  // namespace
