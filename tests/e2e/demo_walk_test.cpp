// The demo played as a player plays it: keys held on the headless backend move the player
// through the real input state; talking, answering and the house door go through the event
// commands, the message and choice windows and the map transfer.

#include <gtest/gtest.h>

#include "e2e/demo_game.h"
#include "e2e/demo_play.h"

namespace e2e {
namespace {

TEST(DemoWalk, TheTitleThenTheStartOfTheWalk) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Title()));
    EXPECT_EQ(demo.Game().Variable(kTitleDone), 1);
    EXPECT_EQ(demo.Game().Variable(kTitleAnswer), 1);
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 9, 8, 2}));
}

TEST(DemoWalk, ArrowKeysWalkThePlayerAlongThePaths) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({Title(),
                                {WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
                                 WaitUntil("arrived", PlayerStandsStill)}})));
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 12, 10, 6}));
}

TEST(DemoWalk, TalkToAPersonAndAnswerTheQuestion) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        // The greeter stands left of the path.
        {WalkTo(kKeyDown, 9, 9), WalkTo(kKeyLeft, 6, 9),
         WaitUntil("at the greeter", PlayerStandsStill)},
        Press(kKeyEnter, "talk to the greeter"),
        ReadMessage("greeting"),
        // The asker stands below the path and faces up.
        {WalkTo(kKeyRight, 9, 9), WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
         WaitUntil("at the asker", PlayerStandsStill)},
        Press(kKeyDown, "face the asker"),
        Press(kKeyEnter, "talk to the asker"),
        Choose(1, "answer"),
        ReadMessage("reply"),
    })));
    EXPECT_EQ(demo.Game().Variable(kTalks), 2);
    EXPECT_EQ(demo.Game().Variable(kAnswer), 2);
    // Blocked by the asker, the key only turned the player.
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 12, 10, 2}));
}

TEST(DemoWalk, ThroughTheHouseDoorAndBackOut) {
    DemoPlay demo;
    ASSERT_TRUE(demo.Play(Join({
        Title(),
        {WalkTo(kKeyUp, 9, 4), WaitUntil("into the house", [] { return PlayerNow().map == 2; })},
        {WaitUntil("inside", PlayerStandsStill)},
    })));
    EXPECT_EQ(PlayerNow(), (PlayerSpot{2, 4, 6, 8}));
    EXPECT_EQ(demo.Game().Variable(kDoorUses), 1);

    DemoPlay again;
    ASSERT_TRUE(again.Play(Join({
        Title(),
        {WalkTo(kKeyUp, 9, 4), WaitUntil("into the house", [] { return PlayerNow().map == 2; })},
        {WalkTo(kKeyDown, 4, 8), WaitUntil("out again", [] { return PlayerNow().map == 1; })},
        {WaitUntil("outside", PlayerStandsStill)},
    })));
    // The exit puts the player on the path below the door, still facing down.
    EXPECT_EQ(PlayerNow(), (PlayerSpot{1, 9, 5, 2}));
    EXPECT_EQ(again.Game().Variable(kDoorUses), 2);
}

// Frames of the play, compared exactly: the town under the title message (the first thing a
// player sees), a conversation with its question, and the inside of the house.
TEST(DemoWalk, GoldenFrames) {
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play({WaitUntil("title shown", MessageWaitsForKey)}));
        demo.ExpectFrameMatchesGolden("demo_title");
    }
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play(Join({Title(),
                                    {WalkTo(kKeyDown, 9, 10), WalkTo(kKeyRight, 12, 10),
                                     WaitUntil("at the asker", PlayerStandsStill)},
                                    Press(kKeyDown, "face the asker"),
                                    Press(kKeyEnter, "talk to the asker"),
                                    {WaitUntil("question", ChoicesShown)}})));
        demo.ExpectFrameMatchesGolden("demo_question");
    }
    {
        DemoPlay demo;
        ASSERT_TRUE(demo.Play(
            Join({Title(),
                  {WalkTo(kKeyUp, 9, 4),
                   WaitUntil("inside", [] { return PlayerNow().map == 2 && PlayerStandsStill(); }),
                   Wait(2)}})));
        demo.ExpectFrameMatchesGolden("demo_house");
    }
}

}  // namespace
}  // namespace e2e
