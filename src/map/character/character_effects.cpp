// The graphic and overlay setters and the starters of the character effects (flash, shake,
// colour loop, fade); their per-frame counting is in UpdateCharacter.

#include <algorithm>

#include "core/game_state.h"
#include "map/character/game_character.h"

// The checks run in order and the last one that matches wins, so a "$" name gets -1 even if
// another pattern also matched. "heroT.png" gives 1.
void Game_Character::SetCharacterGraphic(const std::string& name) {
    if (Id >= 0 && Erased) return;  // an erased map event keeps what it had
    GraphicFile = name;
    GraphicKind = 0;
    if (name.find("T.png") != std::string::npos || name.find("T.PNG") != std::string::npos) {
        GraphicKind = 1;
    }
    if (name.find("TX.png") != std::string::npos || name.find("TX.PNG") != std::string::npos) {
        GraphicKind = 2;
    }
    if (name.find("$.png") != std::string::npos || name.find("$.PNG") != std::string::npos) {
        GraphicKind = -1;
    }
    Game().control.GraphicsChanged = 1;
}

void Game_Character::SetExtraGraphic(const std::string& name, int32_t slot) {
    if (Id >= 0 && Erased) return;
    slot = std::clamp(slot, 1, 5);
    // The list grows to reach the slot. Trailing empty names are then trimmed, so clearing the
    // last slot shortens the list.
    if (ExtraGraphics.size() < static_cast<size_t>(slot)) ExtraGraphics.resize(slot);
    ExtraGraphics[slot - 1] = name;
    ExtraGraphicsChanged = 1;
    while (!ExtraGraphics.empty() && ExtraGraphics.back().empty()) ExtraGraphics.pop_back();
}

void Game_Character::SetCharacterFlash(int32_t colour, int32_t frames) {
    FlashColour = colour;
    // Remaining and total both start at the frame count, so the countdown can be measured against
    // its length.
    FlashRemaining = FlashTotal = frames;
}

void Game_Character::SetCharacterShake(int32_t amplitude_x, int32_t amplitude_y, int32_t count,
                                       int32_t period) {
    ShakeAmplitudeX = amplitude_x;
    ShakeAmplitudeY = amplitude_y;
    ShakeCount = count;
    ShakePeriod = std::max(1, period);
    // The phase starts at twice the period and saturates at INT32_MAX instead of overflowing.
    ShakePhase = ShakePeriod > INT32_MAX / 2 ? INT32_MAX : 2 * ShakePeriod;
}

void Game_Character::SetCharacterLoopAnimation(int32_t colour, int32_t kind, int32_t period) {
    LoopColour = colour;
    LoopKind = kind;
    LoopPeriod = period;
    LoopPhase = 0;
}

namespace {

// The fade offset reached after `remaining` of `total` frames from `start` toward `target`.
int32_t FadeValue(int32_t target, int32_t start, int32_t remaining, int32_t total) {
    const int64_t t = std::max(1, total);
    // Linear interpolation, with remaining/total of the distance still to go. With target 100,
    // start 0 and 5 of 10 frames left, it gives 50. A total of 0 or less counts as 1.
    return static_cast<int32_t>(int64_t(target) - (int64_t(target) - start) * remaining / t);
}

}  // namespace

void Game_Character::SetCharacterFade(int32_t target, int32_t frames) {
    // The value reached so far becomes the new start, so a new fade continues from where the old
    // one stood. With 0 frames, the target applies at once.
    FadeOffset = FadeValue(FadeTarget, FadeOffset, FadeRemaining, FadeTotal);
    FadeTarget = target;
    FadeRemaining = FadeTotal = frames;
}

int32_t Game_Character::DrawnOpacity() const {
    // The fade value is added to Opacity with no clamping here.
    return Opacity + FadeValue(FadeTarget, FadeOffset, FadeRemaining, FadeTotal);
}
