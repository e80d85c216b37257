// The demo played headless through the frame driver, with the runtime's own start-up and
// frame loop.

#include <gtest/gtest.h>

#include "e2e/demo_game.h"
#include "support/frame_driver.h"

namespace {

TEST(DemoRun, StartsAndRunsItsFirstFramesWithoutErrors) {
    test_support::FrameDriver game(e2e::DemoDescription());
    e2e::CopyDemoArt(game.GameFolder());
    EXPECT_EQ(game.Run(30), 0);
    EXPECT_EQ(game.FramesRun(), 30);
    for (const test_support::ShownError& error : game.Errors()) {
        ADD_FAILURE() << error.line1 << " / " << error.line2 << " / " << error.line3;
    }
}

}  // namespace
