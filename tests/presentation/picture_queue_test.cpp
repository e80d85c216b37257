// The delayed commands of a picture: the numbers each kind of request is kept as (what a save
// holds, so they never change), and a queued request running as the same request run at once.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "picture_fixture.h"

namespace {

using namespace picture_test;
using Form = PictureRequest::Form;

// Packs 120, 100 and 80 as 65536, 256 and 1 times each, so the colour appears in the kept numbers
// as one value.
constexpr int32_t kColour = 120 * 65536 + 100 * 256 + 80;

// Sets every field away from its default, so a field missing from the kept numbers, or moved,
// changes the expected vector.
PictureRequest FullShow(Form form, const std::string& name) {
    PictureRequest r = ShowRequest(name, 7, 8, form);
    r.divisions_x = 2;
    r.divisions_y = 1;
    r.corners = {1, 2, 30, 4, 5, 26, 37, 38};
    r.pattern = 2;
    r.opacity = 200;
    r.blend = PictureBlend::kAdd;
    r.placement = ShowPlacement::kFollowsScroll;
    r.frames = 10;
    r.zoom_x = 150;
    r.zoom_y = 120;
    r.angle = 300;
    r.origin = 1;
    r.colour = kColour;
    r.relative = true;
    return r;
}

// Fields that MoveRequest leaves alone appear in the kept numbers as kKeepValue or kKeepColour.
PictureRequest FullMove(Form form) {
    PictureRequest r = MoveRequest(50, 60);
    r.form = form;
    r.corners = {11, 12, 40, 14, 15, 36, 47, 48};
    r.pattern = 1;
    r.blend = PictureBlend::kSubtract;
    r.frames = 5;
    r.zoom_x = 80;
    r.zoom_y = 90;
    r.relative = true;
    return r;
}

struct QueueCase {
    const char* what;
    PictureRequest request;
    std::vector<int32_t> numbers;  // with the delay 3
    std::string text;
};

// The first number of each row is the delay and the second tells the kinds apart: 0 image, 4
// shape, 5 corners, 1 text, 2 move, 6 corner move, 3 erase. The image and shape rows differ only
// there and in the tenth number (1 for kFollowsScroll, 2 for kTiledWindow). The corners row puts
// its eight corner values after the two division numbers; the corner move puts them where the move
// has x and y.
std::vector<QueueCase> Cases() {
    const int32_t k = kKeepValue;
    PictureRequest shape = FullShow(Form::kShape, "<SQUARE>");
    shape.placement = ShowPlacement::kTiledWindow;
    return {
        {"image",
         FullShow(Form::kImage, "Picture/arrow.png"),
         {3, 0, 2, 1, 7, 8, 2, 200, 1, 1, 10, 150, 120, 300, 1, kColour, 1},
         "Picture/arrow.png"},
        {"shape",
         shape,
         {3, 4, 2, 1, 7, 8, 2, 200, 1, 2, 10, 150, 120, 300, 1, kColour, 1},
         "<SQUARE>"},
        {"corners",
         FullShow(Form::kCorners, "Picture/arrow.png"),
         {3, 5, 2, 1, 1, 2, 30, 4, 5, 26, 37, 38, 2, 200, 1, 1, 10, 150, 120, 300, 1, kColour, 1},
         "Picture/arrow.png"},
        {"text",
         FullShow(Form::kText, "abc"),
         {3, 1, 7, 8, 2, 200, 1, 1, 10, 150, 120, 300, 1, kColour, 1},
         "abc"},
        {"move", FullMove(Form::kImage), {3, 2, 50, 60, 1, k, 2, 5, 80, 90, k, kKeepColour, 1}, ""},
        {"corner move",
         FullMove(Form::kCorners),
         {3, 6, 11, 12, 40, 14, 15, 36, 47, 48, 1, k, 2, 5, 80, 90, k, kKeepColour, 1},
         ""},
        {"erase", EraseRequest(4, 0, kColour), {3, 3, 4, kColour}, ""},
    };
}

// What a request sets in a record, to compare two records.
std::string Summary(const Picture& p) {
    // Every field a request can set goes into one string, so a failed comparison prints both
    // records.
    std::ostringstream s;
    s << "shown " << int(p.NotShown) << " erasing " << int(p.Erasing) << " erased " << int(p.Erased)
      << " string " << int(p.IsStringPicture) << " shape " << int(p.IsShapePicture) << " corners "
      << int(p.CornerMode) << " follows " << int(p.FollowsScroll) << " tiled " << int(p.TiledWindow)
      << " origin " << p.Origin << " frames " << p.Frames << "/" << p.FramesLeft << " x " << p.X
      << "/" << p.StartX << " y " << p.Y << "/" << p.StartY << " zoom " << p.ZoomX << "/" << p.ZoomY
      << " from " << p.StartZoomX << "/" << p.StartZoomY << " pattern " << p.Pattern << " opacity "
      << p.Opacity << "/" << p.StartOpacity << " blend " << int(p.Blend) << " angle " << p.Angle
      << " colour " << p.Red << "," << p.Green << "," << p.Blue << " divisions " << p.DivisionsX
      << "x" << p.DivisionsY << " cell " << p.CellWidth << "x" << p.CellHeight << " name "
      << p.FileName << "|" << p.Text.SourceText << " corners";
    for (size_t i = 0; i < 4; ++i) s << " " << p.CornerX[i] << "," << p.CornerY[i];
    return s.str();
}

class PictureQueueTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
    }
};

TEST_F(PictureQueueTest, EachKindOfRequestIsKeptAsTheSameNumbers) {
    for (const QueueCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty list with picture 1 shown, so the queued request lands on
        // an existing record.
        LivePictures().ClearPictures(true);
        Show(1, Image("Picture/arrow.png", 0, 0));
        PictureRequest r = c.request;
        // The delay of 3 queues the request and becomes the first kept number.
        r.delay = 3;
        RunPictures(LivePictures(), 1, 1, r);
        ASSERT_EQ(At(1).QueuedArgs.size(), 1u);
        EXPECT_EQ(At(1).QueuedArgs[0], c.numbers);
        ASSERT_EQ(At(1).QueuedTexts.size(), 1u);
        EXPECT_EQ(At(1).QueuedTexts[0], std::vector<std::string>{c.text});
    }
}

TEST_F(PictureQueueTest, AQueuedRequestRunsAsTheSameRequestRunAtOnce) {
    for (const QueueCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        LivePictures().ClearPictures(true);
        // Picture 1 queues the request for the next frame; picture 2 takes it at once in that
        // frame, before the same list step.
        Show(1, Image("Picture/arrow.png", 3, 4));
        Show(2, Image("Picture/arrow.png", 3, 4));
        UpdatePictures();
        PictureRequest queued = c.request;
        queued.delay = 1;
        RunPictures(LivePictures(), 1, 1, queued);
        // This is the step of the command's own frame, and a delay of 1 has not run yet.
        UpdatePictures();
        ASSERT_EQ(At(1).QueuedArgs.size(), 1u) << "the queued request has not run yet";
        RunPictures(LivePictures(), 2, 2, c.request);
        // This step runs picture 1's queued request and then steps both records alike, so their
        // summaries must match.
        UpdatePictures();
        EXPECT_TRUE(At(1).QueuedArgs.empty());
        EXPECT_EQ(Summary(At(1)), Summary(At(2)));
    }
}

TEST_F(PictureQueueTest, AnEntryOfAnUnknownKindOrLengthIsDroppedUnrun) {
    Show(1, Image("Picture/arrow.png", 3, 4));
    UpdatePictures();
    const std::string before = Summary(At(1));
    // Each entry has delay 0, so all are due at this step. {0} is too short to hold a kind, and
    // kind 7 is none of the seven kinds above. The image entry stops after six of its 17 numbers,
    // and the two kind-3 entries hold three and five numbers where an erase keeps four. Each must
    // be dropped without touching the record.
    At(1).QueuedArgs = {{0}, {0, 7, 1, 2}, {0, 0, 2, 1, 7, 8}, {0, 3, 0}, {0, 3, 0, 0, 0}};
    At(1).QueuedTexts = {{""}, {""}, {"Picture/arrow.png"}, {""}, {""}};
    UpdatePictures();
    EXPECT_TRUE(At(1).QueuedArgs.empty());
    EXPECT_EQ(Summary(At(1)), before);
}

}  // namespace
