// A frame of the demo, as the headless backend received it, written to the top of the build
// tree (demo_frame.png) for looking at by hand.

#include <gtest/gtest.h>

#include "e2e/demo_game.h"
#include "kit/gfx/image_codec.h"
#include "support/frame_driver.h"

namespace {

TEST(DemoFrame, PresentsScreenSizedFramesAndWritesTheLastOne) {
    test_support::FrameDriver game(e2e::DemoDescription());
    e2e::CopyDemoArt(game.GameFolder());
    ASSERT_EQ(game.Run(60), 0);
    const kit::HeadlessBackend& backend = game.Backend();
    EXPECT_GE(backend.PresentCount(), 60u);
    ASSERT_EQ(backend.LastFrameWidth(), 640);
    ASSERT_EQ(backend.LastFrameHeight(), 480);
    kit::PixelRows rows;
    rows.pixels = backend.LastFrame().data();
    rows.width = backend.LastFrameWidth();
    rows.height = backend.LastFrameHeight();
    rows.stride_bytes = rows.width * 4;
    // The start-up made the game's temporary folder the current one: write to the build tree.
    EXPECT_TRUE(kit::WritePngFile(PELTA_BINARY_DIR "/demo_frame.png", rows));
}

}  // namespace
