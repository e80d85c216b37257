// The choice window on its own: the first cursor, disabled choices, keys, mouse, forced close,
// sounds, the frame's fade and the cursor pieces; golden frames of the cursor on each row.

#include <gtest/gtest.h>

#include "window_fixture.h"

namespace {

using namespace window_test;
using text_test::Colour;

// Adds nothing to WindowFixture; each test shows its own choices and ends with the window closed
// and a Step, so the next case starts from a closed window.
class ChoiceWindowTest : public WindowFixture {};

// Three distinct sound numbers, so the queued effects tell which of decide, cursor and cancel
// sounded.
constexpr int kDecideSe = 1, kCursorSe = 2, kCancelSe = 3;

// Tests that check sounds call this first.
void UseSounds() {
    SystemState& s = Game().state;
    s.ChoiceDecideSound = kDecideSe;
    s.ChoiceSelectSound = kCursorSe;
    s.ChoiceCancelSound = kCancelSe;
}

// A disabled choice is an empty string. Traced from the cases: a setting past the end (7, or 3 for
// three choices) clamps to the last row, 2; a negative one clamps to 0; a disabled row is passed
// forward, so {"A", "", "C"} with setting 1 opens on 2, and a disabled last row wraps to 0.
TEST_F(ChoiceWindowTest, TheFirstCursorComesFromTheSettingAndSkipsDisabledChoices) {
    struct Case {
        const char* name;
        std::vector<std::string> choices;
        int32_t next_cursor;
        int32_t cursor;
    } cases[] = {
        {"setting beyond the list", {"A", "B", "C"}, 7, 2},
        {"setting equal to the number of choices", {"A", "B", "C"}, 3, 2},
        {"negative setting", {"A", "B", "C"}, -5, 0},
        {"disabled first choice", {"", "B", "C"}, 0, 1},
        {"disabled choice under the setting", {"A", "", "C"}, 1, 2},
        {"disabled last wraps to the first", {"A", "B", ""}, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before ShowChoices because the open reads it once and then resets it to 0, as the
        // last check of the loop confirms.
        Game().state.NextChoiceCursor = c.next_cursor;
        ShowChoices(c.choices);
        OpenAndSettle();
        EXPECT_EQ(TheChoiceWindow().Cursor, c.cursor);
        // The window publishes its cursor as the choice result while it is open.
        EXPECT_EQ(Game().control.Windows.ChoiceResult, c.cursor);
        EXPECT_EQ(Game().state.NextChoiceCursor, 0);  // used once
        CloseChoiceWindow();
        Step();
    }
}

// In these cases direction 2 moves the cursor down and 8 up, both wrapping at the ends and
// skipping disabled rows: in {"A", "", "C"}, 0 goes down to 2, then down again to 0.
TEST_F(ChoiceWindowTest, UpAndDownWrapAndPassOverDisabledChoicesWithTheCursorSound) {
    UseSounds();
    struct Move {
        int direction;
        int32_t cursor;
    };
    struct Case {
        const char* name;
        std::vector<std::string> choices;
        std::vector<Move> moves;
    } cases[] = {
        {"plain", {"A", "B", "C"}, {{2, 1}, {2, 2}, {2, 0}, {8, 2}, {8, 1}}},
        {"middle disabled", {"A", "", "C"}, {{2, 2}, {2, 0}, {8, 2}, {8, 0}}},
        {"one choice stays", {"A"}, {{2, 0}, {8, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShowChoices(c.choices);
        OpenAndSettle();
        // Drains whatever the open queued, so only the moves' sounds are counted below.
        test_support::TakeQueuedEffects();
        for (const Move& m : c.moves) {
            NextInput().FourWayRepeat = m.direction;
            UpdateChoiceWindow();
            EXPECT_EQ(TheChoiceWindow().Cursor, m.cursor);
        }
        // One cursor sound per move even when the cursor cannot move, as the single-choice case
        // shows: two moves, two sounds.
        EXPECT_EQ(test_support::TakeQueuedEffects(),
                  std::vector<test_support::QueuedEffect>(c.moves.size(), {kCursorSe, 0, -1}));
        CloseChoiceWindow();
        Step();
    }
}

// In the cases, the waiter's branch is the result plus 2: decide on row 1 gives 3, cancel case 2
// gives 4, the left key's 98 gives 100 and the right key's 99 gives 101. key_flags 1 allows the
// left key and 2 the right; a refused key or a cancel with no cancel case (-1) leaves the window
// open with the result still 1.
TEST_F(ChoiceWindowTest, ClosingInputsDeliverTheirResultAndSound) {
    UseSounds();
    struct Case {
        const char* name;
        int32_t cancel_result;
        int32_t key_flags;
        std::function<void(InputState&)> press;
        bool closes;
        int32_t branch;        // what the waiter receives
        int32_t cursor_value;  // system value 20 after the update
        std::vector<int> sounds;
    };
    const std::vector<Case> cases = {
        {"decide",
         -1,
         0,
         [](InputState& in) { in.ButtonsPressed[kButtonDecide] = 1; },
         true,
         3,
         1,
         {kDecideSe}},
        {"cancel",
         2,
         0,
         [](InputState& in) { in.ButtonsPressed[kButtonCancel] = 1; },
         true,
         4,
         2,
         {kCancelSe}},
        {"cancel without a cancel case",
         -1,
         0,
         [](InputState& in) { in.ButtonsPressed[kButtonCancel] = 1; },
         false,
         0,
         1,
         {}},
        {"decide and cancel together",
         0,
         0,
         [](InputState& in) {
             // Both buttons in one update: decide's branch 3 wins and both sounds queue, decide's
             // first, while the result reads 0, the cancel case.
             in.ButtonsPressed[kButtonDecide] = 1;
             in.ButtonsPressed[kButtonCancel] = 1;
         },
         true,
         3,
         0,
         {kDecideSe, kCancelSe}},
        {"left key allowed",
         -1,
         1,
         [](InputState& in) { in.DirectionPressed[kDirLeft] = 1; },
         true,
         100,
         98,
         {kCancelSe}},
        {"right key allowed",
         -1,
         2,
         [](InputState& in) { in.DirectionPressed[kDirRight] = 1; },
         true,
         101,
         99,
         {kCancelSe}},
        {"left key not allowed",
         -1,
         2,
         [](InputState& in) { in.DirectionPressed[kDirLeft] = 1; },
         false,
         0,
         1,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game().state.NextChoiceCursor = 1;
        ShowChoices({"A", "B", "C"}, c.cancel_result, c.key_flags);
        OpenAndSettle();
        test_support::TakeQueuedEffects();
        c.press(NextInput());
        UpdateChoiceWindow();
        EXPECT_EQ(TheChoiceWindow().IsOpen, !c.closes);
        EXPECT_EQ(waiter_.WaitingForWindow, c.closes ? 0 : 1);
        EXPECT_EQ(waiter_.BranchState[0], c.branch);
        EXPECT_EQ(Game().control.Windows.ChoiceResult, c.cursor_value);
        std::vector<int> numbers;
        for (const test_support::QueuedEffect& e : test_support::TakeQueuedEffects())
            numbers.push_back(e.number);
        EXPECT_EQ(numbers, c.sounds);
        // A window left open is closed here, so every case ends the same way after the Step.
        if (!c.closes) CloseChoiceWindow();
        Step();
        // After the Step the result goes back to -1 and no window counts as open.
        EXPECT_EQ(Game().control.Windows.ChoiceResult, -1);
        EXPECT_EQ(Game().control.Windows.WindowOpen, 0);
    }
}

// A close request with the continue mark set ends the list on the next Step. Without flag 4 the
// waiter gets the cursor's branch (2 + 2 = 4); with it, 102. Both request fields are cleared by
// that Step.
TEST_F(ChoiceWindowTest, AForcedCloseGivesItsOwnValueOnlyWithFlagFour) {
    for (int32_t flags : {0, 4}) {
        SCOPED_TRACE(flags);
        Game().state.NextChoiceCursor = 2;
        ShowChoices({"A", "B", "C"}, -1, flags);
        OpenAndSettle();
        Game().control.Windows.ChoiceCloseRequest = 1;
        Game().control.Windows.MessageContinueMark = 1;
        Step();
        EXPECT_EQ(waiter_.BranchState[0], flags == 4 ? 102 : 4);
        EXPECT_EQ(Game().control.Windows.ChoiceCloseRequest, 0);
        EXPECT_EQ(Game().control.Windows.MessageContinueMark, 0);
    }
}

// Needs MouseInWindows set; the cancel case is 1, so a right click gives branch 1 + 2 = 3.
TEST_F(ChoiceWindowTest, TheMouseHighlightsTheLineUnderItAndClicksDecideOrCancel) {
    UseSounds();
    Game().state.MouseInWindows = 1;
    ShowChoices({"A", "B", "C"}, 1);
    OpenAndSettle();
    const ChoiceWindow& w = TheChoiceWindow();
    // The centre of row 2's cursor rectangle lies inside it, so hovering there moves the cursor to
    // 2.
    const ChoiceRect third = ChoiceCursorRect(w, 2);
    InputState& hover = NextInput();
    hover.MouseX = (third.left + third.right) / 2;
    hover.MouseY = (third.top + third.bottom) / 2;
    UpdateChoiceWindow();
    EXPECT_EQ(w.Cursor, 2);
    // On the rectangle's edge the mouse is not inside: the cursor stays.
    NextInput().MouseY = ChoiceCursorRect(w, 0).top;
    UpdateChoiceWindow();
    EXPECT_EQ(w.Cursor, 2);
    // A click far from every line decides the highlighted choice.
    InputState& click = NextInput();
    click.MouseX = 0;
    click.MouseY = 0;
    click.MousePressed[0] = 1;
    UpdateChoiceWindow();
    EXPECT_EQ(waiter_.BranchState[0], 4);
    Step();

    ShowChoices({"A", "B", "C"}, 1);
    OpenAndSettle();
    NextInput().MousePressed[1] = 1;
    UpdateChoiceWindow();
    EXPECT_EQ(waiter_.BranchState[0], 3);  // the cancel case

    // Closes the list decided by the right click before the next one is shown.
    Step();
    ShowChoices({"A", "B", "C"}, -1);
    OpenAndSettle();
    NextInput().MousePressed[1] = 1;
    UpdateChoiceWindow();
    EXPECT_TRUE(w.IsOpen);  // no cancel case: the right button does nothing

    // With mouse operation off a click does nothing either.
    Game().state.MouseInWindows = 0;
    NextInput().MousePressed[0] = 1;
    UpdateChoiceWindow();
    EXPECT_TRUE(w.IsOpen);
}

// Colour codes alone print nothing, so the list never opens: it is not placed, the waiter is
// released, and the cancel case 3 gives branch 5.
TEST_F(ChoiceWindowTest, AListWithoutPrintableCharactersClosesAtOnceWithTheCancelValue) {
    ShowChoices({Colour(1), Colour(2)}, 3);
    Step();
    EXPECT_FALSE(TheChoiceWindow().IsOpen);
    EXPECT_EQ(TheChoiceWindow().IsPlaced, 0);
    EXPECT_EQ(waiter_.BranchState[0], 5);
    EXPECT_EQ(waiter_.WaitingForWindow, 0);
}

// The open delay counts down from 4 and reaches 0 on the fifth step. Only then does the frame's
// alpha rise, 64 per step: 64, 128, 192, then 256 held at 255.
TEST_F(ChoiceWindowTest, TheFrameFadesInAfterTheOpenDelayAndTheCursorWaitsForIt) {
    ShowChoices({"A", "B"});
    std::vector<int32_t> alphas, delays;
    for (int i = 0; i < 10; ++i) {
        Step();
        alphas.push_back(TheChoiceWindow().SkinAlpha);
        delays.push_back(TheChoiceWindow().OpenDelay);
    }
    EXPECT_EQ(delays, (std::vector<int32_t>{4, 3, 2, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(alphas, (std::vector<int32_t>{0, 0, 0, 0, 0, 64, 128, 192, 255, 255}));
}

// Step(5) spends the open delay and the next Step is the first update after it; with the frame
// hidden its alpha stays 0, yet the cursor is drawn.
TEST_F(ChoiceWindowTest, WithoutAFrameTheCursorShowsAtOnceAndItsBlendFollowsTheSetting) {
    Game().state.ChoiceWindowShown = 0;
    ShowChoices({"A", "B"});
    Step(5);  // the delay is over
    Step();
    EXPECT_EQ(TheChoiceWindow().SkinAlpha, 0);
    DrawWindows();
    const ChoiceRect r = ChoiceCursorRect(TheChoiceWindow(), 0);
    const uint32_t plain = ScreenPixel(r.left, r.top);
    EXPECT_NE(plain, 0x282828u);        // the cursor's border is drawn
    Game().state.ChoiceCursorMode = 1;  // additive
    DrawWindows();
    // Additive mode adds to the pixel beneath, so the low byte of the drawn colour grows over the
    // plain draw.
    const uint32_t added = ScreenPixel(r.left, r.top);
    EXPECT_GT(added & 0xFF, plain & 0xFF);
}

// The fixture's cursor image has 2 frames; 19 pieces are one plus 9 for each frame, and the frame
// skin's 10 are one plus 9.
TEST_F(ChoiceWindowTest, CursorPiecesComeFromTheFramesOfTheCursorImage) {
    const ChoiceWindow& w = TheChoiceWindow();
    EXPECT_EQ(w.CursorFrames, 2);
    EXPECT_EQ(w.CursorPieceWidth, 8);
    EXPECT_EQ(w.CursorPieceHeight, 8);  // 48 / (3 x 2)
    EXPECT_EQ(w.CursorPieces.size(), 1u + 18u);
    EXPECT_EQ(w.SkinPieces.size(), 1u + 9u);
    // The animation shows each frame for five updates.
    std::vector<int32_t> shown;
    // After update n the counter is n until it reaches 10, two frames of five, and wraps to 0:
    // updates 1 to 4 show frame 0, 5 to 9 frame 1, and 10 to 12 frame 0 again.
    for (int i = 0; i < 12; ++i) {
        UpdateChoiceWindow();
        shown.push_back(w.CursorAnimCounter / 5);
    }
    EXPECT_EQ(shown, (std::vector<int32_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 0}));
}

// Every case must still decide: the cursor starts on row 0, so decide gives branch 2 whatever
// failed to load.
TEST_F(ChoiceWindowTest, SkinsThatCannotBeUsedLeaveAWorkingList) {
    struct Case {
        const char* name;
        std::vector<SkinEntry> entries;
        size_t errors;
        bool frame, cursor;
        int32_t cursor_piece_height;
    } cases[] = {
        {"no names", {{"", 1}, {"", 1}, {"", 1}}, 0, false, false, 0},
        {"missing files", {{"", 1}, {"nothing.png", 1}, {"none.png", 1}}, 2, false, false, 0},
        // 48 rows cut into 3 x 20 frames: pieces of no height, reported once per load.
        {"more cursor frames than rows",
         {{"", 1}, {"frame.png", 1}, {"cursor.png", 20}},
         1,
         true,
         true,
         0},
        {"frames below one count as one",
         {{"", 1}, {"frame.png", 1}, {"cursor.png", 0}},
         0,
         true,
         true,
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        errors_.clear();
        SetWindowImages(c.entries);
        LoadChoiceSkin();
        const ChoiceWindow& w = TheChoiceWindow();
        EXPECT_EQ(errors_.size(), c.errors);
        EXPECT_EQ(w.SkinLoaded, c.frame);
        EXPECT_EQ(w.CursorLoaded, c.cursor);
        EXPECT_EQ(w.CursorPieceHeight, c.cursor_piece_height);
        ShowChoices({"A", "B"});
        OpenAndSettle();
        NextInput().ButtonsPressed[kButtonDecide] = 1;
        UpdateChoiceWindow();
        EXPECT_EQ(waiter_.BranchState[0], 2);
        Step();
    }
}

// Only this data version uses the chip-size rule; k gives each chip size its own corrections.
TEST_F(ChoiceWindowTest, OlderDataPlacesTheCursorByTheChipSize) {
    // The older rule written as sums of fifths of the chip size, checked against the window's
    // own rectangles for every chip size.
    Game().globals.DataVersion = 229;
    ChoiceWindow& w = TheChoiceWindow();
    w.WindowX = 100;
    w.WindowY = 50;
    w.WindowWidth = 80;
    w.Renderer.LineTops = {0, 20};
    w.Renderer.LineHeights = {20, 20};
    for (int chip : {16, 32, 40, 48}) {
        SCOPED_TRACE(chip);
        Game().globals.ChipSize = chip;
        const int k = chip == 48 ? 3 : chip == 40 ? 2 : chip == 32 ? 1 : 0;
        // Tenths in integer division: for chip 16, c4 = 6 and c2 = 3. Row 1 then gives left 100 -
        // 9 + 3 + 6 + 5 + 1 = 106, right 180 - 6 - 9 = 165, top 50 + 6 + 20 + 1 = 77 and bottom 50
        // + 6 + 20 + 20 + 3 = 99.
        const int c4 = chip * 4 / 10, c2 = chip * 2 / 10;
        const int X = 100, Y = 50, W = 80, top = 20, height = 20;
        const ChoiceRect r = ChoiceCursorRect(w, 1);
        EXPECT_EQ(r.left, X - 9 + c2 + c4 + (k == 0 ? 5 : 0) + (k < 3 ? 1 : -4));
        EXPECT_EQ(r.right, X + W - c4 + (k == 0 ? -9 : 3) + (k >= 2 ? 10 : 0) + (k == 3 ? 8 : 0));
        EXPECT_EQ(r.top, Y + c4 + top + (k == 0 ? 1 : 0));
        EXPECT_EQ(r.bottom, Y + c4 + top + height + 3);
    }
}

// Reloading mid-list leaves the list open with its skin, and decide on row 0 still gives branch 2.
TEST_F(ChoiceWindowTest, AReloadOfTheSkinsKeepsAnOpenList) {
    ShowChoices({"A", "B"});
    OpenAndSettle();
    LoadChoiceSkin();
    EXPECT_TRUE(TheChoiceWindow().IsOpen);
    EXPECT_TRUE(TheChoiceWindow().SkinLoaded);
    NextInput().ButtonsPressed[kButtonDecide] = 1;
    UpdateChoiceWindow();
    EXPECT_EQ(waiter_.BranchState[0], 2);
}

TEST_F(ChoiceWindowTest, GoldenFramesWithTheCursorOnEachRow) {
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        Game().state.NextChoiceCursor = row;
        // The second choice leads with a colour code, yet it keeps printable text, so it stays a
        // row that can be chosen.
        ShowChoices({"Yes", Colour(1) + "No", "Maybe later"});
        OpenAndSettle();
        DrawWindows();
        ExpectGolden("choice_row" + std::to_string(row) + ".png");
        CloseChoiceWindow();
        Step();
    }
}

}  // namespace
