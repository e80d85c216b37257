// The drawing of the pictures only reads their records: a play whose frames are drawn once,
// twice or not at all (frames skipped, a still frame not drawn again) reads the same picture
// properties and writes the same save bytes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "core/stream/save_stream.h"
#include "picture_fixture.h"
#include "presentation/pictures/picture_save.h"

namespace {

using picture_test::PictureFixture;
using test_support::EraseRequest;
using test_support::MoveRequest;
using test_support::RunPictures;
using test_support::ShowRequest;

std::vector<uint8_t> SavedBytes(const PictureList& list) {
    SaveStream s;
    s.BeginMeasure();
    SavePictures(list, s);
    s.BeginStore();
    SavePictures(list, s);
    return s.buffer;
}

// What the game's events see of the pictures at one point of the play.
struct Seen {
    std::vector<int32_t> properties;
    std::vector<uint8_t> save;
    bool operator==(const Seen&) const = default;
};

class PictureDrawReadsTest : public PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
        Game_CurrentMap& map = CurrentMap();
        map.LoopHorizontal = 1;
        map.MapScrollX = map.MapScrollY = 0;
    }
    void TearDown() override {
        Game_CurrentMap& map = CurrentMap();
        map.LoopHorizontal = 0;
        map.MapScrollX = map.MapScrollY = 0;
        PictureFixture::TearDown();
    }

    // The save, and the position, opacity, angle and corners of every picture as an event reads
    // them (the mouse-over is left out: reading it must change nothing, see below).
    Seen Look() {
        Seen seen;
        seen.save = SavedBytes(LivePictures());
        for (Picture& p : LivePictures().Pictures)
            for (int32_t code : {0, 1, 5, 6, 13, 14, 19, 20})
                seen.properties.push_back(GetPictureProperty(p, code));
        return seen;
    }

    // A play of a few frames: each runs its commands (with the map scrolled 60 pixels further
    // each frame), looks, steps the list and is drawn `draws` times.
    std::vector<Seen> Play(int draws) {
        LivePictures().ClearPictures(true);
        Input().MouseX = 110;
        Input().MouseY = 60;
        std::vector<Seen> seen;
        for (int frame = 0; frame < 8; ++frame) {
            CurrentMap().MapScrollX = frame * 60 * 4;
            switch (frame) {
                case 0: {
                    Show(1, Image("Picture/arrow.png", 40, 50));
                    Show(2, Image("Picture/arrow.png", 200, 100));
                    PictureRequest follows = Image("Picture/arrow.png", 100, 140);
                    follows.placement = ShowPlacement::kFollowsScroll;
                    Show(3, follows);
                    break;
                }
                case 1: {
                    PictureRequest move = MoveRequest(100, 60);
                    move.frames = 10;
                    RunPictures(LivePictures(), 1, 1, move);
                    RunPictures(LivePictures(), 2, 2, MoveRequest(240, 60));
                    break;
                }
                case 3: {
                    // A fade-out of a moving picture, and a move of the other one that the
                    // show by corners right after it starts from.
                    RunPictures(LivePictures(), 1, 1, EraseRequest(20));
                    RunPictures(LivePictures(), 2, 2, MoveRequest(300, 120));
                    PictureRequest corners = Image("Picture/arrow.png", 0, 0);
                    corners.form = PictureRequest::Form::kCorners;
                    corners.relative = true;
                    RunPictures(LivePictures(), 2, 2, corners);
                    break;
                }
                default:
                    break;
            }
            seen.push_back(Look());
            UpdatePictures();
            for (int d = 0; d < draws; ++d) DrawPictureLayer(0);
        }
        return seen;
    }
};

TEST_F(PictureDrawReadsTest, AFrameDrawnOnceTwiceOrNotAtAllLeavesThePicturesAsTheyWere) {
    const std::vector<Seen> once = Play(1);
    for (int draws : {0, 2}) {
        const std::vector<Seen> other = Play(draws);
        ASSERT_EQ(other.size(), once.size());
        for (size_t frame = 0; frame < once.size(); ++frame) {
            EXPECT_EQ(other[frame].properties, once[frame].properties)
                << "frame " << frame << " drawn " << draws << " times";
            EXPECT_EQ(other[frame].save, once[frame].save)
                << "frame " << frame << " drawn " << draws << " times";
        }
    }
}

// A picture following the scroll of a looping map is read where it stands on the screen now:
// read before the frame is drawn, it is not left one wrap behind the scroll.
TEST_F(PictureDrawReadsTest, APictureOnALoopingMapIsReadWhereItStandsNow) {
    PictureRequest follows = Image("Picture/arrow.png", 100, 140);
    follows.placement = ShowPlacement::kFollowsScroll;
    Show(1, follows);
    DrawPictureLayer(0);
    // 120 pixels to the right the picture would stand at -20: it wraps to the map's other side.
    CurrentMap().MapScrollX = 120 * 4;
    EXPECT_EQ(GetPictureProperty(At(1), 0), 100 - 120 + 640);
    DrawPictureLayer(0);
    EXPECT_EQ(GetPictureProperty(At(1), 0), 100 - 120 + 640);
}

// A change of no frames is saved as one frame once the list has stepped, drawn or not; a save
// taken before the step keeps the frames the command gave.
TEST_F(PictureDrawReadsTest, AChangeOfNoFramesCountsOneFromTheStepOn) {
    Show(1, Image("Picture/arrow.png", 40, 50));
    EXPECT_EQ(At(1).Frames, 0);
    EXPECT_EQ(GetPictureProperty(At(1), 8), 0);
    EXPECT_EQ(At(1).Frames, 0) << "a mouse-over read changes nothing";
    UpdatePictures();
    EXPECT_EQ(At(1).Frames, 1);
}

// A text shown on the number of a picture drawn by its corners is hit where the text stands,
// not where the image's corners were.
TEST_F(PictureDrawReadsTest, ATextShownOverACornerPictureIsHitWhereItStands) {
    PictureRequest corners = Image("Picture/arrow.png", 0, 0);
    corners.form = PictureRequest::Form::kCorners;
    corners.corners = {300, 300, 400, 300, 300, 400, 400, 400};
    Show(1, corners);
    DrawPictureLayer(0);
    Show(1, ShowRequest("Hello", 20, 20, PictureRequest::Form::kText));
    UpdatePictures();
    DrawPictureLayer(0);
    Input().MouseX = 350;
    Input().MouseY = 350;
    EXPECT_EQ(GetPictureProperty(At(1), 8), 0) << "where the image was";
    Input().MouseX = 24;
    Input().MouseY = 24;
    EXPECT_EQ(GetPictureProperty(At(1), 8), 1) << "on the text";
}

// A string picture's reveal keeps its speed code and waits for its quarter wait whether its
// frames are drawn or not: the list step walks the codes the reveal has reached.
TEST_F(PictureDrawReadsTest, ATextRevealKeepsItsCodesWhetherDrawnOrNot) {
    const std::string text = text_test::Speed(30) + "ab" + text_test::kWait + "cdefgh";
    auto play = [&](int draws) {
        LivePictures().ClearPictures(true);
        Show(1, ShowRequest(text, 20, 20, PictureRequest::Form::kText));
        std::vector<int32_t> at_end;
        for (int frame = 0; frame < 40; ++frame) {
            UpdatePictures();
            for (int d = 0; d < draws; ++d) DrawPictureLayer(0);
            at_end.push_back(GetPictureProperty(At(1), 10));
        }
        return at_end;
    };
    const std::vector<int32_t> once = play(1);
    // Slowed to one character a frame and held for the wait, the text is not whole at once.
    ASSERT_EQ(once.front(), 0);
    ASSERT_EQ(once.back(), 1);
    EXPECT_GT(std::count(once.begin(), once.end(), 0), 16);
    EXPECT_EQ(play(0), once) << "never drawn";
    EXPECT_EQ(play(2), once) << "drawn twice a frame";
}

}  // namespace
