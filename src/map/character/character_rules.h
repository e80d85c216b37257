#pragma once

// The game settings every character follows: sheet layout, step size, footprint, pattern
// cycling, the speed tables and the animation intervals. Filled from the game's settings at
// each start (SetCharacterRulesFromSlots) and kept with the game state.

#include <array>
#include <cstdint>
#include <functional>

struct CharacterRules {
    int32_t SheetDirections = 4;    // byte slot 1: 8 gives eight-direction sheets
    int32_t InputDirections = 4;    // byte slot 2: 4 or 8 player directions
    int32_t PatternCount = 3;       // byte slot 7
    int32_t WholeTileStep = 0;      // byte slot 8: 1 steps a whole tile
    int32_t TallFootprint = 0;      // byte slot 9: 1 gives a two-row footprint
    int32_t PlainPatternCycle = 0;  // byte slot 34: patterns cycle linearly
    int32_t ChipSizeSetting = 32;   // byte slot 0, as the game gives it
    // Quarter pixels per tick by speed 0..6.
    std::array<int32_t, 7> PlayerSpeeds{1, 2, 4, 8, 16, 32, 64};
    std::array<int32_t, 7> EventSpeeds{1, 2, 4, 8, 16, 32, 64};
    // Ticks between pattern changes by animation speed 0..6.
    std::array<int32_t, 7> AnimationIntervals{0, 6, 10, 16, 24, 60, 84};
    // The intervals were shortened for five-pattern sheets (done once per run).
    bool IntervalsAdjusted = false;
};

// The rules of the running game.
CharacterRules& CharacterRulesOfGame();

// Derives the rules from numbered settings slots (a missing slot reads 0). Speed entries of 0
// or less keep the default power of two, so no table entry stops a character for good.
void SetCharacterRulesFromSlots(CharacterRules& rules, const std::function<int(size_t)>& byte_slot,
                                const std::function<int(size_t)>& short_slot);

// Shortens the animation intervals for five-pattern games, once.
void AdjustIntervalsForFivePatterns(CharacterRules& rules);
