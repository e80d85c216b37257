/*
 * Tests a headless backend that records what a program hands to a window system instead of doing
 * it. It keeps the last presented frame, copied row by row. It runs a virtual clock moved by
 * sleeps and by a fixed step on each read, plays scripted input keyed to the number of frames
 * presented, and answers message boxes from a queue while logging them. Each test makes its own
 * backend, except the last, which installs one as the current backend.
 */
#include <gtest/gtest.h>

#include <vector>

#include "kit/backend/headless_backend.h"

namespace {

TEST(HeadlessBackendTest, KeepsLastPresentedFrameRowByRow) {
    kit::HeadlessBackend backend;
    // A 2x2 frame inside rows of 3 pixels: the padding pixel must not leak into the copy.
    std::vector<uint32_t> pixels = {0xFF000001, 0xFF000002, 0xDEADBEEF,
                                    0xFF000003, 0xFF000004, 0xDEADBEEF};
    // The stride is in bytes: 3 pixels × 4 bytes = 12, so the second row starts at pixels[3] and
    // each 0xDEADBEEF padding pixel is skipped.
    backend.Present({pixels.data(), 2, 2, 3 * 4});
    EXPECT_EQ(backend.PresentCount(), 1u);
    ASSERT_EQ(backend.LastFrameWidth(), 2);
    ASSERT_EQ(backend.LastFrameHeight(), 2);
    EXPECT_EQ(backend.LastFrame(),
              (std::vector<uint32_t>{0xFF000001, 0xFF000002, 0xFF000003, 0xFF000004}));
    EXPECT_EQ(backend.LastFramePixel(1, 1), 0xFF000004u);
    // x = 2 lies outside the 2-pixel-wide frame, and such a read gives 0.
    EXPECT_EQ(backend.LastFramePixel(2, 0), 0u);
}

TEST(HeadlessBackendTest, BadFrameIsCountedButNotRead) {
    kit::HeadlessBackend backend;
    uint32_t pixel = 1;
    backend.Present({&pixel, 4, 1, 4});  // stride shorter than a row
    backend.Present({nullptr, 4, 4, 16});
    // Both bad frames count as presents, but neither is stored, so LastFrame stays empty.
    EXPECT_EQ(backend.PresentCount(), 2u);
    EXPECT_TRUE(backend.LastFrame().empty());
}

TEST(HeadlessBackendTest, ClockMovesBySleepAndBySmallStepPerRead) {
    kit::HeadlessBackend backend;
    int64_t t0 = backend.Microseconds();
    int64_t t1 = backend.Microseconds();
    // Each read of Microseconds moves the clock one kClockStepMicros, so two reads back to back
    // differ by exactly one step.
    EXPECT_EQ(t1 - t0, kit::HeadlessBackend::kClockStepMicros);
    backend.SleepMilliseconds(16);
    // The sleep adds 16 × 1000 = 16000 µs, and this read adds one more step.
    EXPECT_EQ(backend.Microseconds() - t1, 16000 + kit::HeadlessBackend::kClockStepMicros);
    backend.SleepMilliseconds(-5);  // negative sleeps do nothing
    EXPECT_EQ(backend.SleptMilliseconds(), 16);

    // A busy-wait on the clock, as the frame pacing does, ends.
    int64_t start = backend.Microseconds();
    int loops = 0;
    while (backend.Microseconds() - start <= 16650) ++loops;
    EXPECT_GT(loops, 0);
    // Only the step moves the clock here, so the loop ends after at most 16650 / kClockStepMicros
    // reads.
    EXPECT_LT(loops, 16650 / kit::HeadlessBackend::kClockStepMicros + 1);
}

TEST(HeadlessBackendTest, WallClockFollowsVirtualTime) {
    kit::HeadlessBackend backend;
    backend.SetWallClockBase(1000);
    EXPECT_EQ(backend.WallClockSeconds(), 1000);
    backend.SleepMilliseconds(2500);
    // 2500 ms of virtual time adds two whole seconds to the base of 1000.
    EXPECT_EQ(backend.WallClockSeconds(), 1002);
}

TEST(HeadlessBackendTest, ScheduledInputAppliesFromItsFrameOn) {
    kit::HeadlessBackend backend;
    uint32_t pixel = 0;
    kit::ScriptedInput press;
    press.keys.down[29] = 1;  // SDL_SCANCODE_Z
    press.mouse = {10, -3, kit::kMouseLeft, false};
    press.wheel = 2;
    press.pads[0].connected = true;
    press.pads[0].buttons[0] = 1;
    press.pads[0].axes[kit::kPadLeftX] = -32768;
    // Input for frame 1 applies at the first PumpEvents after one Present.
    backend.ScheduleInput(1, press);
    kit::ScriptedInput close;
    close.close_window = true;
    backend.ScheduleInput(3, close);

    // No frame has been presented yet, so the press is not applied.
    EXPECT_TRUE(backend.PumpEvents());
    EXPECT_EQ(backend.Keyboard().down[29], 0);
    backend.Present({&pixel, 1, 1, 4});
    EXPECT_TRUE(backend.PumpEvents());
    EXPECT_EQ(backend.Keyboard().down[29], 1);
    EXPECT_EQ(backend.Mouse().x, 10);
    EXPECT_EQ(backend.Mouse().y, -3);
    EXPECT_EQ(backend.Mouse().buttons, kit::kMouseLeft);
    EXPECT_TRUE(backend.Pad(0).connected);
    EXPECT_EQ(backend.Pad(0).axes[kit::kPadLeftX], -32768);
    EXPECT_FALSE(backend.Pad(1).connected);
    // An index past the pads reads as a disconnected pad.
    EXPECT_FALSE(backend.Pad(99).connected);
    EXPECT_EQ(backend.TakeWheel(), 2);
    EXPECT_EQ(backend.TakeWheel(), 0);  // reading resets

    backend.Present({&pixel, 1, 1, 4});
    EXPECT_TRUE(backend.PumpEvents());  // state held on frames without an entry
    EXPECT_EQ(backend.Keyboard().down[29], 1);
    backend.Present({&pixel, 1, 1, 4});
    // The third Present reaches the close entry scheduled for frame 3.
    EXPECT_FALSE(backend.PumpEvents());
    EXPECT_FALSE(backend.PumpEvents());  // closed stays closed
}

TEST(HeadlessBackendTest, MessageBoxesAnswerFromScriptAndAreLogged) {
    kit::HeadlessBackend backend;
    backend.QueueMessageBoxAnswer(kit::MessageBoxAnswer::kNo);
    EXPECT_EQ(backend.ShowMessageBox("Q", "Read clipboard?", kit::MessageBoxButtons::kYesNo),
              kit::MessageBoxAnswer::kNo);
    // Script used up: the first button answers.
    EXPECT_EQ(backend.ShowMessageBox("Q", "Again?", kit::MessageBoxButtons::kYesNo),
              kit::MessageBoxAnswer::kYes);
    // With nothing queued, the OK/Cancel box also answers with its first button.
    EXPECT_EQ(backend.ShowMessageBox("E", "Oops", kit::MessageBoxButtons::kOkCancel),
              kit::MessageBoxAnswer::kOk);
    // Every box is logged, whether it was answered from the queue or not.
    ASSERT_EQ(backend.MessageBoxes().size(), 3u);
    EXPECT_EQ(backend.MessageBoxes()[0].text, "Read clipboard?");
    EXPECT_EQ(backend.MessageBoxes()[2].caption, "E");
}

TEST(HeadlessBackendTest, ShellRequestsAreRecordedNotDone) {
    kit::HeadlessBackend backend;
    // The request succeeds and is only recorded.
    EXPECT_TRUE(backend.OpenUrl("https://example.invalid/"));
    EXPECT_TRUE(backend.RequestRestart({"pelta", "Test_Of_Main"}));
    ASSERT_EQ(backend.OpenedUrls().size(), 1u);
    ASSERT_EQ(backend.Restarts().size(), 1u);
    EXPECT_EQ(backend.Restarts()[0][1], "Test_Of_Main");

    backend.SetClipboardContent("abc");
    EXPECT_EQ(backend.GetClipboardText(), "abc");
    backend.SetClipboardWritable(false);
    // While the clipboard is not writable, setting it fails and leaves the old text.
    EXPECT_FALSE(backend.SetClipboardText("x"));
    EXPECT_EQ(backend.GetClipboardText(), "abc");
}

TEST(BackendTest, CurrentBackendIsHeadlessUntilReplaced) {
    kit::HeadlessBackend& headless = kit::UseHeadlessBackend();
    // The installed backend and the current one are the same object, compared by address.
    EXPECT_EQ(&kit::CurrentBackend(), &headless);
}

}  // namespace
