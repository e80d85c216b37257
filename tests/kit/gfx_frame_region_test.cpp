// How the changed rectangles of a frame drawn in part are gathered: those that overlap or lie
// close are joined, and too many become one.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/gfx/frame_region.h"

namespace {

std::vector<std::vector<int>> AsLists(const std::vector<kit::PixelBox>& boxes) {
    std::vector<std::vector<int>> lists;
    for (const kit::PixelBox& b : boxes) lists.push_back({b.x1, b.y1, b.x2, b.y2});
    return lists;
}

TEST(FrameRegionTest, BoxesThatOverlapOrLieCloseAreJoinedAndTooManyBecomeOne) {
    struct Case {
        std::string what;
        std::vector<kit::PixelBox> added;
        std::vector<std::vector<int>> joined;
    };
    const std::vector<Case> cases = {
        {"far apart",
         {{0, 0, 10, 10}, {200, 100, 210, 110}},
         {{0, 0, 10, 10}, {200, 100, 210, 110}}},
        {"overlapping", {{0, 0, 10, 10}, {5, 5, 15, 15}}, {{0, 0, 15, 15}}},
        // Overlapping, though their bounding box is far larger than both.
        {"crossing", {{0, 100, 400, 104}, {198, 0, 202, 300}}, {{0, 0, 400, 300}}},
        {"touching", {{0, 0, 32, 32}, {32, 0, 64, 32}}, {{0, 0, 64, 32}}},
        // Touching share no pixel: joined only when the box about both costs little more.
        {"touching along a short side",
         {{0, 0, 32, 32}, {32, 0, 64, 200}},
         {{0, 0, 32, 32}, {32, 0, 64, 200}}},
        {"touching below along a short side",
         {{0, 0, 32, 32}, {0, 32, 200, 64}},
         {{0, 0, 32, 32}, {0, 32, 200, 64}}},
        {"touching at a corner",
         {{0, 0, 32, 32}, {32, 32, 64, 64}},
         {{0, 0, 32, 32}, {32, 32, 64, 64}}},
        // The box about both costs 1,024 pixels more than they do (32 x 32 between them):
        // joined; 1,025 more (41 x 25), apart.
        {"close", {{0, 0, 10, 32}, {42, 0, 52, 32}}, {{0, 0, 52, 32}}},
        {"just too far", {{0, 0, 10, 25}, {51, 0, 61, 25}}, {{0, 0, 10, 25}, {51, 0, 61, 25}}},
        // The box joining two others meets a third it passed before.
        {"joined again with what the joined box meets",
         {{0, 0, 10, 10}, {100, 0, 110, 10}, {300, 300, 310, 310}, {5, 0, 105, 10}},
         {{300, 300, 310, 310}, {0, 0, 110, 10}}},
        {"an empty box", {{0, 0, 10, 10}, {50, 50, 50, 60}}, {{0, 0, 10, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<kit::PixelBox> boxes;
        for (const kit::PixelBox& box : c.added) kit::JoinBox(boxes, box);
        EXPECT_EQ(AsLists(boxes), c.joined);
    }

    // As many as the limit stay apart; one more, and all of them become their bounding box.
    std::vector<kit::PixelBox> boxes;
    for (int i = 0; i < kit::kMostChangedBoxes; ++i)
        kit::JoinBox(boxes, {i * 100, i * 100, i * 100 + 4, i * 100 + 4});
    EXPECT_EQ(boxes.size(), size_t(kit::kMostChangedBoxes));
    kit::JoinBox(boxes, {5000, 10, 5004, 14});
    const int last = (kit::kMostChangedBoxes - 1) * 100 + 4;
    EXPECT_EQ(AsLists(boxes), (std::vector<std::vector<int>>{{0, 0, 5004, last}}));
}

}  // namespace
