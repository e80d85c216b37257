// The picture list at work: range forms over lists with holes, delayed shows, the list step's
// removal of erased records, copies onto ranges, queries by number and by mouse position, and
// the image cache shared between pictures.

#include <gtest/gtest.h>

#include <vector>

#include "core/errors/error_screen.h"
#include "kit/gfx/owned_image.h"
#include "picture_fixture.h"
#include "presentation/pictures/picture_changes.h"
#include "presentation/pictures/picture_screenshots.h"

namespace {

using namespace picture_test;

// Lists the numbers in the list's own order, so each expectation below also checks that records
// stay sorted by number.
std::vector<int32_t> Numbers() {
    std::vector<int32_t> numbers;
    for (const Picture& p : LivePictures().Pictures) numbers.push_back(p.Number);
    return numbers;
}

class PictureRangeTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
        CurrentMap().MapId = 4;
        Game().run.RunningMapEventId = 3;
        Game().run.RunningCommonEventId = -1;
        Game().run.RunningLine = 15;
    }
    void ShowRange(int32_t first, int32_t last,
                   PictureRequest args = Image("Picture/arrow.png", 0, 0)) {
        RunPictures(LivePictures(), first, last, args);
    }
};

TEST_F(PictureRangeTest, ShowsFillTheHolesOfARangeInOrder) {
    ShowRange(2, 2);
    Game().run.RunningLine = 16;
    ShowRange(1, 3);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1, 2, 3}));
    for (const Picture& p : LivePictures().Pictures) {
        EXPECT_EQ(p.NotShown, 0);
        EXPECT_EQ(p.ShownMapId, 4);
        EXPECT_EQ(p.ShownMapEventId, 3);
        EXPECT_EQ(p.ShownLine, 16);
    }
    // Negative and very large numbers are accepted and placed in order around the others.
    ShowRange(-5, -4);
    ShowRange(100000, 100000);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{-5, -4, 1, 2, 3, 100000}));
    // 0 is not in the list; the result 2 is the index of 1, the first number above 0.
    EXPECT_EQ(LivePictures().FindPicture(0), 2);
}

TEST_F(PictureRangeTest, MovesAndErasesWalkOnlyThePicturesThatExist) {
    ShowRange(12, 12);
    ShowRange(15, 15);
    Game().run.RunningLine = 30;
    PictureRequest move = MoveRequest();
    move.x = 50;
    move.y = 60;
    // The range 10 to 20 holds only 12 and 15: those two are moved, and no record is made for the
    // numbers between.
    RunPictures(LivePictures(), 10, 20, move);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{12, 15}));
    for (const Picture& p : LivePictures().Pictures) {
        EXPECT_EQ(p.X, 50);
        EXPECT_EQ(p.MovedLine, 30);
        EXPECT_EQ(p.MovedMapId, 4);
    }
    // An erase with no fade only marks 15 as erased; the record leaves the list at the next step.
    RunPictures(LivePictures(), 13, 20, EraseRequest(0, 0, kKeepColour));
    EXPECT_EQ(At(15).Erased, 1);
    EXPECT_EQ(At(12).Erased, 0);
    UpdatePictures();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{12}));
}

TEST_F(PictureRangeTest, AShowThatFailsEndsItsRange) {
    // A missing file fails the range's first picture: the rest of the range is not shown.
    const uint64_t errors = ReportedErrorCount();
    ShowRange(1, 50, Image("Picture/missing.png", 0, 0));
    // The failed range reports one error in all, not one per picture.
    EXPECT_EQ(ReportedErrorCount() - errors, 1u);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1}));
}

TEST_F(PictureRangeTest, NoPictureIsShownOnceTheGameIsEnding) {
    // With a negative RunState every show is refused, so no record is made.
    Game().control.RunState = -1;
    ShowRange(1, 50);
    EXPECT_TRUE(Numbers().empty());
}

TEST_F(PictureRangeTest, AFadingEraseEndsInTheListStep) {
    ShowRange(1, 1);
    // The picture fades out over 3 frames and still counts as existing (property 9) while it
    // fades.
    RunPictures(LivePictures(), 1, 1, EraseRequest(3, 0, kKeepColour));
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 1, 9), 1);
    UpdatePictures();
    UpdatePictures();
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 1, 9), 1) << "one tick left";
    // A second erase while the fade runs changes nothing.
    RunPictures(LivePictures(), 1, 1, EraseRequest(50, 0, kKeepColour));
    EXPECT_EQ(At(1).FramesLeft, 1);
    // The third step ends the fade and removes the record in that same step, after which property
    // 9 reports 0.
    UpdatePictures();
    EXPECT_TRUE(LivePictures().Pictures.empty());
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 1, 9), 0);
}

// With 1 tick per frame, a delay of 3 waits 3 steps. With 2 ticks per frame, delays of 3 and 4
// both wait 2. So the wait is the delay divided by the ticks per frame, rounded up.
struct DelayCase {
    int32_t ticks_per_frame;
    int32_t delay;
    int frames_until_shown;  // list steps after the one of the command's frame
};

class PictureDelayTest : public PictureRangeTest,
                         public ::testing::WithParamInterface<DelayCase> {};

TEST_P(PictureDelayTest, ADelayedShowWaitsInTheQueue) {
    const DelayCase& c = GetParam();
    Game().globals.TicksPerFrame = c.ticks_per_frame;
    PictureRequest a = Image("Picture/arrow.png", 7, 8);
    a.delay = c.delay;
    ShowRange(1, 1, a);
    Picture& p = At(1);
    EXPECT_EQ(p.NotShown, 1) << "a queued show changes nothing but the queue";
    ASSERT_EQ(p.QueuedArgs.size(), 1u);
    // The entry holds 17 numbers, laid out as the image row of the queue table: index 0 is the
    // delay and index 4 the x coordinate.
    EXPECT_EQ(p.QueuedArgs[0].size(), 17u);
    EXPECT_EQ(p.QueuedArgs[0][0], c.delay);
    EXPECT_EQ(p.QueuedArgs[0][4], 7);
    EXPECT_EQ(p.QueuedTexts[0][0], "Picture/arrow.png");
    UpdatePictures();  // the step of the command's own frame
    // Every step before the last one the case allows leaves the picture unshown.
    for (int frame = 1; frame < c.frames_until_shown; ++frame) {
        UpdatePictures();
        EXPECT_EQ(At(1).NotShown, 1) << "frame " << frame;
    }
    UpdatePictures();
    EXPECT_EQ(At(1).NotShown, 0);
    EXPECT_TRUE(At(1).QueuedArgs.empty());
    EXPECT_EQ(At(1).X, 7);
}

INSTANTIATE_TEST_SUITE_P(Delays, PictureDelayTest,
                         ::testing::Values(DelayCase{1, 1, 1}, DelayCase{1, 3, 3},
                                           DelayCase{2, 3, 2}, DelayCase{2, 4, 2}));

TEST_F(PictureRangeTest, QueuedCommandsRunInOrderAndSurviveAnErase) {
    ShowRange(1, 1);
    PictureRequest move = MoveRequest();
    move.x = 90;
    move.delay = 2;
    RunPictures(LivePictures(), 1, 1, move);
    // The erase's second argument of 2 queues it behind the move, which also waits 2; the erase
    // that follows has no delay and marks the picture at once.
    RunPictures(LivePictures(), 1, 1, EraseRequest(0, 2, kKeepColour));
    RunPictures(LivePictures(), 1, 1, EraseRequest(0, 0, kKeepColour));
    EXPECT_EQ(At(1).Erased, 1);
    UpdatePictures();
    UpdatePictures();
    // An erased record with queued commands is not removed by the list step.
    EXPECT_EQ(LivePictures().Pictures.size(), 1u) << "kept while commands wait";
    // On the third step the queued move runs, then the queued erase behind it, in the order they
    // were given.
    UpdatePictures();
    EXPECT_EQ(At(1).X, 90);
    // With the queue empty, the erased record now goes.
    UpdatePictures();
    EXPECT_TRUE(LivePictures().Pictures.empty());
    // Clearing the queue lets an erased picture go at the next step.
    ShowRange(2, 2);
    move.delay = 100;
    RunPictures(LivePictures(), 2, 2, move);
    RunPictures(LivePictures(), 2, 2, EraseRequest(0, 0, kKeepColour));
    UpdatePictures();
    EXPECT_EQ(LivePictures().Pictures.size(), 1u);
    // A clear request over 0 to 5 empties picture 2's queue, even though the range names numbers
    // that do not exist.
    RunPictures(LivePictures(), 0, 5, ClearQueueRequest());
    UpdatePictures();
    EXPECT_TRUE(LivePictures().Pictures.empty());
}

TEST_F(PictureRangeTest, TheListStepRemovesRunsOfErasedRecordsAndUpdatesEachOnce) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    a.frames = 100;
    ShowRange(0, 6, a);
    // After 0 to 6 are shown, each record sits at the index of its number. Marking indexes 2, 3
    // and 5 directly makes two runs of erased records, one of two and one of one.
    for (int i : {2, 3, 5}) LivePictures().Pictures[size_t(i)].Erased = 1;
    UpdatePictures();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{0, 1, 4, 6}));
    // Each survivor has stepped exactly once, from 100 to 99 frames, whether it sat before,
    // between or after the removed runs.
    for (const Picture& p : LivePictures().Pictures) EXPECT_EQ(p.FramesLeft, 99);
    EXPECT_EQ(LivePictures().IndexedCount, 4);
}

TEST_F(PictureRangeTest, ARangeOfTenThousandCellsIsRefused) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    // 9999 x 1 is 9999 cells, below ten thousand, and more columns than the image has pixels.
    a.divisions_x = 9999;
    a.divisions_y = 1;
    ShowRange(1, 1, a);
    EXPECT_EQ(At(1).Erased, 0);
    EXPECT_EQ(At(1).DivisionsX, 1) << "more divisions than pixels: shown as one cell";
    // 100 x 100 is 10000 cells, so this show is refused and the record is marked erased.
    a.divisions_x = 100;
    a.divisions_y = 100;
    ShowRange(2, 2, a);
    EXPECT_EQ(At(2).Erased, 1);
    UpdatePictures();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{1}));
}

TEST_F(PictureRangeTest, PicturesShareTheCachedImageOfANameAndDivision) {
    PictureRequest a = Image("Picture/arrow.png", 0, 0);
    a.divisions_x = 2;
    a.divisions_y = 2;
    ShowRange(1, 2, a);
    // Both records hold the same image and cell handles, taken from one cache entry; a CellWidth
    // of 16 at two columns puts the image at 32 pixels wide.
    EXPECT_EQ(At(1).Image, At(2).Image);
    EXPECT_EQ(At(1).Cells, At(2).Cells);
    EXPECT_EQ(At(1).Cells.size(), 4u);
    EXPECT_EQ(At(1).CellWidth, 16);
    a.divisions_x = a.divisions_y = 1;
    ShowRange(3, 3, a);
    // The same name with another division is a separate cache entry, hence two.
    EXPECT_NE(At(3).Image, At(1).Image);
    EXPECT_EQ(GetImageCache().Entries.size(), 2u);
    // A pattern equal to the cells is shown; one more keeps the old change.
    a.divisions_x = a.divisions_y = 2;
    // A pattern of 4 with 4 cells is accepted and starts a 10-frame change.
    a.pattern = 4;
    a.frames = 10;
    ShowRange(4, 4, a);
    EXPECT_EQ(At(4).FramesLeft, 10);
    a.pattern = 5;
    a.frames = 20;
    ShowRange(4, 4, a);
    EXPECT_EQ(At(4).FramesLeft, 9) << "the pattern error stops before the new change";
    // The list step gives an image up only once no picture shows its name any more.
    DiscardPicture(At(3));
    // Picture 3 is gone, but the others still show Picture/arrow.png, so both entries stay.
    UpdatePictures();
    EXPECT_EQ(GetImageCache().Entries.size(), 2u);
    for (Picture& p : LivePictures().Pictures) DiscardPicture(p);
    UpdatePictures();
    EXPECT_LT(GetImageCache().Entries.size(), 2u);
}

TEST_F(PictureRangeTest, AMissingFileRefusesTheShow) {
    // A file that is not there, an empty name and <NOTHING> each leave the show refused and the
    // record marked erased.
    ShowRange(1, 1, Image("Picture/none.png", 0, 0));
    ShowRange(2, 2, Image("", 0, 0));
    ShowRange(3, 3, Image("<NOTHING>", 0, 0));
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(At(n).Erased, 1) << n;
    UpdatePictures();
    EXPECT_TRUE(LivePictures().Pictures.empty());
}

TEST_F(PictureRangeTest, CopiesOntoARange) {
    ShowRange(5, 5, Image("Picture/arrow.png", 33, 44));
    // Copying 5 onto 5 to 7 makes records 6 and 7 with picture 5's position.
    CopyPictureToRange(LivePictures(), 5, 7, 5, true);
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 6, 7}));
    for (const Picture& p : LivePictures().Pictures) EXPECT_EQ(p.X, 33);
    ShowRange(9, 9, Image("Picture/arrow.png", 1, 2));
    // Copying 9 onto 6 to 8 rewrites 6 and 7 and makes 8, while 5, outside the range, keeps x 33.
    CopyPictureToRange(LivePictures(), 6, 8, 9, false);
    UpdatePictures();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(At(7).X, 1);
    EXPECT_EQ(At(5).X, 33);
    // Nothing happens for a missing source or a copy onto itself alone.
    CopyPictureToRange(LivePictures(), 20, 21, 99, false);
    CopyPictureToRange(LivePictures(), 5, 5, 5, true);
    UpdatePictures();
    EXPECT_EQ(Numbers(), (std::vector<int32_t>{5, 6, 7, 8, 9}));
}

struct PropertyCase {
    const char* what;
    int32_t code;
    int32_t expected;
};

class PicturePropertyTest : public PictureRangeTest,
                            public ::testing::WithParamInterface<PropertyCase> {};

// With divisions_x 2 the arrow's cells are 16 x 24, which codes 2 and 3 report. Zoom x is exactly
// 100, so code 7 answers with zoom y.
TEST_P(PicturePropertyTest, ByNumber) {
    PictureRequest a = Image("Picture/arrow.png", 40, 50);
    a.zoom_x = 100;
    a.zoom_y = 150;
    a.opacity = 200;
    a.angle = 300;
    a.divisions_x = 2;
    a.pattern = 2;
    ShowRange(12, 12, a);
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 12, GetParam().code), GetParam().expected)
        << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Codes, PicturePropertyTest,
    ::testing::Values(
        PropertyCase{"x", 0, 40}, PropertyCase{"y", 1, 50}, PropertyCase{"cell width", 2, 16},
        PropertyCase{"cell height", 3, 24}, PropertyCase{"pattern", 4, 2},
        PropertyCase{"opacity", 5, 200}, PropertyCase{"angle", 6, 300},
        PropertyCase{"zoom: y when x is exactly 100", 7, 150}, PropertyCase{"exists", 9, 1},
        PropertyCase{"no text", 10, -1}, PropertyCase{"zoom x", 11, 100},
        PropertyCase{"zoom y", 12, 150}, PropertyCase{"corner in position mode", 13, -1},
        PropertyCase{"corner in position mode", 20, -1}, PropertyCase{"unknown", 23, -1}),
    [](const auto& info) { return "code" + std::to_string(info.param.code); });

TEST_F(PictureRangeTest, QueriesOfMissingAndErasedPictures) {
    // Picture 3 was never shown: the position query gives -1, the existence query 0, and the text
    // query a fixed marker.
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 3, 0), -1);
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 3, 9), 0);
    EXPECT_EQ(GetPictureText(LivePictures(), 3), "<<NotFound>>");
    ShowRange(3, 3);
    RunPictures(LivePictures(), 3, 3, EraseRequest(0, 0, kKeepColour));
    // Right after an erase with no fade the record is still in the list, so its text is still
    // readable, yet it no longer counts as existing.
    EXPECT_EQ(GetPictureText(LivePictures(), 3), "Picture/arrow.png");
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 3, 9), 0);
    EXPECT_EQ(GetPicturePropertyByNumber(LivePictures(), 4, 9), 0);
}

TEST_F(PictureRangeTest, MouseOverFollowsTheTurnedRectangle) {
    PictureRequest a = Image("Picture/arrow.png", 100, 100);
    a.origin = 1;
    // Trace with the arrow's 32 x 24 pixels: at zoom 300 it covers 96 x 72, reaching 48 left and
    // right and 36 up and down from (100, 100). (140, 130) is 40 across and 30 down, inside; (100,
    // 140) is 40 down, outside.
    a.zoom_x = a.zoom_y = 300;  // 96 x 72, centred on (100, 100)
    ShowRange(1, 1, a);
    auto over = [&](int x, int y) {
        Input().MouseX = x;
        Input().MouseY = y;
        return GetPicturePropertyByNumber(LivePictures(), 1, 8);
    };
    EXPECT_EQ(over(140, 130), 1);
    EXPECT_EQ(over(100, 140), 0);
    a.angle = 900;  // now 72 wide and 96 high
    ShowRange(1, 1, a);
    // Turned, the reach is 36 sideways and 48 up and down: (140, 130) is now 40 sideways, outside,
    // and (100, 140) is 40 down, inside.
    EXPECT_EQ(over(140, 130), 0);
    EXPECT_EQ(over(100, 140), 1);
    // Older data counts the unturned rectangle.
    Game().globals.DataVersion = 200;
    EXPECT_EQ(over(140, 130), 1);
}

TEST_F(PictureRangeTest, F2TakesTheHighestStringPictureUnderTheMouse) {
    PictureRequest text = ShowRequest("lower", 10, 10, PictureRequest::Form::kText);
    RunPictures(LivePictures(), 1, 1, text);
    text.name = "upper";
    RunPictures(LivePictures(), 2, 2, text);
    ShowRange(3, 3, Image("Picture/arrow.png", 0, 0));  // an image above both is no text
    Input().MouseX = 14;
    Input().MouseY = 14;
    // Both text pictures cover (14, 14), and the higher number, 2, is taken.
    EXPECT_EQ(PointedPictureText(LivePictures()), "upper");
    RunPictures(LivePictures(), 2, 2, EraseRequest(0, 0, kKeepColour));
    // The erased record is still in the list but is passed over.
    EXPECT_EQ(PointedPictureText(LivePictures()), "lower");
    Input().MouseX = 300;
    EXPECT_EQ(PointedPictureText(LivePictures()), "");
}

TEST_F(PictureRangeTest, AScreenshotPictureShowsTheLastDrawnFrame) {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(10, 200, 30), true);
    ShowRange(1, 1, Image("<SCREENSHOT>", 0, 0));
    const Picture& p = At(1);
    EXPECT_EQ(p.SourceKind, 2);
    ASSERT_EQ(p.Cells.size(), 1u);
    EXPECT_EQ(p.CellWidth, 640);
    // The back buffer was filled with (10, 200, 30), which reads as 0x0AC81E once the pixel is
    // masked to its three colour bytes.
    EXPECT_EQ(gfx.Pixels(p.Cells[0]).pixels[100] & 0xFFFFFF, 0x0AC81Eu);
    // A second show in a later frame takes the screen again.
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(255, 0, 0), true);
    // The list step closes the frame, so the next show captures the red screen instead of reusing
    // the green one.
    UpdatePictures();
    ShowRange(2, 2, Image("<SCREENSHOT>", 0, 0));
    EXPECT_EQ(gfx.Pixels(At(2).Cells[0]).pixels[100] & 0xFFFFFF, 0xFF0000u);
    // The picture keeps the name it was shown with.
    EXPECT_EQ(GetPictureText(LivePictures(), 2), "<SCREENSHOT>");
}

// A capture is one screen-size buffer: the image pictures show views the pixels of the kept copy.
// Every capture makes a new copy, so what still shows the last capture (a picture's cells, until
// it takes the new one) keeps the last capture's pixels.
TEST_F(PictureRangeTest, ACaptureIsOneScreenAndLeavesTheLastCaptureItsPixels) {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(10, 200, 30), true);
    // The green frame is captured, and the shown image holds the same pixels as the kept copy in
    // ScreenshotSizes[1].
    ASSERT_EQ(TakeScreenshotCapture(2), 1);
    const int32_t shown = Game().state.ScreenshotImage;
    EXPECT_EQ(gfx.Pixels(shown).pixels, gfx.Pixels(Game().state.ScreenshotSizes[1]).pixels);
    // This is a view into the shown capture, as a picture's cells are.
    const kit::OwnedImage cell(gfx.DeriveImage(shown, 0, 0, 640, 480));

    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(255, 0, 0), true);
    // With the marks cleared and a screenshot requested, a second capture is taken with no list
    // step between.
    ClearScreenshotTakenMarks();
    RequestScreenshot();
    ASSERT_EQ(TakeScreenshotCapture(2), 1);
    EXPECT_EQ(gfx.Pixels(Game().state.ScreenshotImage).pixels[100] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(gfx.Pixels(cell.get()).pixels[100] & 0xFFFFFF, 0x0AC81Eu);
    EXPECT_FALSE(gfx.GetImageSize(shown, nullptr, nullptr)) << "the last shown image is deleted";
}

// A restart deletes every image: the kept screen copy and the shown capture go first and the
// capture handles are cleared, so that a capture after the restart never writes into an image
// made since.
TEST_F(PictureRangeTest, ARestartDeletesTheKeptCaptureCopies) {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(10, 200, 30), true);
    ShowRange(1, 1, Image("<SCREENSHOT>", 0, 0));
    const int32_t copy = Game().state.ScreenshotSizes[1];
    const int32_t shown = Game().state.ScreenshotImage;
    ASSERT_GE(copy, 0);
    ASSERT_GE(shown, 0);
    // Counted so the check below can prove that exactly the two capture images go.
    const int images_before = gfx.ImageCount();

    DeleteCaptureCopies();
    EXPECT_FALSE(gfx.GetImageSize(copy, nullptr, nullptr));
    EXPECT_FALSE(gfx.GetImageSize(shown, nullptr, nullptr));
    EXPECT_EQ(gfx.ImageCount(), images_before - 2);
    EXPECT_EQ(Game().state.ScreenshotSizes[0], -1);
    EXPECT_EQ(Game().state.ScreenshotSizes[1], -1);
    EXPECT_EQ(Game().state.ScreenshotImage, -1);
    EXPECT_EQ(Game().state.MapScreenshotImage, -1);
    // The rest of a restart deletes every other image and clears the list.
    gfx.DeleteAllImages();
    LivePictures().ClearPictures(true);

    // Images made after the restart stay as they are; the next capture takes the new frame.
    const int unrelated = gfx.CreateScreen(640, 480, false);
    gfx.SetDrawTarget(unrelated);
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(1, 2, 3), true);
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.DrawBox(0, 0, 640, 480, kit::MakeColour(255, 0, 0), true);
    // A new frame, so the show below makes a fresh capture of the red screen.
    UpdatePictures();
    ShowRange(3, 3, Image("<SCREENSHOT>", 0, 0));
    EXPECT_EQ(gfx.Pixels(At(3).Cells[0]).pixels[100] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(gfx.Pixels(unrelated).pixels[100] & 0xFFFFFF, 0x010203u);
}

}  // namespace
