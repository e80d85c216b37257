// Single steps, jumps, placing and the collision test of a character.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "map/character/character_context.h"
#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"
#include "messages/message_dictionary.h"

using character_context::PositiveMod;

namespace {

// Half-tile offsets of a direction.
int32_t DirectionDx(int32_t d) {
    // Numpad columns: 1, 4 and 7 step left, 3, 6 and 9 step right; every other code, 0 included,
    // gives 0, which is how d = 0 makes IsPassable test the cell itself.
    return (d == 1 || d == 4 || d == 7) ? -1 : (d == 3 || d == 6 || d == 9) ? 1 : 0;
}
// Rows likewise: 7, 8 and 9 step up (negative y), 1, 2 and 3 step down.
int32_t DirectionDy(int32_t d) {
    return (d == 7 || d == 8 || d == 9) ? -1 : (d == 1 || d == 2 || d == 3) ? 1 : 0;
}

}  // namespace

bool Game_Character::IsPassable(int32_t x, int32_t y, int32_t d) const {
    if (!IsPassableOnce(x, y, d)) return false;
    // A tall character stepping by half tiles also needs its head row free.
    if (Step == 1 && TallFootprint && !PassThrough) return IsPassableOnce(x, y - 1, d);
    return true;
}

// Computes the target cell as (x, y) plus Step half tiles in direction d, rejects it outside the
// map, wraps it on looping maps, then checks the tiles and every other character that could
// overlap it.
bool Game_Character::IsPassableOnce(int32_t x, int32_t y, int32_t d) const {
    const Game_CurrentMap& map = CurrentMap();
    const int64_t w2 = int64_t(map.MapWidth()) * 2;
    const int64_t h2 = int64_t(map.MapHeight()) * 2;
    int32_t tx = static_cast<int32_t>(int64_t(x) + int64_t(DirectionDx(d)) * Step);
    int32_t ty = static_cast<int32_t>(int64_t(y) + int64_t(DirectionDy(d)) * Step);
    if (!map.IsInsideMap(tx, ty, TallFootprint != 0)) return false;
    if (map.LoopHorizontal) tx = PositiveMod(tx, w2);
    if (map.LoopVertical) ty = PositiveMod(ty, h2);
    if (PassThrough) return true;

    // The tile test runs twice: once leaving (x, y) toward d, and once entering the target from 10
    // - d, the opposite numpad code (6 gives 4, 3 gives 7), so a one-sided wall blocks from either
    // cell.
    if (!map.IsTilePassable(x, y, d, Step, TallFootprint != 0)) return false;
    if (!map.IsTilePassable(tx, ty, 10 - d, Step, TallFootprint != 0)) return false;

    const bool party = IsPlayer || IsFollower;
    for (const Game_Event& q : map.MapEvents) {
        if (static_cast<const Game_Character*>(&q) == this || q.PassThrough) continue;
        const int32_t qx = PositiveMod(q.X, w2);
        // Characters span two half-tile columns, so two overlap when their x differ by at most
        // one; e.g. an event at tx + 1 covers tx + 1 and tx + 2.
        if (qx < tx - 1 || qx > tx + 1) continue;
        // Rows overlap on the same row, for a tall event whose head row y - 1 is the target row,
        // or, on whole-tile steps between two tall characters, when the event's foot row lies on
        // the mover's head row.
        const bool overlaps = q.Y == ty || (q.TallFootprint && q.Y == ty + 1) ||
                              (Step == 2 && q.TallFootprint && TallFootprint && q.Y == ty - 1);
        if (!overlaps) continue;
        // The player and followers walk through events without a graphic; other characters are
        // blocked by them.
        if (party && !q.HasGraphic()) continue;
        return false;
    }

    // The player is tested separately, only when it has a graphic, with the same column and row
    // rules minus the whole-tile tall case.
    const Game_Player& player = Player();
    if (static_cast<const Game_Character*>(&player) != this && !player.PassThrough &&
        player.HasGraphic() && player.X >= tx - 1 && player.X <= tx + 1 &&
        (player.Y == ty || (player.TallFootprint && player.Y == ty + 1))) {
        return false;
    }
    return true;
}

// Returns true without looking when the map has no width or height, which also keeps the modulus
// below from a zero divisor.
bool Game_Character::IsCellFreeOfEvents(int32_t x, int32_t y) {
    const Game_CurrentMap& map = CurrentMap();
    const int64_t w2 = int64_t(map.MapWidth()) * 2;
    const int64_t h2 = int64_t(map.MapHeight()) * 2;
    if (w2 <= 0 || h2 <= 0) return true;
    for (const Game_Event& q : map.MapEvents) {
        if (q.PassThrough || !q.HasGraphic()) continue;
        const int32_t ex = PositiveMod(int64_t(q.X) + w2, w2);
        const int32_t ey = PositiveMod(int64_t(q.Y) + h2, h2);
        // An event at ex covers columns ex and ex + 1, so it holds column x when ex is x or x - 1
        // (wrapped).
        const bool column = ex == PositiveMod(int64_t(x) - 1 + w2, w2) || ex == x;
        const bool row = ey == PositiveMod(y, h2) || (q.TallFootprint && ey == y - 1);
        if (column && row) return false;
    }
    return true;
}

// Order matters: X and Y move first, so the follower record and ClearBlockedOffsets see the new
// cell; LastStepDirection then steers the slide order of MoveDiagonal.
void Game_Character::FinishStep(int32_t d) {
    X = static_cast<int32_t>(int64_t(X) + int64_t(DirectionDx(d)) * Step);
    Y = static_cast<int32_t>(int64_t(Y) + int64_t(DirectionDy(d)) * Step);
    StopTicks = 0;
    if (IsPlayer) RecordStepForFollowers(d);
    LastStepDirection = d;
    ClearBlockedOffsets(d);
}

void Game_Character::ClearBlockedOffsets(int32_t d) {
    // A sub-tile offset that would poke into a blocked cell is given up.
    if (DirectionDy(d) > 0 && PixelOffsetY > 0 && !IsPassable(X, Y, 2)) PixelOffsetY = 0;
    if (DirectionDx(d) > 0 && PixelOffsetX > 0 && !IsPassable(X, Y, 6)) PixelOffsetX = 0;
}

bool Game_Character::MoveStraight(int32_t d, bool turn_first) {
    if (d != 2 && d != 4 && d != 6 && d != 8) return false;
    // With turn_first the character faces d even when the step is refused, so bumping into a wall
    // still turns it.
    if (turn_first) TurnTo(d);
    if (!IsPassable(X, Y, d)) {
        // A refused step left or up sets that axis' pixel offset back to zero.
        if (d == 4) PixelOffsetX = 0;
        if (d == 8) PixelOffsetY = 0;
        return false;
    }
    TurnTo(d);
    FinishStep(d);
    return true;
}

bool Game_Character::MoveDiagonal(int32_t d) {
    int32_t v = 0;
    int32_t h = 0;
    switch (d) {
        case 1:
            v = 2, h = 4;
            break;
        case 3:
            v = 2, h = 6;
            break;
        case 7:
            v = 8, h = 4;
            break;
        case 9:
            v = 8, h = 6;
            break;
        default:
            return false;
    }
    const int32_t s = Step;
    const int32_t hx = DirectionDx(h) * s;
    const int32_t vy = DirectionDy(v) * s;
    // Both L-shaped paths must be clear: down-right (3) with Step 1 tests down from (X, Y), right
    // from (X, Y + 1), right from (X, Y) and down from (X + 1, Y).
    if (IsPassable(X, Y, v) && IsPassable(X, Y + vy, h) && IsPassable(X, Y, h) &&
        IsPassable(X + hx, Y, v)) {
        TurnTo(d);
        FinishStep(d);
        return true;
    }
    if (!SlideAlways && !SlideOnce) return false;
    // Slide along one axis: the axis other than that of the last straight step first.
    const int32_t first = LastStepDirection == v ? h : v;
    // Example: after a straight step down, a blocked down-right move tries right first, then down;
    // any other last step, a diagonal included, tries the vertical axis first.
    const int32_t second = first == v ? h : v;
    for (int32_t axis : {first, second}) {
        if (!IsPassable(X, Y, axis)) continue;
        MoveStraight(axis, false);
        // The axis not slid along loses its pixel offset; MoveStraight's result is not needed
        // because the axis was just tested.
        if (axis == h) {
            PixelOffsetY = 0;
        } else {
            PixelOffsetX = 0;
        }
        return true;
    }
    return false;
}

int32_t Game_Character::Jump(int32_t dx, int32_t dy) {
    const int64_t a = int64_t(dx) * Step;
    const int64_t b = int64_t(dy) * Step;
    // A zero jump skips both the turn and the passability test and jumps in place.
    if (a != 0 || b != 0) {
        // The longer axis decides the facing; a tie such as (2, -2) faces vertically, here up (8).
        if (std::llabs(b) < std::llabs(a)) {
            TurnTo(a < 0 ? 4 : 6);
        } else {
            TurnTo(b < 0 ? 8 : 2);
        }
        // d = 0 tests only the landing cell; the cells jumped over are not checked.
        if (!IsPassable(static_cast<int32_t>(X + a), static_cast<int32_t>(Y + b), 0)) return 0;
    }
    ResetWalkPattern();
    X = static_cast<int32_t>(X + a);
    Y = static_cast<int32_t>(Y + b);
    StopTicks = 0;
    // Flight time grows with distance and shrinks with Speed: a = 4, b = 0 at Speed 3 gives length
    // 4 and half (4 - 3 + 15) / 2 = 8, so 16 ticks; a jump in place at Speed 3 gives 12.
    const int64_t length = static_cast<int64_t>(std::sqrt(double(a * a + b * b)));
    const int64_t half = (length - Speed + 15) / 2;
    JumpHalf = static_cast<int32_t>(std::clamp<int64_t>(half, 0, INT32_MAX / 2));
    JumpTicks = 2 * JumpHalf;
    return JumpTicks;
}

void Game_Character::MoveTo(int32_t x, int32_t y, int32_t unit) {
    const Game_CurrentMap& map = CurrentMap();
    const int32_t w = map.MapWidth();
    const int32_t h = map.MapHeight();
    // k is the number of given units per tile, 1 for tiles and 2 for half tiles, so x / k is the
    // tile column checked against the width.
    const int32_t k = unit + 1;
    // Only the upper edges are checked; the error screen shows the character id, the requested
    // position and the map id, then the largest position w - 1, h - 1, and play goes on with the
    // clamped value.
    if (k != 0 && (x / k >= w || y / k >= h)) {
        std::string line1 = FormatMessageText(
            LookupMessageText(
                "エラー：キャラクター%dをマップ外[X%d Y%d](Map%d)に場所移動させようとしました"),
            {Id, x, y, map.MapId});
        std::string line2 = FormatMessageText(
            LookupMessageText("強制的にマップ内におさめます、このマップ最大位置は[%d,%d]です"),
            {w - 1, h - 1});
        ShowErrorScreen(true, line1, line2, FormatProcessingLocation());
        x = std::min(x, w - 1);
        y = std::min(y, h - 1);
    }
    const int64_t w2 = int64_t(w) * 2;
    const int64_t h2 = int64_t(h) * 2;
    // The remainders truncate toward zero, so a negative position stays negative.
    const int64_t mx = w2 > 0 ? int64_t(x) % w2 : 0;
    const int64_t my = h2 > 0 ? int64_t(y) % h2 : 0;
    // Tiles are doubled and half tiles kept: unit 0 with x = 5 on a 20-tile map gives 5 % 40 = 5,
    // then X = 10.
    X = static_cast<int32_t>(mx * (2 - unit));
    Y = static_cast<int32_t>(my * (2 - unit));
    PixelOffsetX = 0;
    PixelOffsetY = 0;
    // Snapping the real position to the target places the character at once instead of walking it
    // there.
    RealX = TargetRealX();
    RealY = TargetRealY();
    RememberedDirection = 0;
}
