// The characters as the variable store sees them (attribute numbers 9,100,000 and up for map
// events, 9,180,000 and up for the party), and the character settings taken from the game's
// settings slots.

#include "map/current_map/character_attributes.h"

#include <gtest/gtest.h>

#include <climits>

#include "current_map_fixture.h"
#include "interpreter/variables/character_attribute_access.h"

namespace map_test {
namespace {

using CharacterAttributes = MapFixture;

TEST_F(CharacterAttributes, ReachMapEventsThePlayerAndFollowers) {
    BuildMap(6, 5);
    // Reads and writes the current map's characters through the attribute interface the variable
    // store uses.
    CharacterAttributeAccess& access = MapCharacterAttributes();
    // The event is number 3 at half-tile (4, 6), as the reads below confirm.
    AddEvent(3, 4, 6).PixelOffsetX = 2;
    Player().Followers.resize(2);
    const CharacterRef event{CharacterKind::MapEvent, 3};
    const CharacterRef player{CharacterKind::Player, 0};
    // Follower 2 is Followers[1], so follower numbers start at 1; number 3 lies beyond the two
    // followers.
    const CharacterRef second{CharacterKind::Follower, 2};
    const CharacterRef missing{CharacterKind::Follower, 3};

    EXPECT_TRUE(access.HasMapEvent(3));
    EXPECT_FALSE(access.HasMapEvent(4));
    EXPECT_EQ(access.FollowerCount(), 2);
    EXPECT_EQ(access.HalfTileX(event), 4);
    EXPECT_EQ(access.HalfTileY(event), 6);
    EXPECT_EQ(access.PixelOffsetX(event), 2);

    access.SetHalfTileX(player, 7);
    access.SetDirection(second, 8);
    access.SetShadowNumber(second, 300);
    access.SetCharacterGraphic(player, "hero.png");
    EXPECT_EQ(Player().X, 7);
    EXPECT_EQ(Player().Followers[1].Direction, 8);
    // Only the low byte is kept: 300 & 0xFF = 44.
    EXPECT_EQ(access.ShadowNumber(second), 300 & 0xFF);
    EXPECT_EQ(access.GraphicFile(player), "hero.png");
    // A follower beyond the party names nothing.
    access.SetHeight(missing, 5);
    EXPECT_EQ(access.Height(missing), 0);

    // The offset grows by 3 from 2 to 5.
    access.PixelMove(event, 3, 0);
    EXPECT_EQ(access.PixelOffsetX(event), 5);

    // A map id of -1 means no map is loaded.
    CurrentMap().MapId = -1;
    EXPECT_FALSE(access.HasMapEvent(3)) << "no map, no events";
}

// A position stored from a variable is kept within the position limit, so the real position
// reckoned from it stays inside 32 bits.
TEST_F(CharacterAttributes, APositionFarOffTheMapIsBroughtWithinTheLimit) {
    BuildMap(6, 5);
    CharacterAttributeAccess& access = MapCharacterAttributes();
    const CharacterRef player{CharacterKind::Player, 0};
    // Both extremes are clamped to ±kPositionLimit.
    access.SetHalfTileX(player, INT32_MAX);
    access.SetHalfTileY(player, INT32_MIN);
    EXPECT_EQ(access.HalfTileX(player), kPositionLimit);
    EXPECT_EQ(access.HalfTileY(player), -kPositionLimit);
    const int64_t chip = MapChipSize();
    // Real position = half tiles × chip size × 2, reckoned in 64 bits.
    EXPECT_EQ(Player().TargetRealX(), kPositionLimit * chip * 2);
    EXPECT_EQ(Player().TargetRealY(), -kPositionLimit * chip * 2);
    EXPECT_TRUE(Player().UpdateMovingFlag());
}

TEST(CharacterRulesFromSettings, SlotsAndFallbacks) {
    CharacterRules rules;
    auto bytes = [](size_t slot) -> int {
        switch (slot) {
            case 0:
                return 48;
            case 1:
                return 8;
            case 2:
                return 8;
            case 7:
                return 5;
            case 8:
                return 1;
            case 9:
                return 1;
            case 34:
                return 1;
            default:
                return 0;
        }
    };
    // Short slot 1 gives 3 and slot 4 gives -2; every other short slot is 0.
    auto shorts = [](size_t slot) -> int { return slot == 1 ? 3 : slot == 4 ? -2 : 0; };
    SetCharacterRulesFromSlots(rules, bytes, shorts);
    EXPECT_EQ(rules.ChipSizeSetting, 48);
    EXPECT_EQ(rules.SheetDirections, 8);
    EXPECT_EQ(rules.PatternCount, 5);
    EXPECT_EQ(rules.PlayerSpeeds[0], 3);
    // Slot 4 holds -2, so event speed 1 keeps 2¹ = 2, and speed 6 keeps 2⁶ = 64.
    EXPECT_EQ(rules.EventSpeeds[1], 2) << "a slot of 0 or less keeps the power of two";
    EXPECT_EQ(rules.EventSpeeds[6], 64);
    AdjustIntervalsForFivePatterns(rules);
    EXPECT_EQ(rules.AnimationIntervals, (std::array<int32_t, 7>{0, 3, 5, 8, 12, 40, 63}));
    // A second call leaves the intervals as they are.
    AdjustIntervalsForFivePatterns(rules);
    EXPECT_EQ(rules.AnimationIntervals[1], 3) << "once per run";
}

TEST_F(CharacterAttributes, SettingsShapeNewCharacters) {
    // The settings are changed before construction, so the new character takes them up. With five
    // patterns it starts on pattern 2.
    CharacterRulesOfGame().PatternCount = 5;
    CharacterRulesOfGame().WholeTileStep = 1;
    CharacterRulesOfGame().TallFootprint = 1;
    CharacterRulesOfGame().SheetDirections = 8;
    Game_Character c;
    EXPECT_EQ(c.Pattern, 2);
    EXPECT_EQ(c.BasePattern, 2);
    EXPECT_EQ(c.Step, 2);
    EXPECT_EQ(c.TallFootprint, 1);
    EXPECT_EQ(c.EightDirectionSheet, 1);
}

}  // namespace
}  // namespace map_test
