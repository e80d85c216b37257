// The test-play views: the picture inspector (F7) and the variable viewer (F9). Each takes over
// the main loop; these tests drive its polls through the input update it calls every 16 ms,
// capture each page it shows, and check where it leaves the game.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/interpreter_script_support.h"
#include "interpreter/variables/variable_store.h"
#include "kit/backend/headless_backend.h"
#include "picture_fixture.h"
#include "presentation/testplay/picture_details_view.h"
#include "presentation/testplay/variable_viewer.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"
#include "support/golden_image.h"

namespace {

// Keys as the headless backend's keyboard names them.
constexpr int kSdlEnterKey = 40;
constexpr int kSdlDownKey = 81;
constexpr int kSdlUpKey = 82;
constexpr int kSdlLeftCtrl = 224;

// The keys and the wheel of one poll of the picture inspector.
struct PollKeys {
    bool down = false;
    bool up = false;
    bool enter = false;
    int wheel = 0;  // notches turned since the poll before
};

// A copy of a drawn page.
struct Page {
    std::vector<uint32_t> pixels;
    int width = 0;
    int height = 0;
};

Page CopyBackBuffer() {
    const kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
    Page page{{}, rows.width, rows.height};
    for (int y = 0; y < rows.height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(
            reinterpret_cast<const uint8_t*>(rows.pixels) + size_t(y) * rows.stride_bytes);
        page.pixels.insert(page.pixels.end(), row, row + rows.width);
    }
    return page;
}

void ExpectPageGolden(const Page& page, const std::string& name) {
    const kit::PixelRows rows{page.pixels.data(), page.width, page.height, page.width * 4, false};
    test_support::ExpectFrameMatchesGolden(
        rows, std::string(PELTA_TEST_DATA_DIR) + "/testplay/" + name,
        std::string(PELTA_BINARY_DIR) + "/" + name + ".actual.png");
}

// --- The picture inspector over a picture list of its own ------------------------------------

class PictureInspectorTest : public picture_test::PictureFixture {
  protected:
    void SetUp() override {
        PictureFixture::SetUp();
        WriteArrow();
        Game().Part<PictureInspectorRecord>() = {};
        // A window of its own that no earlier game closed.
        kit::UseHeadlessBackend();
        Game().globals.WindowCloseRequested = false;
    }
    void TearDown() override { PictureFixture::TearDown(); }

    // Runs the inspector on the headless backend; at each poll (each read of the window's
    // events) the page on the screen is kept and `step` sets the keys that poll's input update
    // reads (it runs with the poll's number from 0 and returns false to leave by Ctrl). Two
    // input updates with `held_before` held run first, as the frames before the view did: the
    // window has had the focus, so the wheel counts, and a key already held gives no new press.
    std::vector<Page> Inspect(const std::function<bool(int poll, PollKeys& keys)>& step,
                              PollKeys held_before = {}) {
        kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
        auto set_keys = [&backend](const PollKeys& keys, bool ctrl) {
            backend.SetKey(kSdlDownKey, keys.down);
            backend.SetKey(kSdlUpKey, keys.up);
            backend.SetKey(kSdlEnterKey, keys.enter);
            backend.SetKey(kSdlLeftCtrl, ctrl);
            if (keys.wheel != 0) backend.AddWheel(keys.wheel);
        };
        set_keys(held_before, false);
        UpdateInput();
        UpdateInput();
        std::vector<Page> pages;
        int poll = 0;
        backend.OnPump([&](uint64_t) {
            pages.push_back(CopyBackBuffer());
            PollKeys keys;
            const bool stay = poll <= 50 && step(poll, keys);
            set_keys(keys, !stay);
            ++poll;
        });
        ShowPictureInspector();
        backend.OnPump(nullptr);
        return pages;
    }

    // A rotated and zoomed picture, a four-corner picture, a text picture, and ten more.
    void ShowPictures() {
        PictureRequest turned = Image("Picture/arrow.png", 150, 120);
        turned.origin = 1;
        turned.angle = 450;
        turned.zoom_x = 200;
        turned.zoom_y = 150;
        turned.opacity = 200;
        Show(1, turned);
        PictureRequest corners = Image("Picture/arrow.png", 0, 0);
        corners.form = PictureRequest::Form::kCorners;
        corners.corners = {340, 230, 500, 210, 360, 400, 580, 420};
        test_support::RunPictures(LivePictures(), 2, 2, corners);
        test_support::RunPictures(
            LivePictures(), 3, 3,
            test_support::ShowRequest("Two\nlines", 40, 300, PictureRequest::Form::kText));
        for (int n = 10; n < 20; ++n) Show(n, Image("Picture/arrow.png", 20 * n, 440));
        for (Picture& p : LivePictures().Pictures) p.Text.InstantReveal = true;
        PaintStripes();
        DrawPictureLayer(0);
    }
};

TEST_F(PictureInspectorTest, PagesOfPicturesWithTheirLinesAndScreenMaps) {
    ShowPictures();
    const Page game_screen = CopyBackBuffer();
    // Poll 0 sees page 1 and turns it with the down key; poll 1 sees page 2 and leaves.
    const std::vector<Page> pages = Inspect([](int poll, PollKeys& keys) {
        keys.down = poll == 0;
        return poll == 0;
    });
    ASSERT_EQ(pages.size(), 2u);
    // The four-corner picture's first line is longer than its place: it is cut before its small
    // map of the screen (x 500 to 540), and nothing of it is drawn between that map and the
    // scroll bar (x 620).
    const auto white_between_map_and_bar = [](const Page& page) {
        int count = 0;
        for (int y = 60; y < 90; ++y) {
            for (int x = 542; x < 620; ++x) {
                const uint32_t pixel = page.pixels[size_t(y * page.width + x)];
                if ((pixel & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 200 &&
                    ((pixel >> 16) & 0xFF) > 200)
                    ++count;
            }
        }
        return count;
    };
    EXPECT_EQ(white_between_map_and_bar(pages[0]), 0);
    ExpectPageGolden(pages[0], "picture_details_page1.png");
    ExpectPageGolden(pages[1], "picture_details_page2.png");
    // The game's screen is back for the next flip; the page is kept.
    EXPECT_EQ(CopyBackBuffer().pixels, game_screen.pixels);
    EXPECT_EQ(Game().Part<PictureInspectorRecord>().Page, 1);

    // The next opening starts there; the wheel turned away goes back, and decide on the last
    // page leaves for the first page next time.
    const std::vector<Page> again = Inspect([](int poll, PollKeys& keys) {
        if (poll == 0) keys.wheel = 1;
        if (poll == 1) keys.wheel = -1;
        keys.enter = poll == 2;
        return true;
    });
    ASSERT_EQ(again.size(), 3u);
    EXPECT_EQ(again[0].pixels, pages[1].pixels);
    EXPECT_EQ(again[1].pixels, pages[0].pixels);
    EXPECT_EQ(Game().Part<PictureInspectorRecord>().Page, 0);
}

// The list's scroll bar stands at x 620 on screens up to 640 wide and at x 780 from 800 on;
// between them none is drawn. The header and the page line end before it, or before the screen's
// edge where it stands past that edge or is not drawn: one rule says where the bar is for both.
TEST_F(PictureInspectorTest, TheTextEndsWhereTheScrollBarStands) {
    struct Case {
        int width;
        int bar_x;       // -1: no bar on the screen
        int text_right;  // the header ends before this (a few pixels before the edge)
    };
    const Case cases[] = {
        {400, -1, 397}, {640, 620, 620}, {720, -1, 720}, {800, 780, 780}, {1024, 780, 780}};
    // The bar's outline, or its thumb drawn over it.
    const auto is_bar = [](uint32_t pixel) {
        return (pixel & 0xFFFFFF) == 0xE1E1FF || (pixel & 0xFFFFFF) == 0x7D7DFF;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        UseScreen(c.width, 480);
        ShowPictures();
        const std::vector<Page> pages = Inspect([](int, PollKeys&) { return false; });
        ASSERT_EQ(pages.size(), 1u);
        const Page& page = pages[0];
        // The bar's outline: its left edge from y 5 down the screen.
        int bar_columns = 0, bar_at = -1;
        for (int x = 0; x < page.width; ++x) {
            if (is_bar(page.pixels[size_t(100 * page.width + x)])) {
                ++bar_columns;
                if (bar_at < 0) bar_at = x;
            }
        }
        if (c.bar_x < 0)
            EXPECT_EQ(bar_columns, 0);
        else
            EXPECT_EQ(bar_at, c.bar_x);
        // The header's yellow in its row ends before the bar or the edge.
        int header_right = -1;
        for (int y = 0; y < 10; ++y) {
            for (int x = 0; x < page.width; ++x) {
                const uint32_t pixel = page.pixels[size_t(y * page.width + x)];
                if ((pixel & 0xFF0000) > 0xC00000 && (pixel & 0xFF00) > 0xC000 &&
                    (pixel & 0xFF) < 0xA0)
                    header_right = std::max(header_right, x);
            }
        }
        EXPECT_GT(header_right, 0);
        EXPECT_LT(header_right, c.text_right);
    }
}

TEST_F(PictureInspectorTest, HeldKeysTurnAfterTwelvePollsAndStopAtTheEnds) {
    ShowPictures();
    // Down held since before the view opened: the page turns at the 13th poll; up on the first
    // page does nothing.
    PollKeys down_held;
    down_held.down = true;
    std::vector<Page> pages = Inspect(
        [](int poll, PollKeys& keys) {
            keys.down = poll < 13;
            keys.up = poll == 13 || poll == 15;  // back to page 1; no page before the first
            return poll < 16;
        },
        down_held);
    ASSERT_EQ(pages.size(), 17u);
    EXPECT_EQ(pages[12].pixels, pages[0].pixels);
    EXPECT_NE(pages[13].pixels, pages[0].pixels);
    EXPECT_EQ(pages[14].pixels, pages[0].pixels);
    EXPECT_EQ(pages[16].pixels, pages[0].pixels);
}

TEST_F(PictureInspectorTest, LinesOfOnePicture) {
    ShowPictures();
    PictureList& list = LivePictures();
    const InspectorLines turned = PictureInspectorLines(list.Pictures[size_t(list.FindPicture(1))]);
    EXPECT_EQ(turned.first.substr(0, turned.first.find(" Size")), "#ID: 1 / X:150 Y:120 [Centre]");
    EXPECT_NE(turned.first.find("File:Picture/arrow.png"), std::string::npos) << turned.first;
    EXPECT_NE(turned.second.find("Opacity:200 / Angle:450 / Zoom W200% H150%"), std::string::npos)
        << turned.second;
    const InspectorLines corners =
        PictureInspectorLines(list.Pictures[size_t(list.FindPicture(2))]);
    EXPECT_EQ(corners.first,
              "#ID: 2 / TopLeft[340,230] TopRight[500,210] BottomLeft[360,400] "
              "BottomRight[580,420] / Free Transform:Picture/arrow.png");
    const InspectorLines text = PictureInspectorLines(list.Pictures[size_t(list.FindPicture(3))]);
    EXPECT_NE(text.first.find("Text:Two\\nlines"), std::string::npos) << text.first;
}

TEST_F(PictureInspectorTest, WithNoPicturesOneEmptyPageAndDecideLeaves) {
    const std::vector<Page> pages = Inspect([](int, PollKeys& keys) {
        keys.enter = true;
        return true;
    });
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Game().Part<PictureInspectorRecord>().Page, 0);
}

// --- Both views in a whole game ---------------------------------------------------------------

using namespace script;

constexpr int kSdlEnter = 40;
constexpr int kSdlF7 = 64;
constexpr int kSdlF9 = 66;

json Names(const std::string& stem, int count) {
    json rows = json::array();
    for (int i = 0; i < count; ++i)
        rows.push_back({{"name", stem + " " + std::to_string(i)}, {"cells", json::array()}});
    return rows;
}

// A game whose system database names 80 normal variables, 5 string variables, 6 system values
// and 3 system strings; a parallel common event counts the frames in its self variable 1.
json NamedGame() {
    json description = Game(json::array({RunOnce({Set(2000003, 42), Set(2000007, -12345)}),
                                         Event(json::array({Add(Self(1), 1)}), 0x03)}));
    json system = test_support::CompleteGame(json::object()).at("system_database");
    system["types"][4]["rows"] = Names("text", 5);
    system["types"][5]["rows"] = Names("sys text", 3);
    system["types"][6]["rows"] = Names("sys value", 6);
    // Types 14 to 23 name the variable sets and size them.
    for (int type = 8; type < 24; ++type)
        system["types"].push_back({{"name", "Type" + std::to_string(type)}});
    system["types"][14]["rows"] = Names("a rather long variable name", 80);
    description["system_database"] = system;
    return description;
}

struct ViewRun {
    std::vector<Page> pages;
    int polls = 0;
    int32_t counter_at_entry = -1;
    int32_t counter_at_exit = -1;
    bool left = false;
    int32_t run_state_after = 0;  // the game's run state when the view was left
    int frames = 0;               // frames the game ran
};

// Plays NamedGame in test play, presses `key` after frame 2 (the view opens after frame 3) and
// confirms every page the view shows with Enter; `close_at_poll` closes the main window then.
ViewRun RunView(int key, int close_at_poll = -1) {
    ViewRun run;
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(NamedGame(), options);
    kit::HeadlessBackend& backend = game.Backend();
    bool in_view = false;
    uint64_t presents = 0;
    auto counter = [] { return GameVariables().ReadVariable(SelfOf(1, 1)); };
    // The view opens after a frame's interpreters ran and polls the window's events and the
    // input until it is left; the next frame's start reads the events once more. So the reads of
    // the events between a frame's end and the next frame's start are the view's polls (and that
    // one read), the first of them its entry and the next frame its exit.
    auto leave_view = [&] {
        if (!in_view) return;
        run.counter_at_exit = counter();
        run.run_state_after = Game().control.RunState;
        in_view = false;
        run.left = true;
    };
    bool between_frames = false;
    backend.OnPump([&](uint64_t) {
        // The view shows its first page before its first poll.
        if (!between_frames || (!in_view && backend.PresentCount() == presents)) return;
        if (!in_view) {
            in_view = true;
            run.counter_at_entry = counter();
        }
        // A view that never ends would hang the test: the window closes after 200 polls.
        if (run.polls == close_at_poll || run.polls == 200) backend.RequestClose();
        if (backend.PresentCount() != presents) {
            presents = backend.PresentCount();
            run.pages.push_back(
                {backend.LastFrame(), backend.LastFrameWidth(), backend.LastFrameHeight()});
        }
        // Enter goes down and up every two polls.
        backend.SetKey(kSdlEnter, run.polls / 2 % 2 == 1);
        ++run.polls;
    });
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [&](int) {
        between_frames = false;
        leave_view();
    };
    callbacks.after_frame = [&](int frame) {
        // The frame's own drawing is shown by the next frame: what is shown before then is the
        // view's.
        presents = backend.PresentCount();
        backend.SetKey(key, frame == 2);
        between_frames = true;
    };
    EXPECT_EQ(game.Run(6, callbacks), 0);
    backend.OnPump(nullptr);
    leave_view();
    run.frames = game.FramesRun();
    return run;
}

TEST(TestPlayViews, TheVariableViewerPagesThroughEveryNamedVariable) {
    const ViewRun run = RunView(kSdlF9);
    ASSERT_TRUE(run.left);
    // 4 headers and 94 entries: two columns of 45 lines fill the first page.
    ASSERT_EQ(run.pages.size(), 2u);
    ExpectPageGolden(run.pages[0], "variable_viewer_page1.png");
    ExpectPageGolden(run.pages[1], "variable_viewer_page2.png");
    // The game stood still while the view was open.
    EXPECT_EQ(run.counter_at_exit, run.counter_at_entry);
    EXPECT_EQ(run.counter_at_entry, 3);
}

TEST(TestPlayViews, ClosingTheMainWindowLeavesTheViewAndEndsTheGame) {
    for (const int key : {kSdlF7, kSdlF9}) {
        SCOPED_TRACE(key);
        const ViewRun run = RunView(key, 0);
        EXPECT_TRUE(run.left);
        // Left at the first poll after the close, long before the 200 polls of the safety net.
        EXPECT_LE(run.polls, 2);
        EXPECT_EQ(run.run_state_after, -1);
        // No frame ran after the view.
        EXPECT_EQ(run.frames, 3);
    }
}

TEST(TestPlayViews, VariableViewerLines) {
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(NamedGame(), options);
    ASSERT_EQ(game.Run(1), 0);
    const std::vector<ViewerLine> lines = VariableViewerLines();
    ASSERT_EQ(lines.size(), 98u);
    EXPECT_EQ(lines[0].text, "#Variables-----");
    EXPECT_EQ(lines[4].text, "#V0-03:   42(a rather long variable name 3)");
    EXPECT_EQ(lines[8].text, "#V0-07:-12345(a rather long variable name 7)");
    EXPECT_EQ(lines[81].text, "#String Variables---");
    EXPECT_EQ(lines[82].text, "*S00:(text 0)");
    EXPECT_EQ(lines[87].text, "#System Variables-----");
    EXPECT_EQ(lines[94].text, "#System Strings (read only)---");
}

}  // namespace
