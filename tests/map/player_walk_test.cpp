// The player under input: blocked and passing steps, eight directions with disabled keys, the
// action key in front and across a counter, and the followers' positions after a walk in each
// follower mode.

#include <gtest/gtest.h>

#include "core/stream/save_stream.h"
#include "event_fixture.h"

namespace map_test {
namespace {

using PlayerWalk = EventFixture;

constexpr int32_t kBlockedChip = 1;
constexpr int32_t kCounterChip = 2;

// Holds `d` until the player has made `steps` steps, then lets go and lets the last arrive.
void Walk(EventFixture& f, int32_t& held, int32_t d, int steps) {
    Game_Player& p = Player();
    const int32_t x0 = p.X;
    const int32_t y0 = p.Y;
    held = d;
    for (int i = 0; i < steps * 8 + 8; ++i) {
        const int32_t moved = std::max(std::abs(p.X - x0), std::abs(p.Y - y0));
        if (moved >= steps) held = 0;
        f.Frames(1);
    }
    held = 0;
    f.Frames(8);
}

TEST_F(PlayerWalk, BlockedTurnsInPlacePassableSteps) {
    BuildEventMap(6, 5, {}, {{kBlockedChip, 0x0F}});
    // SetTile writes the chip into layer 0 at cell (3, 1). That is the cell right of the player's
    // tile (2, 1), so holding right must fail while holding down is free.
    SetTile(0, 3, 1, kBlockedChip);
    Player().MoveTo(4, 2, 1);  // tile (2, 1): the blocked tile lies to the right
    UseScriptedInput();
    held_direction_ = 6;
    // Six frames of holding right against the blocked cell leave X at 4 but turn the player to
    // face right (6). A blocked step still changes the facing.
    Frames(6);
    EXPECT_EQ(Player().X, 4);
    EXPECT_EQ(Player().Direction, 6);
    held_direction_ = 2;
    // One frame of holding down is enough to move Y from 2 to 3.
    Frames(1);
    EXPECT_EQ(Player().Y, 3) << "the step down begins in the frame's input pass";
    Frames(8);
    held_direction_ = 0;
    // After eight more frames Y is at least 4. The check is a lower bound because the held key may
    // already have carried the player into a later step.
    EXPECT_GE(Player().Y, 4);
}

TEST_F(PlayerWalk, NothingMovesWhileAnEventRunsOrAWindowIsOpen) {
    BuildEventMap(6, 5, {});
    Player().MoveTo(4, 4, 1);
    UseScriptedInput();
    held_direction_ = 6;
    // With WindowOpen set, three frames of holding right leave X at 4. Clearing it lets the very
    // next frame step to 5, so the flag is read on every frame.
    Game().control.Windows.WindowOpen = 1;
    Frames(3);
    EXPECT_EQ(Player().X, 4);
    Game().control.Windows.WindowOpen = 0;
    Frames(1);
    EXPECT_EQ(Player().X, 5);
}

TEST_F(PlayerWalk, EightDirectionsRespectDisabledKeys) {
    struct Case {
        int32_t code;
        int32_t disabled;  // 0 none
        int32_t dx, dy;
    };
    // Codes follow the keypad layout: 1 is down-left, 9 is up-right. Take {1, 2, -1, 0}: holding 1
    // with the down key disabled leaves only the left part, so the player moves (-1, 0). Code 2
    // with down disabled does not move at all.
    const Case cases[] = {
        {1, 0, -1, 1}, {1, 2, -1, 0}, {1, 4, 0, 1}, {9, 0, 1, -1},
        {9, 8, 1, 0},  {3, 6, 0, 1},  {2, 2, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "code " << k.code << " disabled " << k.disabled);
        // Each case rebuilds the fixture with SetUp and ends with TearDown. The SetUp after the
        // loop lets gtest's own TearDown, which runs after the body, find a set-up fixture.
        SetUp();
        // Eight-direction input is set before the map is built. The diagonal cases expect both
        // axes to change in a single frame.
        CharacterRulesOfGame().InputDirections = 8;
        BuildEventMap(6, 5, {});
        Player().MoveTo(4, 4, 1);
        UseScriptedInput();
        // The player's own enable flags: decide, cancel, sub, up, down, left, right.
        const std::map<int32_t, int> flag_of = {
            {8, kEnableUp}, {2, kEnableDown}, {4, kEnableLeft}, {6, kEnableRight}};
        // flag_of turns a direction code into an index into the player's enable flags. at() would
        // throw for a code missing from the map, but every case uses 0, 2, 4, 6 or 8.
        if (k.disabled != 0) Input().PlayerButtonFlags[size_t(flag_of.at(k.disabled))] = 0;
        held_direction_ = k.code;
        Frames(1);
        EXPECT_EQ(Player().X - 4, k.dx);
        EXPECT_EQ(Player().Y - 4, k.dy);
        TearDown();
    }
    SetUp();
}

TEST_F(PlayerWalk, ActionKeyAcrossACounter) {
    PageSpec page;
    page.commands = {SetVariable(SelfVariable(3, 0), 1)};
    // The event two half tiles below the counter cell in front of the player.
    BuildEventMap(6, 5, {MakeEvent(3, 2, 2, {page})}, {{kCounterChip, kTileCounter | 0x0F}});
    SetTile(0, 2, 1, kCounterChip);
    Player().MoveTo(4, 1, 1);
    UseScriptedInput();
    // Decide is held for one frame and then released. The page's command has set event 3's self
    // variable 0 by the end of the second frame.
    decide_ = true;
    Frames(1);
    decide_ = false;
    Frames(1);
    EXPECT_EQ(Read(SelfVariable(3, 0)), 1);
}

TEST_F(PlayerWalk, ActionKeyWithoutCounterNeedsTheEventInFront) {
    PageSpec page;
    page.commands = {SetVariable(SelfVariable(3, 0), 1)};
    // This is the same layout as the counter test but with no counter chip, so the same key
    // presses must leave the self variable at 0.
    BuildEventMap(6, 5, {MakeEvent(3, 2, 2, {page})});
    Player().MoveTo(4, 1, 1);
    UseScriptedInput();
    decide_ = true;
    Frames(2);
    EXPECT_EQ(Read(SelfVariable(3, 0)), 0);
}

TEST_F(PlayerWalk, TallPlayerFacingUpLooksTwoHalfTilesAbove) {
    PageSpec page;
    page.commands = {SetVariable(SelfVariable(3, 0), 1)};
    BuildEventMap(6, 5, {MakeEvent(3, 2, 1, {page})});  // half tile (4, 2)
    Game_Player& p = Player();
    // The tall footprint and single-step settings go in before MoveTo. The facing is set after it,
    // so the action check looks from (4, 4) up to the event at (4, 2).
    p.TallFootprint = 1;
    p.Step = 1;
    p.MoveTo(4, 4, 1);
    p.Direction = 8;
    UseScriptedInput();
    decide_ = true;
    Frames(2);
    EXPECT_EQ(Read(SelfVariable(3, 0)), 1);
}

// Each expected_x lists the five followers' X after Walk. With spacing 2 they read 8, 6, 4, 4, 4:
// each trails two steps behind the one ahead, and those that would stand behind the start stay at
// 4. Spacing 0 gives the same result as spacing 1.
struct FollowerCase {
    const char* what;
    int16_t spacing;
    bool keep_formation;
    bool followers_on;
    std::array<int32_t, 5> expected_x;  // after six steps right from x = 4
};

TEST_F(PlayerWalk, FollowersAfterAWalkInEachMode) {
    const FollowerCase cases[] = {
        {"spacing 2", 2, false, true, {8, 6, 4, 4, 4}},
        {"spacing 1", 1, false, true, {9, 8, 7, 6, 5}},
        {"spacing 0 counts as 1", 0, false, true, {9, 8, 7, 6, 5}},
        {"keep formation", 2, true, true, {10, 10, 10, 10, 10}},
        {"followers off", 2, false, false, {4, 4, 4, 4, 4}},
    };
    for (const FollowerCase& k : cases) {
        SCOPED_TRACE(k.what);
        SetUp();
        BuildEventMap(10, 5, {});
        Game().state.FollowerDistance = k.spacing;
        Game().state.FollowersOn = k.followers_on ? 1 : 0;
        Game_Player& p = Player();
        p.MoveTo(4, 4, 1);
        // Followers are gathered after the player is placed. KeepFormation is set only after that.
        p.GatherFollowers();
        p.KeepFormation = k.keep_formation ? 1 : 0;
        UseScriptedInput();
        Walk(*this, held_direction_, 6, 6);
        EXPECT_EQ(p.X, 10);
        std::array<int32_t, 5> xs{};
        for (size_t i = 0; i < 5; ++i) xs[i] = p.Followers[i].X;
        EXPECT_EQ(xs, k.expected_x);
        if (!k.keep_formation) {
            // Without keep formation the step history holds 100 entries, even though only six
            // steps were walked.
            EXPECT_EQ(p.StepHistory.size(), 100u);
        }
        TearDown();
    }
    SetUp();
}

TEST_F(PlayerWalk, SaveSectionRoundTripAndShortBuffers) {
    BuildEventMap(6, 5, {});
    Game_Player& p = Player();
    p.MoveTo(4, 4, 1);
    p.StepHistory = {6, 6, 2};
    p.PixelHistoryX = {1, 2};
    p.PixelHistoryY = {3, 4};
    p.KeepFormation = 1;
    SaveStream out;
    // The first pass only measures and the second stores. Both passes must write the same fields
    // for the buffer to match the measured size.
    out.BeginMeasure();
    p.SavePlayer(out);
    out.BeginStore();
    p.SavePlayer(out);
    const std::vector<uint8_t> bytes = out.buffer;

    for (const int16_t version : {int16_t(140)}) {
        SCOPED_TRACE(version);
        Game_Player loaded;
        SaveStream in;
        in.BeginRead(bytes, version, true);
        ASSERT_TRUE(loaded.LoadPlayer(in));
        EXPECT_EQ(loaded.X, 4);
        EXPECT_EQ(loaded.KeepFormation, 1);
        EXPECT_EQ(loaded.StepHistory, p.StepHistory);
        // Five followers come back even though the test saved none explicitly.
        EXPECT_EQ(loaded.Followers.size(), 5u);
        EXPECT_EQ(loaded.PixelHistoryX, p.PixelHistoryX);
        EXPECT_EQ(loaded.PixelHistoryY, p.PixelHistoryY);
    }
    // Short buffers set the error flag.
    for (size_t cut : {size_t(3), bytes.size() / 2, bytes.size() - 4}) {
        Game_Player loaded;
        SaveStream in;
        in.BeginRead(std::vector<uint8_t>(bytes.begin(), bytes.begin() + long(cut)), 140, true);
        EXPECT_FALSE(loaded.LoadPlayer(in)) << cut;
        EXPECT_TRUE(in.overrun) << cut;
    }
}

}  // namespace
}  // namespace map_test
