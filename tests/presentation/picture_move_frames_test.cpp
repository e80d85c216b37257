// Picture moves frame by frame: the shown position, opacity, angle and zoom after each frame's
// list step for moves of different lengths and tick rates, a second move from the middle of a
// first, a move of no frames, and a delayed move that starts within a later frame's step.

#include <gtest/gtest.h>

#include <vector>

#include "picture_fixture.h"
#include "presentation/pictures/picture_changes.h"

namespace {

using namespace picture_test;

class PictureMoveFramesTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
        Game().globals.TicksPerFrame = 1;
    }
    void TearDown() override {
        Game().globals.TicksPerFrame = 1;
        PictureFixture::TearDown();
    }
    // Shown at (0, 0), opacity 255, angle 0, zoom 100.
    void ShowAtOrigin() { Show(1, Image("Picture/arrow.png", 0, 0)); }
    static PictureRequest To(int x, int frames) {
        PictureRequest m = MoveRequest();
        m.x = x;
        m.y = x / 2;
        m.frames = frames;
        m.opacity = 55;
        m.angle = 1000;
        m.zoom_x = m.zoom_y = 300;
        return m;
    }
    // x, y, opacity, angle and zoom as the picture queries show them, after each of `frames`
    // list steps.
    std::vector<std::vector<int32_t>> Frames(int frames) {
        std::vector<std::vector<int32_t>> seen;
        for (int i = 0; i < frames; ++i) {
            UpdatePictures();
            Picture& p = At(1);
            seen.push_back({GetPictureProperty(p, 0), GetPictureProperty(p, 1),
                            GetPictureProperty(p, 5), GetPictureProperty(p, 6),
                            GetPictureProperty(p, 7)});
        }
        return seen;
    }
};

TEST_F(PictureMoveFramesTest, ALinearMoveTakesTheSameShareEveryFrame) {
    ShowAtOrigin();
    UpdatePictures();  // the show's own change (none) is over
    RunPictures(LivePictures(), 1, 1, To(100, 10));
    // The frame of the command already counts one tick: a tenth of the way in its own step.
    const std::vector<std::vector<int32_t>> expected = {
        {10, 5, 235, 100, 120},   {20, 10, 215, 200, 140},  {30, 15, 195, 300, 160},
        {40, 20, 175, 400, 180},  {50, 25, 155, 500, 200},  {60, 30, 135, 600, 220},
        {70, 35, 115, 700, 240},  {80, 40, 95, 800, 260},   {90, 45, 75, 900, 280},
        {100, 50, 55, 1000, 300}, {100, 50, 55, 1000, 300},
    };
    EXPECT_EQ(Frames(11), expected);
    EXPECT_EQ(At(1).FramesLeft, -1);
}

TEST_F(PictureMoveFramesTest, TwoTicksAFrameRunAMoveInHalfTheFrames) {
    Game().globals.TicksPerFrame = 2;
    ShowAtOrigin();
    UpdatePictures();
    RunPictures(LivePictures(), 1, 1, To(100, 10));
    const std::vector<std::vector<int32_t>> seen = Frames(6);
    std::vector<int32_t> xs;
    for (const auto& f : seen) xs.push_back(f[0]);
    EXPECT_EQ(xs, (std::vector<int32_t>{20, 40, 60, 80, 100, 100}));
}

TEST_F(PictureMoveFramesTest, ASecondMoveStartsFromWhatIsShownAndNoFramesIsAtOnce) {
    ShowAtOrigin();
    UpdatePictures();
    RunPictures(LivePictures(), 1, 1, To(100, 10));
    Frames(4);  // at 40
    PictureRequest back = To(0, 4);
    back.opacity = 255;
    back.angle = 0;
    back.zoom_x = back.zoom_y = 100;
    RunPictures(LivePictures(), 1, 1, back);
    // The refresh first counts the running move one tick on (to 50, as the next frame would
    // show), which becomes the start; the frame's step then counts the new move's first tick.
    std::vector<int32_t> xs;
    for (const auto& f : Frames(4)) xs.push_back(f[0]);
    EXPECT_EQ(xs, (std::vector<int32_t>{37, 25, 12, 0}));
    // No frames: the targets at once, the change over in the same step.
    RunPictures(LivePictures(), 1, 1, To(60, 0));
    EXPECT_EQ(Frames(1), (std::vector<std::vector<int32_t>>{{60, 30, 55, 1000, 300}}));
    EXPECT_EQ(At(1).FramesLeft, -1);
}

TEST_F(PictureMoveFramesTest, ADelayedMoveStartsInTheStepOfTheFrameItComesDue) {
    ShowAtOrigin();
    UpdatePictures();
    PictureRequest later = To(100, 2);
    later.delay = 2;
    RunPictures(LivePictures(), 1, 1, later);
    std::vector<int32_t> xs;
    for (const auto& f : Frames(5)) xs.push_back(f[0]);
    // Two frames queued, then it runs in the third frame's step, which also counts its first
    // tick.
    EXPECT_EQ(xs, (std::vector<int32_t>{0, 0, 50, 100, 100}));
}

}  // namespace
