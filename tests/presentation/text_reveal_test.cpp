// The reveal, frame by frame: counted bytes, speed codes and the first-frame cap, timed waits,
// key waits, the instant codes, instant reveal, and the frame rate.

#include <gtest/gtest.h>

#include "text_fixture.h"

namespace {

using namespace text_test;

class TextRevealTest : public TextFixture {
  protected:
    TextRenderer Start(const std::string& text, double speed) {
        TextRenderer renderer;
        renderer.RevealSpeed = speed;
        renderer.SourceText = text;
        DrawText(renderer, false);
        return renderer;
    }
};

TEST_F(TextRevealTest, OneByteAFrameAtThirtyAndWideCharactersCountTwo) {
    TextRenderer r = Start("AあB", 30);
    struct Step {
        double shown;
        bool full;
        bool at_end;
    } steps[] = {{1, false, false}, {2, false, false}, {3, false, false}, {4, true, true}};
    for (const Step& step : steps) {
        RunFrames(r, 1);
        EXPECT_DOUBLE_EQ(r.ShownCount, step.shown);
        EXPECT_EQ(r.IsTextFullyShown(), step.full) << step.shown;
        EXPECT_EQ(r.IsRevealAtEnd(), step.at_end) << step.shown;
    }
}

TEST_F(TextRevealTest, TheFirstSpeedCodeCapsTheFirstFrameThenTakesEffect) {
    // A speed code at byte 10 caps the speed at 330 bytes per 30 ticks: 11 bytes.
    TextRenderer r = Start("0123456789" + Speed(30) + "abcdef", 1000);
    EXPECT_DOUBLE_EQ(r.RevealSpeed, 330);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 11);
    EXPECT_DOUBLE_EQ(r.RevealSpeed, 30);  // the code was reached and applied
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 12);
    EXPECT_FALSE(r.IsTextFullyShown());
    RunFrames(r, 4);
    EXPECT_TRUE(r.IsTextFullyShown());
    // Without a speed code the owner's speed stays; with one it becomes at least 1.
    EXPECT_DOUBLE_EQ(Start("abc", 0.25).RevealSpeed, 0.25);
    EXPECT_DOUBLE_EQ(Start(Speed(30) + "abc", 0.25).RevealSpeed, 1.0);
}

TEST_F(TextRevealTest, SpeedZeroTakesTheDefaultSpeedAndNeverStops) {
    TextRenderer r = Start("A" + Speed(0) + "BCDEF", 240);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.RevealSpeed, 60);  // system value 11
    Game().state.PictureTextSpeed = 0;
    TextRenderer slow = Start("A" + Speed(65535) + "BCDEF", 240);
    RunFrames(slow, 1);
    EXPECT_DOUBLE_EQ(slow.RevealSpeed, 1);
    RunFrames(slow, 200);
    EXPECT_TRUE(slow.IsTextFullyShown());
}

TEST_F(TextRevealTest, ATimedWaitHoldsTheRevealForSixteenTicksOnce) {
    TextRenderer r = Start("A" + kWait + "B", 300);
    RunFrames(r, 1);
    EXPECT_EQ(r.WaitTicks, 16);
    const double held = r.ShownCount;
    for (int frame = 2; frame <= 16; ++frame) {
        RunFrames(r, 1);
        EXPECT_EQ(r.WaitTicks, 17 - frame);
        EXPECT_DOUBLE_EQ(r.ShownCount, held);
    }
    RunFrames(r, 1);  // the wait is over: B is drawn and the code is not taken again
    EXPECT_EQ(r.WaitTicks, 0);
    EXPECT_EQ(r.TextPos, int32_t(r.WorkingText.size()));
    RunFrames(r, 3);
    EXPECT_EQ(r.WaitTicks, 0);
}

TEST_F(TextRevealTest, AtThirtyFramesASecondWaitsAndRevealRunAtTheSameRealSpeed) {
    Game().globals.TicksPerFrame = 2;
    TextRenderer r = Start("A" + kWait + "BCDEFGHIJKLMNOPQRSTUVWXYZ", 30);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 2);
    EXPECT_EQ(r.WaitTicks, 16);
    RunFrames(r, 8);  // 16 ticks
    EXPECT_LE(r.WaitTicks, 0);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 4);
}

TEST_F(TextRevealTest, AKeyWaitStopsUntilTheOwnerClearsIt) {
    TextRenderer r = Start("A" + kKeyWait + "BC", 300);
    RunFrames(r, 1);
    EXPECT_TRUE(r.KeyWaiting);
    EXPECT_EQ(r.KeyWaitPos, 4);
    const double held = r.ShownCount;
    RunFrames(r, 5);
    EXPECT_DOUBLE_EQ(r.ShownCount, held);
    r.KeyWaiting = false;  // the player confirmed
    RunFrames(r, 1);
    EXPECT_FALSE(r.KeyWaiting);
    EXPECT_EQ(r.TextPos, int32_t(r.WorkingText.size()));

    // Choice texts ignore key waits.
    TextRenderer choice;
    choice.ChoiceLayout = true;
    choice.RevealSpeed = 300;
    choice.SourceText = "A" + kKeyWait + "B\n";
    RunFrames(choice, 1);
    EXPECT_FALSE(choice.KeyWaiting);
}

TEST_F(TextRevealTest, InstantRevealShowsAllButStillStopsAtWaits) {
    TextRenderer r;
    r.InstantReveal = true;
    r.SourceText = "AB" + kKeyWait + "CD";
    DrawText(r, true);
    EXPECT_DOUBLE_EQ(r.ShownCount, 1'000'000);
    EXPECT_TRUE(r.KeyWaiting);
    EXPECT_TRUE(r.IsTextFullyShown());
}

TEST_F(TextRevealTest, TheInstantCodesRevealTheirPartAtOnce) {
    TextRenderer r = Start("A" + kInstantOn + "BCDEFG" + kInstantOff + "HIJ", 30);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 1);  // the code's lead byte is revealed like a character
    RunFrames(r, 1);
    // B..G and the lead of the closing code are revealed at once; H follows in the same frame.
    EXPECT_DOUBLE_EQ(r.ShownCount, 8);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 9);
}

TEST_F(TextRevealTest, AutoCloseIsSetWhenTheCodeIsReached) {
    TextRenderer r = Start("AB" + kAutoClose, 30);
    EXPECT_FALSE(r.AutoClose);  // laying out sets no waits and no flags
    RunFrames(r, 2);
    EXPECT_FALSE(r.AutoClose);
    RunFrames(r, 1);
    EXPECT_TRUE(r.AutoClose);
}

TEST_F(TextRevealTest, ARestartBeginsTheRevealAgain) {
    TextRenderer r = Start("ABCDEF", 60);
    RunFrames(r, 2);
    EXPECT_DOUBLE_EQ(r.ShownCount, 4);
    r.PreparedText.clear();
    DrawText(r, true);
    EXPECT_DOUBLE_EQ(r.ShownCount, 0);
    r.SourceText = "XYZ";
    RunFrames(r, 1);  // the restart comes after the frame's step
    EXPECT_EQ(r.WorkingText, "XYZ");
    EXPECT_DOUBLE_EQ(r.ShownCount, 0);
    RunFrames(r, 1);
    EXPECT_DOUBLE_EQ(r.ShownCount, 2);
    // An empty text changes nothing.
    r.SourceText.clear();
    DrawText(r, true);
    EXPECT_EQ(r.WorkingText, "XYZ");
}

TEST_F(TextRevealTest, RubyIsRevealedWithTheLastCharacterOfItsBase) {
    // From data version 230 the ruby's head (once more by the ruby itself), its reading and
    // "]" are uncounted: five bytes count.
    const std::string text = Ruby("漢字", "かんじ") + "X";
    TextRenderer r = Start(text, 30);
    RunFrames(r, 20);
    EXPECT_TRUE(r.IsTextFullyShown());
    EXPECT_EQ(r.UncountedBytes, int32_t(text.size()) - 5);
}

}  // namespace
