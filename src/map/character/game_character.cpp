/*
 * Runs a character frame by frame. UpdateCharacter moves the real position (quarter pixels) toward
 * the target given by the half-tile position and pixel offset, either along a jump or at a speed
 * per tick, and otherwise runs the standing animation. It then advances the flash, loop, shake and
 * fade counters, picks the animation pattern, and counts down the wait or runs the forced route.
 * The moving flags of the last two frames are shifted at the very end, and IsCharacterMoving reads
 * them. Speeds, pattern counts and animation intervals come from the game's character rules.
 */
#include "map/character/game_character.h"

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "map/character/character_context.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/route/route_runner.h"

using character_context::TicksPerFrame;

Game_Character::Game_Character() {
    const CharacterRules& rules = CharacterRulesOfGame();
    // Five-pattern sheets start on pattern 2 and others on 1, which matches the base pattern
    // SyncCharacterSettings sets for three and five patterns.
    EightDirectionSheet = rules.SheetDirections == 8 ? 1 : 0;
    Pattern = rules.PatternCount == 5 ? 2 : 1;
    SyncCharacterSettings();
    SetCharacterGraphic("");
}

void Game_Character::RefreshEventPage(bool) {}

void Game_Character::SyncCharacterSettings() {
    const CharacterRules& rules = CharacterRulesOfGame();
    TallFootprint = rules.TallFootprint == 1 ? 1 : 0;
    Step = rules.WholeTileStep == 1 ? 2 : 1;
    // Other pattern counts keep the current base values.
    if (rules.PatternCount == 3) {
        AnimationBase = BasePattern = 1;
    } else if (rules.PatternCount == 5) {
        AnimationBase = BasePattern = 2;
    }
}

int32_t ClampedPosition(int64_t value) {
    // E.g. 3,000,000 becomes 1,000,000 and -3,000,000 becomes -1,000,000.
    return static_cast<int32_t>(std::clamp<int64_t>(value, -kPositionLimit, kPositionLimit));
}

int32_t Game_Character::TargetRealX() const {
    // A half tile is MapChipSize / 2 pixels, that is MapChipSize * 2 quarter pixels; with 16-pixel
    // chips X = 3 gives 96 (24 pixels), and each offset pixel adds 4.
    return X * MapChipSize() * 2 + PixelOffsetX * 4;
}

int32_t Game_Character::TargetRealY() const {
    return Y * MapChipSize() * 2 + PixelOffsetY * 4;
}

bool Game_Character::UpdateMovingFlag() {
    Moving = (RealX != TargetRealX() || RealY != TargetRealY()) ? 1 : 0;
    return Moving != 0;
}

bool Game_Character::IsCharacterMoving() const {
    // Stays true for two frames after arrival, because UpdateCharacter shifts Moving into the two
    // history flags.
    return Moving || MovingLastFrame || MovingTwoFramesAgo;
}

void Game_Character::ResetWalkPattern() {
    if (WalkingAnimation || SteppingAnimation) Pattern = BasePattern;
    RememberedDirection = 0;
    AnimationTimer = 0.0;
}

int32_t Game_Character::CharacterTileTag() const {
    return CurrentMap().TileTagAt(X, Y);
}

int32_t Game_Character::SpeedPerTick() const {
    const CharacterRules& rules = CharacterRulesOfGame();
    const int32_t s = std::clamp<int32_t>(Speed, 0, 6);
    // Speed is clamped to 0..6 to index the seven-entry tables; the player, followers and Id -2
    // use the player table.
    return (IsPlayer || IsFollower || Id == -2) ? rules.PlayerSpeeds[s] : rules.EventSpeeds[s];
}

void Game_Character::UpdateCharacter() {
    CharacterRules& rules = CharacterRulesOfGame();
    AdjustIntervalsForFivePatterns(rules);

    // A jump takes precedence, and UpdateMovingFlag is not evaluated during it, so Moving keeps
    // its previous value.
    if (IsJumping()) {
        UpdateJump();
    } else if (UpdateMovingFlag() || PixelMoving) {
        UpdateMovement();
    } else {
        UpdateStandingAnimation();
    }

    if (FlashRemaining > 0) --FlashRemaining;

    // Kind 0 counts the phase over twice the period and kind 1 over one period; other kinds hold
    // it.
    if (LoopPeriod > 0) {
        if (LoopKind == 0) {
            LoopPhase = static_cast<int32_t>((int64_t(LoopPhase) + 1) % (2 * int64_t(LoopPeriod)));
        } else if (LoopKind == 1) {
            LoopPhase = static_cast<int32_t>((int64_t(LoopPhase) + 1) % LoopPeriod);
        }
    }

    UpdateShake();

    if (FadeRemaining > 0) --FadeRemaining;

    UpdatePattern();

    // The forced route runs only once the wait is over, and never for the player.
    if (WaitTicks > 0) {
        WaitTicks -= TicksPerFrame();
    } else if (!IsPlayer && ForcedRoute) {
        RunForcedRoute(*this);
    }

    // This must come last so that this frame's flags become the history seen next frame.
    MovingTwoFramesAgo = MovingLastFrame;
    MovingLastFrame = Moving;
    PixelMovedX2 = PixelMovedX1;
    PixelMovedY2 = PixelMovedY1;
    PixelMovedX1 = PixelMovedX;
    PixelMovedY1 = PixelMovedY;
}

void Game_Character::UpdateJump() {
    // r is the ticks left after this frame, and each frame covers 1/(r + 1) of the remaining
    // distance, so the landing is exact at r = 0: 0 toward 64 over 4 ticks at one tick per frame
    // goes 16, 32, 48, 64.
    const int64_t r = std::max<int64_t>(0, int64_t(JumpTicks) - TicksPerFrame());
    JumpTicks = static_cast<int32_t>(r);
    RealX = static_cast<int32_t>((int64_t(RealX) * r + TargetRealX()) / (r + 1));
    RealY = static_cast<int32_t>((int64_t(RealY) * r + TargetRealY()) / (r + 1));
}

namespace {

// One axis' advance toward its target: the full amount when the other axis is already there,
// else the diagonal share (at least one quarter pixel).
int32_t AxisAdvance(int64_t e, bool other_at_target, int32_t percent) {
    if (other_at_target) return static_cast<int32_t>(std::min<int64_t>(e, INT32_MAX));
    // E.g. e = 8 at 71 percent gives 5; the floor of 1 keeps slow diagonal moves from stalling.
    const int64_t share = e * percent / 100;
    return static_cast<int32_t>(std::clamp<int64_t>(share, 1, INT32_MAX));
}

}  // namespace

void Game_Character::UpdateMovement() {
    const int32_t tpf = TicksPerFrame();
    const int64_t e = int64_t(SpeedPerTick()) * tpf;
    const auto& percent = Game().state.DiagonalSpeedPercentages;
    const int32_t tx = TargetRealX();
    const int32_t ty = TargetRealY();
    // Y moving down is updated before X, so when Y arrives in this frame X already gets the full
    // amount.
    if (RealY < ty) {
        RealY = static_cast<int32_t>(
            std::min<int64_t>(int64_t(RealY) + AxisAdvance(e, RealX == tx, percent[1]), ty));
    }
    if (RealX > tx) {
        RealX = static_cast<int32_t>(
            std::max<int64_t>(int64_t(RealX) - AxisAdvance(e, RealY == ty, percent[0]), tx));
    }
    if (RealX < tx) {
        RealX = static_cast<int32_t>(
            std::min<int64_t>(int64_t(RealX) + AxisAdvance(e, RealY == ty, percent[0]), tx));
    }
    if (RealY > ty) {
        RealY = static_cast<int32_t>(
            std::max<int64_t>(int64_t(RealY) - AxisAdvance(e, RealX == tx, percent[1]), ty));
    }
    if (int64_t(RealX) - int64_t(PixelOffsetX) > int64_t(X) * MapChipSize() * 2 && RealY == ty) {
        SlideOnce = 0;
    }
    // StopTicks counts only from the frame in which the target is reached.
    if (RealX == tx && RealY == ty) StopTicks += tpf;
    if (WalkingAnimation) {
        AnimationTimer += tpf;
    } else if (SteppingAnimation) {
        // Stepping animation runs at three quarters of the walking rate.
        AnimationTimer += 0.75 * tpf;
    }
}

void Game_Character::UpdateStandingAnimation() {
    const int32_t tpf = TicksPerFrame();
    if (WalkInPlace == 1 && WalkingAnimation) {
        AnimationTimer += tpf;
    } else if (SteppingAnimation) {
        AnimationTimer += 0.75 * tpf;
    } else if (Pattern != BasePattern) {
        AnimationTimer += tpf;
    }
    StopTicks += tpf;
}

void Game_Character::UpdatePattern() {
    const CharacterRules& rules = CharacterRulesOfGame();
    const int32_t speed = std::clamp<int32_t>(AnimationSpeed, 0, 6);
    // Nothing changes until the timer exceeds the interval for the clamped animation speed.
    if (!(AnimationTimer > rules.AnimationIntervals[speed])) return;
    // Standing longer than one frame, neither stepping nor walking in place, snaps back to the
    // base pattern.
    if (!SteppingAnimation && StopTicks > TicksPerFrame() && WalkInPlace == 0) {
        Pattern = BasePattern;
        AnimationStep = 0;
    } else {
        const int32_t n = rules.PatternCount;
        if (rules.PlainPatternCycle != 0) {
            if (n > 0) {
                AnimationStep = static_cast<int16_t>((AnimationStep + 1) % n);
                Pattern = static_cast<int16_t>(
                    character_context::PositiveMod(int64_t(AnimationBase) + AnimationStep, n));
            }
        } else if (n == 3) {
            // Three patterns swing around the base: steps 0..3 give base, base + 1, base, base -
            // 1.
            AnimationStep = static_cast<int16_t>((AnimationStep + 1) % 4);
            const int32_t s = AnimationStep;
            Pattern = static_cast<int16_t>(s < 2 ? AnimationBase + s : AnimationBase - s + 2);
        } else if (n == 5) {
            AnimationStep = static_cast<int16_t>((AnimationStep + 1) % 8);
            const int32_t s = AnimationStep;
            // Five patterns swing over 8 steps: with base 2 the patterns run 2, 3, 4, 3, 2, 1, 0,
            // 1.
            Pattern = static_cast<int16_t>(s < 5 ? AnimationBase - std::abs(2 - s) + 2
                                                 : AnimationBase + std::abs(6 - s) - 2);
        }
    }
    // The timer is reset even when no branch changed the pattern.
    AnimationTimer = 0.0;
}

void Game_Character::UpdateShake() {
    if (ShakeCount < 1) {
        ShakeOffsetX = ShakeOffsetY = 0;
        return;
    }
    const int64_t p = std::max(1, ShakePeriod);
    const int64_t g = ShakePhase;
    // Gives a triangle over one phase run from 2p down to 0: the offset rises from 0 to the
    // amplitude at g = p and falls back to 0; p = 2, a = 8 gives 0, 4, 8, 4 for g = 4, 3, 2, 1.
    auto offset = [&](int64_t a) { return g < p ? a * g / p : a - a * (g - p) / p; };
    // The sign follows the parity of the count, so successive swings go to opposite sides.
    const int64_t sign = (ShakeCount % 2 != 0) ? 1 : -1;
    ShakeOffsetX = static_cast<int32_t>(sign * offset(ShakeAmplitudeX));
    ShakeOffsetY = static_cast<int32_t>(sign * offset(ShakeAmplitudeY));
    ShakePhase -= 1;
    if (ShakePhase <= 0) {
        // A count of 100000 or more never runs out: an even count goes up by one and the following
        // odd one comes back down, so 100000 and 100001 alternate.
        if (ShakeCount >= 100000 && ShakeCount % 2 == 0) ShakeCount += 2;
        ShakeCount -= 1;
        ShakePhase = static_cast<int32_t>(2 * p);
    }
}
