// Picture effects frame by frame: how an effect code sets a picture's effect fields, how each
// frame's step advances and ends them, and the codes that reset effects, filter and drop the
// filtered copy.

#include "presentation/effects/picture_effects.h"

#include <gtest/gtest.h>

#include <vector>

#include "picture_fixture.h"

namespace {

using namespace picture_test;

class PictureEffectsTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        Game().globals.TicksPerFrame = 1;
    }
    void TearDown() override {
        Game().globals.TicksPerFrame = 1;
        PictureFixture::TearDown();
    }
    // `frames` steps; `sample` is read after each.
    template <typename Sample>
    static std::vector<int32_t> Steps(Picture& p, int frames, Sample sample) {
        std::vector<int32_t> seen;
        for (int i = 0; i < frames; ++i) {
            StepPictureEffects(p);
            seen.push_back(sample(p));
        }
        return seen;
    }
};

TEST_F(PictureEffectsTest, ColourArgumentsPackIntoZeroToTwoHundred) {
    const std::pair<int32_t, int32_t> cases[] = {{0, 100},   {-1, 100}, {1, 100},
                                                 {3, 101},   {-3, 99},  {200, 200},
                                                 {255, 200}, {-200, 0}, {-255, 0}};
    for (auto [argument, packed] : cases) EXPECT_EQ(PackedEffectChannel(argument), packed);
    Picture p;
    SetPictureEffect(p, 0, 200, -200, 0, 5);
    EXPECT_EQ(p.FlashColor, 200 << 16 | 0 << 8 | 100);
    SetPictureEffect(p, 17, 0, 0, 40, 5);
    EXPECT_EQ(p.PulseColor, 100 << 16 | 100 << 8 | 120);
}

TEST_F(PictureEffectsTest, FramesAreDividedByTheTicksPerFrameFromTwoOn) {
    struct Case {
        int ticks, frames, stored;
    };
    const Case cases[] = {{1, 1, 1}, {2, 1, 1}, {2, 60, 30}, {3, 2, 0}, {2, 0, 0}, {2, -4, -4}};
    for (const Case& c : cases) {
        Game().globals.TicksPerFrame = c.ticks;
        Picture p;
        SetPictureEffect(p, 0, 0, 0, 0, c.frames);
        EXPECT_EQ(p.FlashFrames, c.stored) << c.ticks << " " << c.frames;
        EXPECT_EQ(p.FlashLeft, c.stored);
    }
}

TEST_F(PictureEffectsTest, CountdownsOfFlashPulseTintAndOffsetStopAtZero) {
    Picture p;
    SetPictureEffect(p, 0, 0, 0, 0, 3);
    SetPictureEffect(p, 17, 0, 0, 0, 2);
    SetPictureEffect(p, 1, 100, 0, 0, 4);
    SetPictureEffect(p, 2, 10, 20, 0, 1);
    std::vector<std::vector<int32_t>> seen;
    for (int i = 0; i < 5; ++i) {
        StepPictureEffects(p);
        seen.push_back({p.FlashLeft, p.PulseLeft, p.Tint.Left, p.Offset.Left});
    }
    const std::vector<std::vector<int32_t>> expected = {
        {2, 1, 3, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(seen, expected);
}

TEST_F(PictureEffectsTest, TwoValuedEffectsStartFromTheValueShownNow) {
    Picture p;
    // Tint: from neutral toward red channel 200 over 4 frames; after 1 frame the shown red is
    // 200 - 100 * 3 / 4 = 125.
    SetPictureEffect(p, 1, 200, 0, 0, 4);
    StepPictureEffects(p);
    SetPictureEffect(p, 1, 0, 0, 0, 2);
    EXPECT_EQ(p.Tint.Start[0], 125 << 16 | 100 << 8 | 100);
    EXPECT_EQ(p.Tint.Value[0], 0x646464);
    // Offset: 0 -> (40, -20) over 4; half-way a new offset starts from (20, -10).
    SetPictureEffect(p, 2, 40, -20, 0, 4);
    StepPictureEffects(p);
    StepPictureEffects(p);
    SetPictureEffect(p, 2, 0, 0, 0, 4);
    EXPECT_EQ(p.Offset.Start[0], 20);
    EXPECT_EQ(p.Offset.Start[1], -10);
    // Angle and opacity offsets, pivot and zoom factor keep their ended values as starts.
    SetPictureEffect(p, 13, 90, 0, 0, 1);
    SetPictureEffect(p, 14, -50, 0, 0, 2);
    SetPictureEffect(p, 11, 8, 6, 0, 2);
    SetPictureEffect(p, 12, 150, 50, 0, 2);
    StepPictureEffects(p);
    EXPECT_EQ(p.AngleOffset.Start[0], 90);  // ended this frame
    EXPECT_EQ(p.OpacityOffset.Start[0], 0);
    SetPictureEffect(p, 14, 0, 0, 0, 2);
    EXPECT_EQ(p.OpacityOffset.Start[0], -25);
    SetPictureEffect(p, 11, 0, 0, 0, 2);
    EXPECT_EQ(p.Pivot.Start[0], 4);
    EXPECT_EQ(p.Pivot.Start[1], 3);
    SetPictureEffect(p, 12, 100, 100, 0, 2);
    EXPECT_EQ(p.ZoomFactor.Start[0], 125);
    EXPECT_EQ(p.ZoomFactor.Start[1], 75);
}

// A change given a negative length never runs: it shows its target, and the next change begins
// there rather than from a value beyond it.
TEST_F(PictureEffectsTest, AChangeAfterANegativeLengthBeginsFromTheTargetShown) {
    Picture p;
    SetPictureEffect(p, 2, 10, 0, 0, -3);
    SetPictureEffect(p, 13, 90, 0, 0, -3);
    StepPictureEffects(p);
    SetPictureEffect(p, 2, 20, 0, 0, 10);
    SetPictureEffect(p, 13, 0, 0, 0, 10);
    EXPECT_EQ(p.Offset.Start[0], 10);
    EXPECT_EQ(p.AngleOffset.Start[0], 90);
}

// A save can hold a running tint with no length; it is drawn as its last frame, not divided by 0.
TEST_F(PictureEffectsTest, ARunningTintWithNoLengthDrawsItsStart) {
    Picture p;
    p.Number = 1;
    p.NotShown = 0;
    p.Tint.Value[0] = 0x646464;
    p.Tint.Start[0] = 200 << 16 | 100 << 8 | 100;
    p.Tint.Left = 1;
    p.Tint.Frames = 0;
    EXPECT_EQ(PlacePicture(p).screen_left, 0);
}

TEST_F(PictureEffectsTest, ShakeRunsItsCountOfPeriodsOrForEver) {
    Picture p;
    SetPictureEffect(p, 3, 6, 2, 3, 2);
    EXPECT_EQ(p.ShakePeriod, 2);
    EXPECT_EQ(p.ShakeCounter, 4);
    const std::vector<int32_t> counters =
        Steps(p, 13, [](const Picture& q) { return q.ShakeCount * 10 + q.ShakeCounter; });
    EXPECT_EQ(counters, (std::vector<int32_t>{33, 32, 31, 24, 23, 22, 21, 14, 13, 12, 11, 4, 4}));
    // Period 0 counts as 1.
    SetPictureEffect(p, 3, 6, 2, 1, 0);
    EXPECT_EQ(p.ShakePeriod, 1);
    // Endless: the count alternates between odd and even without falling.
    SetPictureEffect(p, 3, 6, 2, 100000, 1);
    const std::vector<int32_t> counts = Steps(p, 8, [](const Picture& q) { return q.ShakeCount; });
    EXPECT_EQ(counts, (std::vector<int32_t>{100000, 100001, 100001, 100000, 100000, 100001, 100001,
                                            100000}));
}

TEST_F(PictureEffectsTest, PatternAnimationOnceLoopAndBackAndForth) {
    struct Case {
        int code;
        std::vector<int32_t> patterns;  // AnimPattern after each 10th frame
    };
    const Case cases[] = {
        {8, {2, 3, 4, 4, 4}},
        {9, {2, 3, 4, 1, 2, 3, 4, 1}},
        {10, {2, 3, 4, 3, 2, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Picture p;
        SetPictureEffect(p, c.code, 1, 4, 0, 10);
        EXPECT_EQ(p.AnimPattern, 1);
        std::vector<int32_t> seen;
        for (size_t step = 0; step < c.patterns.size(); ++step) {
            for (int f = 0; f < 10; ++f) StepPictureEffects(p);
            seen.push_back(p.AnimPattern);
        }
        EXPECT_EQ(seen, c.patterns) << c.code;
        if (c.code == 8) {
            EXPECT_EQ(p.AnimStepFrames, 0);  // stopped at the 40th frame
            EXPECT_EQ(p.Pattern, 4);
        }
    }
    // Counting down: from 5 to 3 once.
    Picture down;
    SetPictureEffect(down, 8, 5, 3, 0, 1);
    EXPECT_EQ(Steps(down, 3, [](const Picture& q) { return q.AnimPattern; }),
              (std::vector<int32_t>{4, 3, 3}));
}

TEST_F(PictureEffectsTest, CyclesPulsesAndPointZoomCountFrames) {
    Picture p;
    SetPictureEffect(p, 5, 0, 0, 0, 3);  // back and forth: counter mod 6
    EXPECT_EQ(Steps(p, 7, [](const Picture& q) { return q.CycleCounter; }),
              (std::vector<int32_t>{1, 2, 3, 4, 5, 0, 1}));
    SetPictureEffect(p, 6, 0, 0, 0, 3);  // saw-tooth: mod 3
    EXPECT_EQ(Steps(p, 4, [](const Picture& q) { return q.CycleCounter; }),
              (std::vector<int32_t>{1, 2, 0, 1}));
    // Zoom pulse of period 2 with a pause of 2: 4, 3, ... down to -2, then 4 again.
    SetPictureEffect(p, 7, 20, 20, 2, 2);
    EXPECT_EQ(p.ZoomPulseCounter, 4);
    EXPECT_EQ(Steps(p, 8, [](const Picture& q) { return q.ZoomPulseCounter; }),
              (std::vector<int32_t>{3, 2, 1, 0, -1, 4, 3, 2}));
    // Zoom about a point: the start takes the end value when the change ends.
    SetPictureEffect(p, 4, 30, 40, 200, 2);
    EXPECT_EQ(p.PointZoom.Start[0], 30);  // from 100 percent the point starts where it ends
    EXPECT_EQ(p.PointZoom.Start[2], 100);
    StepPictureEffects(p);
    EXPECT_EQ(p.PointZoom.Start[2], 100);
    StepPictureEffects(p);
    EXPECT_EQ(p.PointZoom.Start[2], 200);
    EXPECT_EQ(p.PointZoom.Left, 0);
    // From 200 percent the point starts from where it is now.
    SetPictureEffect(p, 4, 90, 10, 100, 4);
    EXPECT_EQ(p.PointZoom.Start[2], 200);
    EXPECT_EQ(p.PointZoom.Start[0], 30);
    EXPECT_EQ(p.PointZoom.Start[1], 40);
}

TEST_F(PictureEffectsTest, OffsetFlagsGoOffOnlyOnceAtRestAndNeutral) {
    Picture p;
    StepPictureEffects(p);
    EXPECT_EQ(p.PivotActive, 0);
    EXPECT_EQ(p.ZoomFactorActive, 0);
    EXPECT_EQ(p.OffsetsActive, 0);
    SetPictureEffect(p, 11, 5, 0, 0, 1);
    SetPictureEffect(p, 12, 100, 100, 0, 1);
    SetPictureEffect(p, 13, 0, 0, 0, 2);
    std::vector<std::vector<int32_t>> seen;
    for (int i = 0; i < 3; ++i) {
        StepPictureEffects(p);
        seen.push_back({p.PivotActive, p.ZoomFactorActive, p.OffsetsActive});
    }
    // The pivot stays on (its target is not 0); the zoom factor goes off the frame after its
    // change ended; the angle offset once its counter reached 0.
    EXPECT_EQ(seen, (std::vector<std::vector<int32_t>>{{1, 1, 1}, {1, 0, 0}, {1, 0, 0}}));
}

TEST_F(PictureEffectsTest, ResetKeepsMovieFiltersAndMask) {
    Picture p;
    SetPictureEffect(p, 0, 10, 10, 10, 9);
    SetPictureEffect(p, 1, 10, 10, 10, 9);
    SetPictureEffect(p, 3, 1, 1, 5, 9);
    SetPictureEffect(p, 9, 1, 3, 0, 9);
    SetPictureEffect(p, 12, 50, 50, 0, 9);
    StepPictureEffects(p);
    p.Filters = {{3, 0, 0, 0, 0}};
    p.UseMask = 1;
    p.MovieSpeed = 150;
    SetPictureEffect(p, 25, 0, 0, 0, 0);
    const Picture fresh;
    EXPECT_EQ(p.FlashLeft, 0);
    EXPECT_EQ(p.Tint.Value[0], fresh.Tint.Value[0]);
    EXPECT_EQ(p.Tint.Start[0], fresh.Tint.Start[0]);
    EXPECT_EQ(p.ShakeCount, 0);
    EXPECT_EQ(p.AnimStepFrames, 0);
    EXPECT_EQ(p.ZoomFactor.Value[0], 100);
    EXPECT_EQ(p.ZoomFactor.Start[1], 100);
    EXPECT_EQ(p.ZoomFactorActive, 0);
    EXPECT_EQ(p.Filters.size(), 1u);
    EXPECT_EQ(p.UseMask, 1);
    EXPECT_EQ(p.MovieSpeed, 150);
    // Codes outside the table change nothing.
    for (int code : {15, 16, 28, 1001, -1}) SetPictureEffect(p, code, 9, 9, 9, 9);
    EXPECT_EQ(p.FlashLeft, 0);
    EXPECT_EQ(p.Filters.size(), 1u);
}

TEST_F(PictureEffectsTest, MovieCodesSetTheMovieFieldsWithoutAMovie) {
    Picture p;
    SetPictureEffect(p, 18, 150, 0, 0, 0);
    EXPECT_EQ(p.MovieSpeed, 150);
    EXPECT_EQ(p.MoviePlaying, 1);
    SetPictureEffect(p, 18, 0, 0, 0, 0);
    EXPECT_EQ(p.MovieSpeed, 0);
    EXPECT_EQ(p.MoviePlaying, 0);
    SetPictureEffect(p, 19, 2500, 0, 0, 0);
    EXPECT_EQ(p.MovieSeek, 2500);
    SetPictureEffect(p, 20, 70, 0, 0, 0);
    EXPECT_EQ(p.MovieVolume, 70);
    SetPictureEffect(p, 20, 2'000'000'000, 0, 0, 0);  // far out of range: no overflow
    EXPECT_EQ(p.MovieVolume, 2'000'000'000);
}

TEST_F(PictureEffectsTest, FiltersApplyToImagesOnlyAndCodeTwentySevenDropsThem) {
    WriteImage("Picture/two.png", 8, 4,
               [](int x, int) { return x < 4 ? Rgba(200, 0, 0) : Rgba(0, 0, 200); });
    PictureRequest args = Image("Picture/two.png", 0, 0);
    args.divisions_x = 2;
    Show(1, args);
    Picture& p = At(1);
    const int cached = p.Image;
    SetPictureEffect(p, 24, 0, 0, 0, 60);  // invert
    ASSERT_NE(p.FilteredImage, -1);
    EXPECT_EQ(p.Filters, (std::vector<std::vector<int32_t>>{{3, 0, 0, 0, 60}}));
    const kit::PixelRows rows = kit::Gfx().Pixels(p.Cells[0]);
    EXPECT_EQ(rows.pixels[0], Rgba(55, 255, 255));
    SetPictureEffect(p, 27, 0, 0, 0, 0);
    EXPECT_EQ(p.FilteredImage, -1);
    EXPECT_EQ(p.Image, cached);
    EXPECT_TRUE(p.Filters.empty());
    EXPECT_EQ(p.Cells.size(), 2u);
    SetPictureEffect(p, 27, 0, 0, 0, 0);  // without a copy: nothing
    EXPECT_EQ(p.Image, cached);

    // String, shape and movie pictures take no filter.
    for (int kind = 0; kind < 3; ++kind) {
        Picture other;
        other.IsStringPicture = kind == 0;
        other.ShapeType = kind == 1 ? 2 : -1;
        other.IsMovie = kind == 2;
        SetPictureEffect(other, 21, 40, 0, 0, 0);
        EXPECT_TRUE(other.Filters.empty()) << kind;
        EXPECT_EQ(other.FilteredImage, -1);
    }
}

}  // namespace
