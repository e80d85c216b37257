/*
 * Scripted input is fed through the headless backend and read back through the kit's input
 * queries. Input scheduled for frame N shows up at the first PumpEvents after the Nth Present.
 * Each frame's keys, mouse, wheel and pads replace the previous frame's. Queries with indices out
 * of range read as up or zero. A second test moves the cursor and toggles its visibility against
 * an opened window.
 */
#include <gtest/gtest.h>

#include "kit/backend/headless_backend.h"
#include "kit/input/input.h"

namespace {

constexpr int kScanZ = 29;       // SDL_SCANCODE_Z
constexpr int kScanEscape = 41;  // SDL_SCANCODE_ESCAPE

TEST(RawInputTest, ScriptedFramesRoundTripThroughTheKit) {
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    uint32_t pixel = 0;

    kit::ScriptedInput frame1;
    frame1.keys.down[kScanZ] = 1;
    frame1.mouse = {-5, 700, kit::kMouseRight, false};  // outside the window
    frame1.wheel = -3;
    frame1.pads[1].connected = true;
    frame1.pads[1].name = "Pad";
    frame1.pads[1].buttons[3] = 1;
    frame1.pads[1].axes[kit::kPadTriggerRight] = 32767;
    backend.ScheduleInput(1, frame1);
    kit::ScriptedInput frame2;
    frame2.keys.down[kScanEscape] = 1;
    backend.ScheduleInput(2, frame2);

    // No Present has happened yet, so frame 1's input is not applied: Z is still up and no pad is
    // connected.
    ASSERT_TRUE(backend.PumpEvents());
    EXPECT_FALSE(kit::IsKeyDown(kScanZ));
    EXPECT_EQ(kit::ConnectedPadCount(), 0);

    // This Present ends frame 0, so the next pump applies frame1.
    backend.Present({&pixel, 1, 1, 4});
    ASSERT_TRUE(backend.PumpEvents());
    EXPECT_TRUE(kit::IsKeyDown(kScanZ));
    EXPECT_FALSE(kit::IsKeyDown(kScanEscape));
    EXPECT_FALSE(kit::IsKeyDown(-1));
    EXPECT_FALSE(kit::IsKeyDown(kit::kScanCodeCount));
    kit::MouseState mouse = kit::ReadMouse();
    EXPECT_EQ(mouse.x, -5);
    EXPECT_EQ(mouse.y, 700);
    EXPECT_EQ(mouse.buttons, kit::kMouseRight);
    EXPECT_FALSE(mouse.inside);
    // The wheel is handed out once, and a second take returns 0.
    EXPECT_EQ(kit::TakeMouseWheel(), -3);
    EXPECT_EQ(kit::TakeMouseWheel(), 0);
    EXPECT_EQ(kit::ConnectedPadCount(), 1);
    EXPECT_FALSE(kit::ReadPad(0).connected);
    EXPECT_EQ(kit::ReadPad(1).name, "Pad");
    EXPECT_TRUE(kit::IsPadButtonDown(1, 3));
    EXPECT_FALSE(kit::IsPadButtonDown(1, 4));
    // Indices out of range, such as the button count, axis 99, or scan code -1 or the count, read
    // as up or 0 and do not fail.
    EXPECT_FALSE(kit::IsPadButtonDown(1, kit::kPadButtonCount));
    EXPECT_EQ(kit::PadAxisValue(1, kit::kPadTriggerRight), 32767);
    EXPECT_EQ(kit::PadAxisValue(0, kit::kPadTriggerRight), 0);
    EXPECT_EQ(kit::PadAxisValue(1, 99), 0);

    backend.Present({&pixel, 1, 1, 4});
    ASSERT_TRUE(backend.PumpEvents());
    // Frame 2 replaces frame 1 entirely: Z is released, and the pad is gone because frame2
    // connects none.
    EXPECT_FALSE(kit::IsKeyDown(kScanZ));
    EXPECT_TRUE(kit::IsKeyDown(kScanEscape));
    EXPECT_EQ(kit::ConnectedPadCount(), 0);
}

TEST(RawInputTest, CursorWarpAndVisibility) {
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    kit::WindowSettings settings;
    settings.screen_width = 320;
    settings.screen_height = 240;
    backend.OpenWindow(settings);
    kit::SetMousePosition(100, 50);
    EXPECT_EQ(kit::ReadMouse().x, 100);
    EXPECT_TRUE(kit::ReadMouse().inside);
    // An x equal to the 320-pixel width already lies outside, since the window spans 0 to 319.
    kit::SetMousePosition(320, 0);
    EXPECT_FALSE(kit::ReadMouse().inside);
    EXPECT_TRUE(kit::IsMouseCursorShown());
    kit::SetMouseCursorShown(false);
    EXPECT_FALSE(kit::IsMouseCursorShown());
}

}  // namespace
