// The message window on its own: the open delay, the reveal frame by frame, key waits and their
// cursor, the ways it closes, the placement of the text and of the key-wait cursor, and a golden
// frame of a message with colours, sizes, an edge, a shadow, ruby and an icon.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using namespace window_test;
using namespace text_test;

class MessageWindowTest : public WindowFixture {
  protected:
    void Show(const std::string& text) {
        Game().control.Windows.MessageText = text;
        Game().control.Windows.MessageOpenDelay = Game().state.MessageWait;
        waiter_.WaitingForWindow = 1;
        SetMessageWaiter(1, &waiter_);
    }
    // Bytes revealed after each of `frames` steps (-1 while the window waits to show text).
    static std::vector<int> Reveal(int frames) {
        std::vector<int> shown;
        for (int i = 0; i < frames; ++i) {
            Step();
            const MessageWindow& w = TheMessageWindow();
            shown.push_back(w.OpenDelay > 0 ? -1 : int(w.Renderer.ShownCount));
        }
        return shown;
    }
    static bool Complete() { return Game().control.Windows.MessageComplete != 0; }
};

TEST_F(MessageWindowTest, TheTextIsRevealedFromTheFrameAfterTheOpenDelay) {
    struct Case {
        const char* name;
        std::string text;
        int32_t speed;
        std::vector<int> shown;  // after each frame
        int complete_frame;      // first frame with the message complete
    } cases[] = {
        {"speed 120: four bytes a frame", "ABCDEFGH", 120, {-1, 0, 4, 8, 12}, 4},
        {"speed 60: two bytes a frame", "ABCDEF", 60, {-1, 0, 2, 4, 6}, 5},
        // Completion is seen by the update after the drawing that reached the end.
        {"wide characters count two bytes each", "あい", 120, {-1, 0, 4, 8, 12}, 4},
        // The count passes the codes (they are not counted) while the drawing is held.
        {"a timed wait holds the reveal", "AB" + kWait + "CD", 120, {-1, 0, 4, 4, 4}, 4},
        {"instant text shows at once", kInstantOn + "ABCDEFGHIJKL", 30, {-1, 0, 12, 13, 14}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().state.MessageSpeed = c.speed;
        Show(c.text);
        int complete = 0;
        std::vector<int> shown;
        for (int frame = 1; frame <= int(c.shown.size()); ++frame) {
            shown.push_back(Reveal(1)[0]);
            if (Complete() && complete == 0) complete = frame;
        }
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(complete, c.complete_frame);
        CloseMessageWindow();
        Step();
    }
}

TEST_F(MessageWindowTest, AKeyWaitStopsUntilAConfirmInputAndKeepsTheCursor) {
    struct Case {
        const char* name;
        int32_t mouse_operation;
        std::function<void(InputState&)> press;
        bool goes_on;
    };
    const std::vector<Case> cases = {
        {"decide", 0, [](InputState& in) { in.ButtonsPressed[kButtonDecide] = 1; }, true},
        {"cancel", 0, [](InputState& in) { in.ButtonsPressed[kButtonCancel] = 1; }, true},
        {"click with mouse operation", 1, [](InputState& in) { in.MousePressed[0] = 1; }, true},
        {"click without mouse operation", 0, [](InputState& in) { in.MousePressed[0] = 1; }, false},
        {"a direction", 0, [](InputState& in) { in.FourWayRepeat = 2; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().state.MouseInWindows = c.mouse_operation;
        Show("AB" + kKeyWait + "CD");
        Step(6);
        const MessageWindow& w = TheMessageWindow();
        ASSERT_TRUE(w.Renderer.KeyWaiting);
        EXPECT_TRUE(w.ShowWaitCursor);
        EXPECT_FALSE(Complete());
        c.press(NextInput());
        UpdateMessageWindow();
        EXPECT_EQ(w.Renderer.KeyWaiting, !c.goes_on);
        NextInput();
        Step(3);
        EXPECT_EQ(Complete(), c.goes_on);
        EXPECT_TRUE(w.ShowWaitCursor);  // stays while the rest is revealed
        EXPECT_TRUE(w.IsOpen);          // the key that went on did not close it
        CloseMessageWindow();
        Step();
    }
}

TEST_F(MessageWindowTest, WaysToClose) {
    struct Case {
        const char* name;
        std::string text;
        bool choices_follow;
        std::function<void()> act;  // in the frame after the text is complete
        bool closed;
    };
    const std::vector<Case> cases = {
        {"decide", "Hi", false, [] { NextInput().ButtonsPressed[kButtonDecide] = 1; }, true},
        {"cancel", "Hi", false, [] { NextInput().ButtonsPressed[kButtonCancel] = 1; }, true},
        {"nothing pressed", "Hi", false, [] {}, false},
        {"the auto-close code", "Hi" + kAutoClose, false, [] {}, true},
        {"a forced close", "Hi", false, [] { Game().control.Windows.MessageContinueMark = 1; },
         true},
        {"a forced close while choices follow", "Hi", true,
         [] { Game().control.Windows.MessageContinueMark = 1; }, false},
        {"decide while choices follow", "Hi", true,
         [] { NextInput().ButtonsPressed[kButtonDecide] = 1; }, false},
        {"the choices closed", "Hi", true,
         [] { Game().control.Windows.ChoicesClosedAfterMessage = 1; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().control.Windows.ChoicesFollowMessage = c.choices_follow ? 1 : 0;
        Game().control.Windows.ChoicesClosedAfterMessage = 0;
        Show(c.text);
        // Frames 1 to 3: open, delay, reveal; the auto-close text closes in its first complete
        // frame, the fourth (its drawing in the third reached the code).
        Step(3);
        if (c.text == "Hi" + kAutoClose) {
            EXPECT_TRUE(TheMessageWindow().IsOpen);
            Step();
            EXPECT_FALSE(TheMessageWindow().IsOpen);
            EXPECT_EQ(waiter_.WaitingForWindow, 0);
            Step();
            continue;
        }
        ASSERT_TRUE(Complete());
        EXPECT_EQ(TheMessageWindow().ShowWaitCursor, !c.choices_follow);
        c.act();
        UpdateChoiceWindow();
        UpdateMessageWindow();
        EXPECT_EQ(!TheMessageWindow().IsOpen, c.closed);
        EXPECT_EQ(waiter_.WaitingForWindow, c.closed ? 0 : 1);
        if (c.closed) {
            EXPECT_TRUE(Game().control.Windows.MessageText.empty());
            EXPECT_EQ(Game().control.Windows.MessageWaiterState, -1);
            EXPECT_EQ(Game().control.Windows.ChoicesFollowMessage, 0);
        }
        CloseMessageWindow();
        Game().control.Windows.MessageContinueMark = 0;
        Step();
    }
}

TEST_F(MessageWindowTest, TheOpenDelayOfNewerDataIsTheOneInForceWhenTheCommandRan) {
    for (int32_t version : {314, 315}) {
        SCOPED_TRACE(version);
        Game().globals.DataVersion = version;
        Game().state.MessageWait = 3;
        Show("Hi");                    // the command keeps 3
        Game().state.MessageWait = 1;  // changed before the window opens
        Step();
        EXPECT_EQ(TheMessageWindow().OpenDelay, version >= 315 ? 3 : 1);
        CloseMessageWindow();
        Step();
    }
}

TEST_F(MessageWindowTest, TheTextIsPlacedFromTheSettingsOrByDefault) {
    struct Case {
        int32_t x, y, scale;
        float origin_x, origin_y;
    } cases[] = {
        {-1, -1, 1, 8, 152},  // (320 / 2) / 20, 240 x 9.5 / 15
        {30, 40, 1, 30, 40},
        {30, 40, 2, 60, 80},
    };
    for (const Case& c : cases) {
        Game().state.MessageWindowX = c.x;
        Game().state.MessageWindowY = c.y;
        Game().globals.WindowScale = c.scale;
        PlaceMessageWindow();
        EXPECT_EQ(TheMessageWindow().Renderer.OriginX, c.origin_x);
        EXPECT_EQ(TheMessageWindow().Renderer.OriginY, c.origin_y);
    }
}

// Bounds of the cursor's yellow or orange pixels on the screen.
struct Box {
    int left = 100000, top = 100000, right = -1, bottom = -1;
    bool operator==(const Box&) const = default;
};
Box CursorBox(uint32_t colour) {
    kit::PixelRows rows = kit::Gfx().Pixels(kit::Gfx().BackBuffer());
    Box box;
    for (int y = 0; y < rows.height; ++y)
        for (int x = 0; x < rows.width; ++x)
            if ((rows.pixels[size_t(y) * size_t(rows.stride_bytes / 4) + size_t(x)] & 0xFFFFFF) ==
                colour) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box;
}

TEST_F(MessageWindowTest, TheKeyWaitCursorIsPlacedByTheFourCases) {
    struct Case {
        const char* name;
        int32_t window_y, offset, scale;
        Box yellow;  // the 12 x 12 inside of frame 0 (one pixel of border in two)
    } cases[] = {
        {"default at scale 1", -1, 30, 1, {154, 229, 166, 241}},
        {"below the window", 100, 30, 1, {154, 132, 166, 144}},
        {"held above the bottom bound", 230, 30, 1, {154, 234, 166, 246}},
        {"held at the top", -50, 10, 1, {154, 2, 166, 14}},
        {"below the window at scale 2", 100, 30, 2, {308, 264, 332, 288}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int size = 320 * c.scale;
        kit::ResetGfx(size, 240 * c.scale);
        Game().globals.ScreenWidth = size;
        Game().globals.ScreenHeight = 240 * c.scale;
        Game().globals.WindowScale = c.scale;
        ReleaseGraphCache();
        LoadMessageSkin();
        Game().state.PauseCursorX = 160;
        Game().state.PauseCursorY = int16_t(c.offset);
        Game().state.MessageWindowY = c.window_y;
        Show("Hi");
        Step(4);
        ASSERT_TRUE(TheMessageWindow().ShowWaitCursor);
        TheMessageWindow().WaitCursorCounter = 0;
        kit::Gfx().ClearTarget();
        DrawMessageWindow();
        const Box yellow = CursorBox(0xFFFF00);
        // Clipped by the screen's bottom where the cursor reaches past it.
        Box want = c.yellow;
        want.bottom = std::min(want.bottom, 240 * c.scale);
        EXPECT_EQ(yellow, want);
        CloseMessageWindow();
        Step();
    }
}

TEST_F(MessageWindowTest, EachCursorFrameStaysForFiveFrames) {
    Game().state.PauseCursorX = 160;
    Show("Hi");
    Step(3);
    std::vector<int> frames;
    for (int i = 0; i < 12; ++i) {
        Step();
        kit::Gfx().ClearTarget();
        DrawMessageWindow();
        frames.push_back(CursorBox(0xFFFF00).right > 0   ? 0
                         : CursorBox(0xFF8000).right > 0 ? 1
                                                         : -1);
    }
    // The counter runs from the skin's load; it is at 4 after the first of these frames.
    EXPECT_EQ(frames, (std::vector<int>{0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 1}));
}

TEST_F(MessageWindowTest, AListAfterAClosedMessageOpensOnceTheMessageIsNoLongerComplete) {
    Show("Hi");
    Step(3);
    NextInput().ButtonsPressed[kButtonDecide] = 1;
    Step();
    ASSERT_FALSE(TheMessageWindow().IsOpen);
    EXPECT_EQ(Game().control.Windows.WindowOpen, 0);
    // The next frame's list still sees the closed message's completion and waits a frame;
    // the message window lets go of its placement meanwhile.
    ShowChoices({"A", "B"});
    Step();
    EXPECT_FALSE(TheChoiceWindow().IsOpen);
    EXPECT_EQ(TheMessageWindow().IsPlaced, 0);
    Step();
    EXPECT_TRUE(TheChoiceWindow().IsOpen);
    EXPECT_EQ(Game().control.Windows.WindowOpen, 1);
}

TEST_F(MessageWindowTest, AReloadedSkinShowsThePendingTextAgainFromItsStart) {
    Show("ABCDEFGH");
    Step(3);
    EXPECT_EQ(int(TheMessageWindow().Renderer.ShownCount), 4);
    LoadMessageSkin();
    EXPECT_FALSE(TheMessageWindow().IsOpen);
    Step();
    EXPECT_TRUE(TheMessageWindow().IsOpen);
    EXPECT_EQ(TheMessageWindow().OpenDelay, 1);
    Step(2);
    EXPECT_EQ(int(TheMessageWindow().Renderer.ShownCount), 4);
    EXPECT_EQ(waiter_.WaitingForWindow, 1);
}

TEST_F(MessageWindowTest, GoldenMessageWithColoursSizesEdgeShadowRubyIconAndCursor) {
    FontCache& cache = FontCacheState();
    const int icon = MakeCheckerIcon(24);
    cache.IconHandles.clear();
    cache.IconHandles.resize(4);
    cache.IconHandles[3].Reset(icon);
    cache.IconWidths[3] = cache.IconHeights[3] = 24;
    Game().state.PauseCursorX = 160;
    Game().state.MessageSpeed = 100000;
    Show(Colour(1) + "赤" + Colour(2) + "Green" + Size(28) + "大" + Size(20) + Colour(0) +
         Three(33, 3 + 1, false) + kEdgeOn + "縁" + kEdgeOff + Three(36, 4 + 1, false) + kShadowOn +
         "影\n" + Ruby("漢字", "かんじ") + " " + Ruby("字", "むずかしい") + " " + Icon(3) + "!");
    Step(4);
    ASSERT_TRUE(Complete());
    TheMessageWindow().WaitCursorCounter = 0;
    DrawWindows();
    ExpectGolden("message.png");
}

}  // namespace
