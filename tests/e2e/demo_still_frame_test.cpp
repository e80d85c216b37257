// The demo standing still and moving again, headless: while its title waits for a key nothing
// on screen changes, so its frames are shown again rather than drawn and handed over; the key
// that moves the cursor is drawn and shown on the very next frame. Every frame the window shows
// is the one the game drew.

#include <gtest/gtest.h>

#include <functional>
#include <string_view>
#include <vector>

#include "core/game_state.h"
#include "e2e/demo_game.h"
#include "e2e/demo_play.h"
#include "kit/gfx/graphics.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_draw.h"

namespace {

using namespace e2e;

// The inside of the title's arrow cursor when it points at the second row.
constexpr int kCursorRow1X = 250, kCursorRow1Y = 323;
constexpr uint32_t kCursorColour = 0xFFDC6E;

struct SeenFrame {
    uint64_t presents = 0;
    uint64_t repeats = 0;
    bool shown_as_drawn = false;
    bool cursor_on_row1 = false;
    size_t shown = 0;  // a hash of the frame the window shows
    // Where the frame before placed its pictures (the drawing records it as it goes).
    std::vector<std::pair<double, double>> placed;
};

// Where each picture stands on the screen (as the last drawing placed it: nothing moved since).
std::vector<std::pair<double, double>> Placements() {
    std::vector<std::pair<double, double>> placed;
    for (const Picture& p : LivePictures().Pictures) {
        const PictureGeometry now = PlacePicture(p);
        placed.emplace_back(now.screen_left, now.screen_top);
    }
    return placed;
}

TEST(DemoStillFrame, StillTitleIsShownAgainAndAKeyIsDrawnOnTheNextFrame) {
    DemoPlay demo;
    kit::HeadlessBackend& backend = demo.Game().Backend();
    std::vector<SeenFrame> seen;
    const auto every_frame = [&] {
        SeenFrame s;
        s.presents = backend.PresentCount();
        s.repeats = backend.RepeatCount();
        // Before this frame draws, the back buffer holds what the frame before drew (or kept),
        // and the window shows it.
        const kit::PixelRows drawn = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
        const std::vector<uint32_t>& shown = backend.LastFrame();
        s.shown_as_drawn =
            drawn.width == backend.LastFrameWidth() && drawn.height == backend.LastFrameHeight();
        for (int y = 0; s.shown_as_drawn && y < drawn.height; ++y)
            for (int x = 0; x < drawn.width; ++x)
                if ((drawn.pixels[size_t(y) * size_t(drawn.stride_bytes / 4) + size_t(x)] ^
                     shown[size_t(y) * size_t(drawn.width) + size_t(x)]) &
                    0xFFFFFFu) {
                    s.shown_as_drawn = false;
                    break;
                }
        s.placed = Placements();
        s.shown = std::hash<std::string_view>{}(std::string_view(
            reinterpret_cast<const char*>(shown.data()), shown.size() * sizeof(shown[0])));
        s.cursor_on_row1 =
            (backend.LastFramePixel(kCursorRow1X, kCursorRow1Y) & 0xFFFFFFu) == kCursorColour;
        seen.push_back(s);
    };
    ASSERT_TRUE(demo.Play(Join({{WaitUntil("title shown", MenuWaitsForKey), Wait(30)},
                                Press(kKeyDown, "down"),
                                {WaitUntil("moved", MenuWaitsForKey), Wait(5)}}),
                          every_frame));
    const int shown_at = demo.FrameOf("title shown");
    ASSERT_GT(shown_at, 0);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i].shown_as_drawn) << "frame " << i + 1 << " shows another frame";

    // The title standing still: each frame is shown, all but the first again.
    const SeenFrame& still_first = seen[size_t(shown_at) + 1];
    const SeenFrame& still_last = seen[size_t(shown_at) + 29];
    EXPECT_EQ(still_last.presents - still_first.presents, 28u);
    EXPECT_EQ(still_last.repeats - still_first.repeats, 28u) << "still frames are handed over";

    // The first frame that placed a picture elsewhere (the cursor) is shown as the next frame
    // starts, handed over anew.
    size_t moved = size_t(shown_at) + 30;
    while (moved < seen.size() && seen[moved].placed == seen[moved - 1].placed) ++moved;
    ASSERT_LT(moved, seen.size()) << "the cursor never moved";
    EXPECT_EQ(seen[moved - 1].shown, still_last.shown);
    EXPECT_NE(seen[moved].shown, still_last.shown) << "the moved cursor was not shown at once";
    EXPECT_EQ(seen[moved].repeats, seen[moved - 1].repeats)
        << "the moved frame was not handed over";
    EXPECT_TRUE(seen.back().cursor_on_row1) << "the cursor did not reach the second row";
}

}  // namespace
