#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <vector>

#include "kit/backend/sdl_backend.h"
#include "support/screenless_sdl.h"

namespace {

TEST(SdlBackendTest, OpensWindowPresentsFrameAndReportsClose) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";

    kit::WindowSettings settings;
    settings.title = "pelta test";
    settings.screen_width = 4;
    settings.screen_height = 2;
    settings.window_scale = 2.0;
    if (!backend->OpenWindow(settings)) GTEST_SKIP() << "no window: " << SDL_GetError();
    EXPECT_TRUE(backend->IsWindowOpen());
    EXPECT_TRUE(backend->PumpEvents());

    // Left half red, right half blue; padding after each row must not show.
    std::vector<uint32_t> pixels = {0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0x12345678,
                                    0xFFFF0000, 0xFFFF0000, 0xFF0000FF, 0xFF0000FF, 0x12345678};
    backend->Present({pixels.data(), 4, 2, 5 * 4});

    int w = 0, h = 0;
    std::vector<uint32_t> shown = backend->ReadWindowPixels(&w, &h);
    if (shown.empty()) GTEST_SKIP() << "driver " << backend->VideoDriver() << " cannot read back";
    ASSERT_EQ(w, 8);
    ASSERT_EQ(h, 4);
    // Nearest scaling by 2: the left four window columns are red, the right four blue.
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            uint32_t expected = x < 4 ? 0xFF0000u : 0x0000FFu;
            EXPECT_EQ(shown[y * w + x] & 0xFFFFFF, expected) << x << "," << y;
        }
    }

    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(backend->PumpEvents());
    EXPECT_FALSE(backend->PumpEvents());
    backend->CloseWindow();
    EXPECT_FALSE(backend->IsWindowOpen());
}

// A frame shown again needs no new pixels while the window keeps the last one; a window opened
// anew has none to show, and the frame is handed over then.
TEST(SdlBackendTest, ShowsTheLastFrameAgainOnlyWhileItHasOne) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    kit::WindowSettings settings;
    settings.screen_width = 2;
    settings.screen_height = 2;
    if (!backend->OpenWindow(settings)) GTEST_SKIP() << "no window: " << SDL_GetError();
    EXPECT_FALSE(backend->ShowLastFrameAgain()) << "nothing presented yet";
    const std::vector<uint32_t> pixels(4, 0xFF336699u);
    backend->Present({pixels.data(), 2, 2, 8});
    EXPECT_TRUE(backend->ShowLastFrameAgain());
    backend->SetScaleFilter(kit::ScaleFilter::kBilinear);
    int w = 0, h = 0;
    const std::vector<uint32_t> shown = backend->ReadWindowPixels(&w, &h);
    if (!shown.empty()) {
        EXPECT_EQ(shown[0] & 0xFFFFFFu, 0x336699u) << "the frame stays after a filter change";
    }
    backend->CloseWindow();
    ASSERT_TRUE(backend->OpenWindow(settings));
    EXPECT_FALSE(backend->ShowLastFrameAgain()) << "a new window shows no old frame";
}

TEST(SdlBackendTest, MousePositionIsMappedToDrawingScreenPixels) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    kit::WindowSettings settings;
    settings.screen_width = 40;
    settings.screen_height = 30;
    settings.window_scale = 2.0;
    if (!backend->OpenWindow(settings)) GTEST_SKIP() << "no window: " << SDL_GetError();
    std::vector<uint32_t> pixels(40 * 30, 0xFF00FF00);
    backend->Present({pixels.data(), 40, 30, 40 * 4});
    backend->WarpMouse(13, 7);
    ASSERT_TRUE(backend->PumpEvents());
    kit::MouseState mouse = backend->Mouse();
    if (!mouse.inside)
        GTEST_SKIP() << mouse.x << "," << mouse.y << " driver " << backend->VideoDriver()
                     << " keeps no pointer";
    EXPECT_EQ(mouse.x, 13);
    EXPECT_EQ(mouse.y, 7);
}

TEST(SdlBackendTest, MessageBoxWithoutScreenGoesToStandardError) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    testing::internal::CaptureStderr();
    kit::MessageBoxAnswer answer =
        backend->ShowMessageBox("Error!", "Data folder missing", kit::MessageBoxButtons::kYesNo);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(answer, kit::MessageBoxAnswer::kYes);
    EXPECT_NE(err.find("Error!"), std::string::npos);
    EXPECT_NE(err.find("Data folder missing"), std::string::npos);
}

// SDL looks at the pads when the backend asks, not at every read of events. A pad plugged in
// long after the start is still opened, its buttons and sticks reach every read while it is
// there, and its removal is seen (a virtual pad of SDL's stands in for one).
TEST(SdlBackendTest, APadPluggedInLateIsOpenedReadAndLetGo) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no controller part here";
    // Past the reads that look at the pads after the start.
    for (int i = 0; i < 2 * kit::PadLookSchedule::kLooksAfterChange; ++i) backend->PumpEvents();
    const int device = SDL_JoystickAttachVirtual(
        SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr) << SDL_GetError();
    backend->PumpEvents();
    ASSERT_TRUE(backend->Pad(0).connected);
    for (int i = 0; i < 2 * kit::PadLookSchedule::kLooksAfterChange; ++i) backend->PumpEvents();
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_B, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
    backend->PumpEvents();
    const kit::PadState pad = backend->Pad(0);
    EXPECT_EQ(pad.buttons[SDL_CONTROLLER_BUTTON_B], 1);
    EXPECT_EQ(pad.buttons[SDL_CONTROLLER_BUTTON_A], 0);
    EXPECT_EQ(pad.axes[kit::kPadLeftX], -32768);
    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    backend->PumpEvents();
    EXPECT_FALSE(backend->Pad(0).connected);
}

TEST(SdlBackendTest, ClockIsMonotonicAndSleeps) {
    auto backend = test_support::StartScreenlessSdl();
    if (!backend) GTEST_SKIP() << "SDL cannot start a screenless video driver here";
    int64_t a = backend->Microseconds();
    backend->SleepMilliseconds(2);
    int64_t b = backend->Microseconds();
    EXPECT_GE(b - a, 1000);  // slept at least a little; no upper bound asserted
    EXPECT_GT(backend->WallClockSeconds(), 1600000000);
    int depth = backend->DisplayColorDepth();
    EXPECT_TRUE(depth == 16 || depth == 24 || depth == 32) << depth;
}

}  // namespace
