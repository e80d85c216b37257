// Character motion frame by frame: steps and their frame counts, diagonal speeds, jumps and
// their arc, pattern cycles, shakes, placing outside the map, turns and appearance setters.

#include <gtest/gtest.h>

#include <vector>

#include "core/random/game_random.h"
#include "current_map_fixture.h"

namespace map_test {
namespace {

using CharacterMotion = MapFixture;

// Frames until the character stands at its target again.
int FramesToArrive(Game_Character& c) {
    // Counts the UpdateCharacter calls made while UpdateMovingFlag still reports the character as
    // moving. The 1000 cap turns a character that never arrives into a wrong count of 1000 instead
    // of an endless loop.
    int frames = 0;
    while (c.UpdateMovingFlag() && frames < 1000) {
        c.UpdateCharacter();
        ++frames;
    }
    return frames;
}

// Each case starts a fresh character at half-tile (2, 2) and counts frames for one move. At speed
// 3 it moves 8 quarter pixels a tick, so 32 / 8 = 4 frames, or 2 frames at 2 ticks per frame. At
// speed 0 it moves 1 a tick, giving 32 frames. A step of 2 covers a whole tile: 64 / 8 = 8 frames.
// A diagonal at 50 % moves 4 a tick, giving 8 frames.
TEST_F(CharacterMotion, StepFrameCounts) {
    BuildMap(6, 5);
    struct Case {
        const char* what;
        int ticks_per_frame;
        int speed;
        int step;
        int diagonal_percent;
        bool diagonal;
        int frames;
    };
    // A half tile is 32 quarter pixels at 16-pixel chips; event speed s moves 2^s per tick.
    const Case cases[] = {
        {"speed 3", 1, 3, 1, 100, false, 4},
        {"speed 3 at 30 fps", 2, 3, 1, 100, false, 2},
        {"speed 0", 1, 0, 1, 100, false, 32},
        {"speed 6 overshoot clamps", 1, 6, 1, 100, false, 1},
        {"whole tile", 1, 3, 2, 100, false, 8},
        {"diagonal at 100 %", 1, 3, 1, 100, true, 4},
        {"diagonal at 50 %", 1, 3, 1, 50, true, 8},
        {"diagonal at 0 % still creeps", 1, 3, 1, 0, true, 32},
    };
    for (const Case& k : cases) {
        // Both settings live on the shared game state, so every case sets them; otherwise a value
        // from the previous case would carry over.
        Game().globals.TicksPerFrame = k.ticks_per_frame;
        // Both entries get the same percentage, so the case holds whichever entry the diagonal
        // uses.
        Game().state.DiagonalSpeedPercentages = {k.diagonal_percent, k.diagonal_percent};
        Game_Character c;
        c.Id = 1;
        c.Speed = static_cast<int16_t>(k.speed);
        c.Step = k.step;
        Place(c, 2, 2);
        // Direction 6 is one half tile right and diagonal 3 is right and down, as the FaceAngle
        // table below shows. ASSERT_TRUE inside the loop ends the whole test at the first refused
        // move.
        ASSERT_TRUE(k.diagonal ? c.MoveDiagonal(3) : c.MoveStraight(6, false)) << k.what;
        EXPECT_EQ(FramesToArrive(c), k.frames) << k.what;
        // Only X is checked; for a diagonal, Y arrives in the same number of frames.
        EXPECT_EQ(c.RealX, c.TargetRealX()) << k.what;
    }
}

TEST_F(CharacterMotion, PlayerUsesThePlayerSpeedTable) {
    BuildMap(6, 5);
    // The player reads its speed from PlayerSpeeds, not from the event rule 2^s. At 16 quarter
    // pixels a tick, the 32 of a half tile takes 2 frames instead of 4.
    CharacterRulesOfGame().PlayerSpeeds[3] = 16;
    Place(Player(), 2, 2);
    Player().Speed = 3;
    ASSERT_TRUE(Player().MoveStraight(2, false));
    EXPECT_EQ(FramesToArrive(Player()), 2);
}

TEST_F(CharacterMotion, JumpLengthArcAndLanding) {
    BuildMap(6, 5);
    Game_Character c;
    c.Id = 1;
    c.Speed = 3;
    Place(c, 2, 2);
    // This is the resting screen Y; each frame's lift below is measured against it, so negative
    // values are up on screen.
    const int32_t rest_y = c.CharacterScreenY(false);
    // Length 1 half tile: half = (1 - 3 + 15) / 2 = 6.
    ASSERT_EQ(c.Jump(1, 0), 12);
    EXPECT_EQ(c.X, 3);
    EXPECT_EQ(c.Direction, 6);
    std::vector<int32_t> lift;
    while (c.IsJumping()) {
        c.UpdateCharacter();
        lift.push_back(c.CharacterScreenY(false) - rest_y);
    }
    // The jump lasts exactly the frame count Jump returned, 12. lift[5] is the sixth frame, the
    // top of the arc.
    ASSERT_EQ(lift.size(), 12u);
    // Highest in the middle: (0 - 36) * 3 / (160 / 16) = -10 pixels.
    EXPECT_EQ(lift[5], -10);
    EXPECT_EQ(lift.back(), 0);
    EXPECT_EQ(c.RealX, c.TargetRealX());

    // A blocked landing refuses the jump but the character has turned.
    AddEvent(2, 2, 6);
    c.Direction = 2;
    // After the first jump the character is at (3, 2); landing at (3, 1) is clear, so the jump is
    // accepted with the same length-1 duration.
    EXPECT_EQ(c.Jump(0, -1), 12) << "upward is free";
    c.Direction = 2;
    Place(c, 2, 4);
    EXPECT_EQ(c.Jump(0, 2), 0);
    EXPECT_EQ(c.Y, 4);
    EXPECT_EQ(c.Direction, 2);
    c.Direction = 8;
    EXPECT_EQ(c.Jump(0, 2), 0);
    EXPECT_EQ(c.Direction, 2) << "turned toward the jump";
}

// Records a pattern only when it differs from the previous frame's, so the vector lists the
// changes in order, not one value per frame.
std::vector<int> PatternChanges(Game_Character& c, int frames) {
    std::vector<int> seen;
    int last = c.Pattern;
    for (int i = 0; i < frames; ++i) {
        c.UpdateCharacter();
        if (c.Pattern != last) seen.push_back(c.Pattern);
        last = c.Pattern;
    }
    return seen;
}

TEST_F(CharacterMotion, PatternCycles) {
    BuildMap(6, 5);
    struct Case {
        const char* what;
        int patterns;
        int linear;
        int frames;
        std::vector<int> expected;
    };
    const Case cases[] = {
        // Interval 10 at animation speed 2: a change every 11 frames.
        {"three patterns", 3, 0, 55, {2, 1, 0, 1, 2}},
        // Five patterns halve the interval to 5: a change every 6 frames.
        {"five patterns", 5, 0, 48, {3, 4, 3, 2, 1, 0, 1, 2}},
        {"linear cycle", 3, 1, 44, {2, 0, 1, 2}},
    };
    for (const Case& k : cases) {
        // The rules are reset for each case, so one case's pattern count or cycle setting cannot
        // leak into the next.
        CharacterRulesOfGame() = CharacterRules{};
        CharacterRulesOfGame().PatternCount = k.patterns;
        CharacterRulesOfGame().PlainPatternCycle = k.linear;
        Game_Character c;
        c.Id = 1;
        c.WalkInPlace = 1;  // animates as if walking while standing
        Place(c, 2, 2);
        // Three patterns in 55 frames give 5 changes, one every 11, swinging back and forth: 2, 1,
        // 0, 1, 2. The linear cycle in 44 frames gives 4 changes and wraps from 2 to 0 instead of
        // reversing.
        EXPECT_EQ(PatternChanges(c, k.frames), k.expected) << k.what;
    }
    // The shortening happens once per run.
    EXPECT_EQ(CharacterRulesOfGame().AnimationIntervals[2], 10);
}

TEST_F(CharacterMotion, StandingReturnsToTheBasePattern) {
    BuildMap(6, 5);
    Game_Character c;
    c.Id = 1;
    Place(c, 2, 2);
    c.Pattern = 2;
    const std::vector<int> seen = PatternChanges(c, 20);
    // Standing with pattern 2, the character changes once, to pattern 1, and then stays there for
    // the rest of the 20 frames.
    EXPECT_EQ(seen, std::vector<int>{1});
    c.SteppingAnimation = 1;
    EXPECT_FALSE(PatternChanges(c, 40).empty()) << "stepping animation cycles while standing";
}

TEST_F(CharacterMotion, ShakeSwingsAndCounts) {
    BuildMap(6, 5);
    Game_Character c;
    // The first swing reaches 4 across and 2 down and comes back to rest after four updates. It
    // then stays at 0, and ShakeCount has run down to 0.
    c.SetCharacterShake(4, 2, 1, 2);
    std::vector<int> xs;
    std::vector<int> ys;
    for (int i = 0; i < 6; ++i) {
        c.UpdateCharacter();
        xs.push_back(c.ShakeOffsetX);
        ys.push_back(c.ShakeOffsetY);
    }
    EXPECT_EQ(xs, (std::vector<int>{0, 2, 4, 2, 0, 0}));
    EXPECT_EQ(ys, (std::vector<int>{0, 1, 2, 1, 0, 0}));
    EXPECT_EQ(c.ShakeCount, 0);

    c.SetCharacterShake(4, 0, 2, 1);
    std::vector<int> second;
    for (int i = 0; i < 4; ++i) {
        c.UpdateCharacter();
        second.push_back(c.ShakeOffsetX);
    }
    EXPECT_EQ(second, (std::vector<int>{0, -4, 0, 4})) << "even counts swing to the negative side";

    // With a count of 100000, 1000 updates lower ShakeCount by at most one.
    c.SetCharacterShake(4, 0, 100000, 1);
    for (int i = 0; i < 1000; ++i) c.UpdateCharacter();
    EXPECT_GE(c.ShakeCount, 99999) << "a count of 100000 never runs out";
}

TEST_F(CharacterMotion, FlashLoopAndFade) {
    BuildMap(6, 5);
    Game_Character c;
    c.SetCharacterFlash(0xFF0000, 3);
    c.SetCharacterLoopAnimation(0x00FF00, 0, 2);
    // The fade moves -200 over 4 frames, so after two updates it stands at -100, and opacity is
    // 255 - 100. In the same two frames the flash goes from 3 to 1 and the loop phase from 0 to 2.
    c.SetCharacterFade(-200, 4);
    c.UpdateCharacter();
    c.UpdateCharacter();
    EXPECT_EQ(c.FlashRemaining, 1);
    EXPECT_EQ(c.LoopPhase, 2);
    EXPECT_EQ(c.DrawnOpacity(), 255 - 100);
    // A new fade starts where the old one stood.
    c.SetCharacterFade(0, 2);
    EXPECT_EQ(c.DrawnOpacity(), 255 - 100);
    c.UpdateCharacter();
    // The new fade runs from -100 to 0 over 2 frames: -50 after one update, 0 after the second.
    EXPECT_EQ(c.DrawnOpacity(), 255 - 50);
    c.UpdateCharacter();
    EXPECT_EQ(c.DrawnOpacity(), 255);
}

TEST_F(CharacterMotion, MoveToClampsOutsideTheMap) {
    BuildMap(20, 5);
    Game_Character c;
    // With a last argument of 1, the coordinates are taken as half tiles; with 0 they are tiles
    // and are doubled. Below, x 30 is clamped to the last tile, 19, which is stored as 38, and y 2
    // becomes 4.
    c.MoveTo(39, 0, 1);  // 19.5 tiles on a 20-tile map: not outside
    EXPECT_EQ(c.X, 39);
    c.MoveTo(30, 2, 0);
    EXPECT_EQ(c.X, 19 * 2);
    EXPECT_EQ(c.Y, 4);
    c.MoveTo(3, 99, 0);
    // y 99 is clamped to the last tile row of the 5-row map, 4, which is stored as half-tile 8.
    // RealY is moved to the new target too.
    EXPECT_EQ(c.Y, 4 * 2);
    EXPECT_EQ(c.RealY, c.TargetRealY());
    c.MoveTo(-3, 0, 0);
    EXPECT_EQ(c.X, -6) << "a negative position stays negative";
}

TEST_F(CharacterMotion, BlockedDiagonalsSlide) {
    BuildMap(6, 5, {{1, 0x0F}});
    SetTile(0, 2, 2, 1);  // half columns 4, 5, rows 4, 5
    Game_Character c;
    c.Id = 1;
    Place(c, 2, 2);
    EXPECT_FALSE(c.MoveDiagonal(3)) << "the diagonal target touches the blocked tile";
    c.SlideAlways = 1;
    ASSERT_TRUE(c.MoveDiagonal(3));
    // X * 10 + Y packs both coordinates into one number for one message; 23 is (2, 3).
    EXPECT_EQ(c.X * 10 + c.Y, 23) << "slid down first";
    // Place resets only the position; SlideAlways stays 1 for this second attempt.
    Place(c, 2, 2);
    c.LastStepDirection = 2;
    ASSERT_TRUE(c.MoveDiagonal(3));
    // LastStepDirection 2 is a step down, so this time the slide goes across first and ends at (3,
    // 2).
    EXPECT_EQ(c.X * 10 + c.Y, 32) << "after a step down it tries the other axis first";
}

TEST_F(CharacterMotion, TurnsAndRotations) {
    BuildMap(6, 5);
    Game_Character c;
    c.Direction = 3;
    c.RotateClockwise();
    EXPECT_EQ(c.Direction, 3) << "a diagonal on a 4-direction sheet stays";
    c.Direction = 2;
    c.RotateClockwise();
    // On a 4-direction sheet, clockwise from down (2) is left (4). Two counterclockwise turns then
    // go 4 to 2 to 6.
    EXPECT_EQ(c.Direction, 4);
    c.RotateCounterClockwise();
    c.RotateCounterClockwise();
    EXPECT_EQ(c.Direction, 6);
    c.TurnTo(1);
    EXPECT_EQ(c.Direction, 4) << "down-left on a 4-direction sheet faces left after right";
    c.FaceAngle(1, 1);
    EXPECT_EQ(c.Direction, 4) << "no angle turns on 4-direction sheets";

    c.EightDirectionSheet = 1;
    const struct {
        int dx, dy, direction;
    } angles[] = {{0, -1, 8}, {1, -1, 9}, {1, 0, 6},  {1, 1, 3},
                  {0, 1, 2},  {-1, 1, 1}, {-1, 0, 4}, {-1, -1, 7}};
    // Screen y grows downward, so dy -1 faces up (8). The last entry leaves the direction at 7,
    // which the direction-fix check below starts from.
    for (auto a : angles) {
        c.FaceAngle(a.dx, a.dy);
        EXPECT_EQ(c.Direction, a.direction) << a.dx << "," << a.dy;
    }
    c.DirectionFix = 1;
    c.TurnTo(8);
    EXPECT_EQ(c.Direction, 7);

    c.DirectionFix = 0;
    CharacterRulesOfGame().InputDirections = 6;
    GameRandom(kGameRandomSet, 12345);
    c.TurnRandom();
    EXPECT_EQ(c.Direction, 7) << "other direction settings leave the direction";
    // The random state is unchanged, so TurnRandom drew no number under this setting.
    EXPECT_EQ(GameRandom(kGameRandomGet), 12345);
}

TEST_F(CharacterMotion, TowardAndAwayFromThePlayer) {
    BuildMap(10, 10);
    Game_Character c;
    c.Id = 1;
    Place(Player(), 10, 10);
    Place(c, 4, 4);
    CharacterRulesOfGame().InputDirections = 8;
    ASSERT_TRUE(c.MoveTowardPlayer());
    // The player is at (10, 10) and the character at (4, 4), so a single diagonal step brings it
    // to (5, 5).
    EXPECT_EQ(c.X * 100 + c.Y, 505) << "a diagonal step with eight directions";
    Game().globals.DataVersion = 219;
    Place(c, 4, 5);
    ASSERT_TRUE(c.MoveAwayFromPlayer());
    EXPECT_EQ(c.X * 100 + c.Y, 305) << "older data moves away on straight lines only";
    Game().globals.DataVersion = 220;
    Place(c, 4, 5);
    ASSERT_TRUE(c.MoveAwayFromPlayer());
    EXPECT_EQ(c.X * 100 + c.Y, 304);

    Place(c, 10, 4);
    c.TurnTowardPlayer();
    // The player is straight below at (10, 10), so the character faces down (2).
    EXPECT_EQ(c.Direction, 2);
    EXPECT_FALSE(c.StepToward(false, 5, 2)) << "already on tile (5, 2)";
    EXPECT_FALSE(c.StepToward(true, 99, 0)) << "no such character";
}

TEST_F(CharacterMotion, GraphicKindsAndOverlays) {
    BuildMap(6, 5);
    Game_Character c;
    const struct {
        const char* name;
        int kind;
    } kinds[] = {
        {"hero.png", 0}, {"boxT.png", 1}, {"wallTX.PNG", 2}, {"big$.png", -1}, {"T.png$.png", -1}};
    for (auto k : kinds) {
        c.SetCharacterGraphic(k.name);
        // Only the result for each name is checked. The upper-case extension of "wallTX.PNG" still
        // yields kind 2, and "T.png$.png" yields -1 even though it contains "T.png".
        EXPECT_EQ(c.GraphicKind, k.kind) << k.name;
    }
    c.SetExtraGraphic("b.png", 3);
    // Slot numbers start at 1; putting a graphic in slot 3 pads slots 1 and 2 with empty names.
    EXPECT_EQ(c.ExtraGraphics, (std::vector<std::string>{"", "", "b.png"}));
    c.SetExtraGraphic("", 3);
    EXPECT_TRUE(c.ExtraGraphics.empty()) << "empty entries at the end are removed";
    c.SetExtraGraphic("z.png", 9);
    // Slot 9 gives a list of 5 entries, not 9.
    EXPECT_EQ(c.ExtraGraphics.size(), 5u);

    Game_Character erased;
    erased.Id = 4;
    erased.Erased = 1;
    erased.SetCharacterGraphic("x.png");
    // An erased character keeps an empty GraphicFile even when a graphic is set.
    EXPECT_EQ(erased.GraphicFile, "");
}

TEST_F(CharacterMotion, PixelMovesCrossHalfTiles) {
    BuildMap(6, 5);
    Game_Character c;
    c.Id = 1;
    Place(c, 2, 2);
    c.PixelMove(5, 0);
    EXPECT_EQ(c.PixelOffsetX, 5);
    // Each pixel is 4 quarter pixels: from half-tile 2 at 64, 5 pixels reach 64 + 20. The move is
    // applied at once, with no frames of walking.
    EXPECT_EQ(c.RealX, 2 * 32 + 20);
    EXPECT_EQ(c.PixelMovedX, 5);
    c.PixelMove(-7, 0);
    EXPECT_EQ(c.X, 1);
    // The net move is -2 pixels from the start of half-tile 2. A half tile is 8 pixels wide at
    // 16-pixel chips, so the character lands in half tile 1 at offset 8 - 2 = 6, and RealX is 32 +
    // 24 = 56.
    EXPECT_EQ(c.PixelOffsetX, 6);
    EXPECT_EQ(c.RealX, c.TargetRealX()) << "exactly the pixels asked for";
    EXPECT_EQ(c.PixelCellChanged, 1);
    // At the left edge the offset can only go down to 0.
    Place(c, 0, 2);
    c.PixelOffsetX = 3;
    c.RealX = c.TargetRealX();
    c.PixelMove(-10, 0);
    EXPECT_EQ(c.X, 0);
    EXPECT_EQ(c.PixelOffsetX, 0);
    EXPECT_EQ(c.Step, 1);
}

}  // namespace
}  // namespace map_test
