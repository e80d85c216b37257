#pragma once

// A character on the map: the player, a follower or a map event. Positions count half tiles
// (tile coordinates doubled); the real position counts quarter pixels and follows the position
// smoothly, frame by frame. A character occupies two half-tile columns (x and x + 1) and, for
// collisions, its row y, or rows y - 1 and y with a tall footprint.
//
// Directions are numpad codes: 2 down, 4 left, 6 right, 8 up, 1/3/7/9 the diagonals.
// Times count ticks of 1/60 s: per-frame counters advance by TicksPerFrame unless said so.

#include <cstdint>
#include <string>
#include <vector>

#include "data/events/move_route.h"

// Positions that come from outside the character's own steps (a stored attribute, a save, a
// map file) are kept within this many half tiles of the map's corner, and pixel offsets within
// this many pixels: far beyond any map, and near enough that real positions (quarter pixels)
// and their sums stay inside 32 bits.
inline constexpr int32_t kPositionLimit = 1'000'000;
int32_t ClampedPosition(int64_t value);

class Game_Character {
  public:
    // Builds a character with the first values and the game's character settings applied.
    Game_Character();
    virtual ~Game_Character() = default;
    Game_Character(const Game_Character&) = default;
    Game_Character& operator=(const Game_Character&) = default;

    // Re-applies the event page; only map events have pages, so the base does nothing.
    virtual void RefreshEventPage(bool appearance_only);

    // ---- set-up and queries
    void SyncCharacterSettings();
    bool UpdateMovingFlag();
    bool IsCharacterMoving() const;
    bool IsJumping() const { return JumpTicks > 0; }
    void ResetWalkPattern();
    int32_t CharacterTileTag() const;
    bool HasGraphic() const { return !GraphicFile.empty() || TileGraphic != -1; }
    // Real position that belongs to the position and pixel offset (quarter pixels).
    int32_t TargetRealX() const;
    int32_t TargetRealY() const;

    // Whether this character may step from (x, y) in direction d (0: stay, as for a jump).
    bool IsPassable(int32_t x, int32_t y, int32_t d) const;
    // Whether no map event with a graphic (and not pass-through) stands on half-tile (x, y).
    static bool IsCellFreeOfEvents(int32_t x, int32_t y);

    // ---- steps (each returns whether a step was made)
    // A straight step in direction d (2, 4, 6, 8); false for other directions.
    bool MoveStraight(int32_t d, bool turn_first);
    // A diagonal step in direction d (1, 3, 7, 9); false for other directions.
    bool MoveDiagonal(int32_t d);
    // Jump by (dx, dy) steps; the jump length in ticks, 0 when refused.
    int32_t Jump(int32_t dx, int32_t dy);
    // Places the character; unit 0 counts tiles, 1 half tiles.
    void MoveTo(int32_t x, int32_t y, int32_t unit);

    // ---- moves relative to others, random moves, pixel moves
    bool MoveRandom();
    bool MoveTowardPlayer();
    bool MoveAwayFromPlayer();
    bool MoveForward();
    bool MoveBackward();
    // by_character: a = character reference (map event id, -2 the player, -3..-7 a follower);
    // otherwise (a, b) are tile coordinates.
    bool StepToward(bool by_character, int32_t a, int32_t b);
    void PixelMove(int32_t dx, int32_t dy);

    // ---- turns
    // Turns toward direction d (any of the eight), with the sheet's fall-backs.
    void TurnTo(int32_t d);
    void RotateClockwise();
    void RotateCounterClockwise();
    void RotateRandomly();
    void TurnRandom();
    void TurnTowardPlayer();
    void TurnAwayFromPlayer();
    void FaceAngle(int32_t dx, int32_t dy);
    void TurnToPlayerForEvent();
    void RestoreEventDirection();

    // ---- appearance and effects
    void SetCharacterGraphic(const std::string& name);
    void SetExtraGraphic(const std::string& name, int32_t slot);
    void SetCharacterFlash(int32_t colour, int32_t frames);
    void SetCharacterShake(int32_t amplitude_x, int32_t amplitude_y, int32_t count, int32_t period);
    void SetCharacterLoopAnimation(int32_t colour, int32_t kind, int32_t period);
    void SetCharacterFade(int32_t target, int32_t frames);
    // Opacity with the fade offset applied (what the sprite draws).
    int32_t DrawnOpacity() const;

    // ---- per frame
    void UpdateCharacter();

    // ---- screen position (pixels of the view)
    int32_t CharacterScreenX(bool wrap) const;
    int32_t CharacterScreenY(bool wrap) const;
    int32_t CharacterBaseScreenY() const;

    // ---- fields
    std::string GraphicFile;
    int32_t Id = -2;  // -2 player, -3..-7 followers 1..5, 0 and up the map event id
    int32_t X = 0;
    int32_t Y = 0;
    int32_t RealX = 0;
    int32_t RealY = 0;
    int32_t TileGraphic = -1;
    int16_t Opacity = 255;
    int16_t BlendMode = 0;
    int16_t Direction = 2;
    int16_t Pattern = 1;
    int16_t BasePattern = 1;
    int16_t PageDirection = 2;
    int16_t GraphicKind = 0;
    uint8_t ForcedRoute = 0;
    uint8_t PassThrough = 0;
    uint8_t IsPlayer = 0;
    uint8_t EightDirectionSheet = 0;
    int16_t MoveType = 0;
    int16_t Speed = 3;
    int16_t AnimationSpeed = 2;
    int16_t Frequency = 6;
    int16_t AnimationStep = 0;
    int16_t AnimationBase = 1;
    int32_t StopTicks = 0;
    int32_t JumpTicks = 0;
    int32_t JumpHalf = 0;
    int32_t WaitTicks = 0;
    int32_t RememberedDirection = 0;
    MoveRoute Route;
    MoveRoute SavedRoute;
    int16_t RouteIndex = 0;
    int16_t SavedRouteIndex = 0;
    uint8_t WalkingAnimation = 1;
    uint8_t SteppingAnimation = 0;
    uint8_t DirectionFix = 0;
    uint8_t AlwaysOnTop = 0;
    uint8_t TurnedToPlayer = 0;
    int32_t Step = 1;
    uint8_t TallFootprint = 0;
    uint8_t SlideAlways = 0;
    uint8_t SlideOnce = 0;
    int16_t LoadedShadow = -1;
    uint8_t Erased = 0;
    uint8_t IsFollower = 0;
    uint8_t StepRecorded = 0;
    uint8_t Moving = 0;
    uint8_t MovingLastFrame = 0;
    int32_t Height = 0;
    std::vector<int32_t> KeptInts;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    int32_t FlashColour = 0;
    int32_t FlashTotal = 1;
    int32_t FlashRemaining = 0;
    int32_t ShakeAmplitudeX = 0;
    int32_t ShakeAmplitudeY = 0;
    int32_t ShakeCount = 0;
    int32_t ShakePeriod = 1;
    int32_t ShakePhase = 0;
    int32_t ShakeOffsetX = 0;
    int32_t ShakeOffsetY = 0;
    int32_t LoopColour = 0;
    int32_t LoopPeriod = 0;
    int32_t LoopPhase = 0;
    int32_t LoopKind = 0;
    int32_t LastStepDirection = 0;
    uint8_t MovingTwoFramesAgo = 0;
    // [0] shadow number (255 none), [1] extra horizontal and [2] extra vertical contact range.
    std::vector<uint8_t> AttributeBytes = std::vector<uint8_t>(1, 0);
    int32_t FadeTarget = 0;
    int32_t FadeOffset = 0;
    int32_t FadeRemaining = 0;
    int32_t FadeTotal = 0;
    std::vector<std::string> ExtraGraphics;
    int32_t ForcedCell = 0;
    int32_t WalkInPlace = 0;
    int32_t ExtraGraphicsChanged = 0;
    uint8_t MaskEnabled = 0;
    int32_t PixelOffsetX = 0;
    int32_t PixelOffsetY = 0;
    int32_t PixelMoving = 0;
    int32_t PixelCellChanged = 0;
    int32_t PixelRequestX = 0;
    int32_t PixelRequestY = 0;
    int32_t PixelMovedX = 0;
    int32_t PixelMovedY = 0;
    int32_t PixelMovedX1 = 0;
    int32_t PixelMovedX2 = 0;
    int32_t PixelMovedY1 = 0;
    int32_t PixelMovedY2 = 0;
    uint8_t PixelMovedThisFrame = 0;
    double AnimationTimer = 0.0;

  protected:
    // What the player adds to the moves of a character: each finished step is recorded for the
    // followers to repeat, and the view follows a pixel move. Other characters add nothing.
    virtual void RecordStepForFollowers(int32_t /*d*/) {}
    virtual void FollowViewAfterPixelMove() {}

  private:
    bool IsPassableOnce(int32_t x, int32_t y, int32_t d) const;
    void FinishStep(int32_t d);
    void ClearBlockedOffsets(int32_t d);
    bool StepTowardDifference(int32_t dx, int32_t dy, bool away);
    int32_t SpeedPerTick() const;
    void UpdateJump();
    void UpdateMovement();
    void UpdateStandingAnimation();
    void UpdatePattern();
    void UpdateShake();
    void PixelMoveAxis(bool horizontal, int32_t amount);
};
