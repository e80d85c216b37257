/*
 * Holds the one set of character rules the game keeps and fills it from numbered settings slots.
 * Call SetCharacterRulesFromSlots before AdjustIntervalsForFivePatterns, because the setter resets
 * the intervals and clears the adjusted flag. The adjustment then runs at most once per setting.
 */
#include "map/character/character_rules.h"

#include "core/game_state.h"

// Asked for by every character's steps and placement: a part keeps its place for the whole
// run, so its address is looked up once.
CharacterRules& CharacterRulesOfGame() {
    static CharacterRules& rules = Game().Part<CharacterRules>();
    return rules;
}

void SetCharacterRulesFromSlots(CharacterRules& rules, const std::function<int(size_t)>& byte_slot,
                                const std::function<int(size_t)>& short_slot) {
    rules.ChipSizeSetting = byte_slot(0);
    rules.SheetDirections = byte_slot(1);
    rules.InputDirections = byte_slot(2);
    rules.PatternCount = byte_slot(7);
    rules.WholeTileStep = byte_slot(8);
    rules.TallFootprint = byte_slot(9);
    rules.PlainPatternCycle = byte_slot(34);
    // Speed s reads short slots 2s+1 for the player and 2s+2 for events. For speed 3 these are
    // slots 7 and 8, with a fallback of 8.
    for (size_t speed = 0; speed < 7; ++speed) {
        const int32_t fallback = 1 << speed;
        const int player = short_slot(2 * speed + 1);
        const int event = short_slot(2 * speed + 2);
        rules.PlayerSpeeds[speed] = player > 0 ? player : fallback;
        rules.EventSpeeds[speed] = event > 0 ? event : fallback;
    }
    // Resetting the intervals and the flag lets the five-pattern adjustment start again from the
    // defaults.
    rules.AnimationIntervals = {0, 6, 10, 16, 24, 60, 84};
    rules.IntervalsAdjusted = false;
}

void AdjustIntervalsForFivePatterns(CharacterRules& rules) {
    if (rules.IntervalsAdjusted || rules.PatternCount != 5) return;
    rules.IntervalsAdjusted = true;
    auto& a = rules.AnimationIntervals;
    // The defaults become 3, 5, 8 and 12, then 40 and 63. The flag keeps repeated calls from
    // shortening them further.
    for (size_t i = 1; i <= 4; ++i) a[i] /= 2;
    a[5] = a[5] * 2 / 3;
    a[6] = a[6] * 3 / 4;
}
