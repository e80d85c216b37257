// Moves relative to the player or another character, random moves, forward and backward moves
// and pixel moves.

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "map/character/character_relative.h"
#include "map/character/character_rules.h"
#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"

namespace {

bool EightPlayerDirections() {
    return CharacterRulesOfGame().InputDirections == 8;
}

}  // namespace

// Steps toward (or away from) whatever lies at difference (dx, dy) = own - other.
bool Game_Character::StepTowardDifference(int32_t dx, int32_t dy, bool away) {
    // At the same position no step is tried, and false is returned.
    if (dx == 0 && dy == 0) return false;
    const int32_t sx = away ? -dx : dx;
    const int32_t sy = away ? -dy : dy;
    // Directions toward the other: down when it is below or level, right when right or level.
    const int32_t v = sy <= 0 ? 2 : 8;
    const int32_t h = sx <= 0 ? 6 : 4;
    int64_t ax = std::llabs(int64_t(dx));
    int64_t ay = std::llabs(int64_t(dy));
    // When moving toward in eight-direction games, any difference on both axes gives a diagonal
    // whatever the ratio. SlideOnce is set before the move.
    if (!away && EightPlayerDirections()) {
        SlideOnce = 1;
        if (dx != 0 && dy != 0) return MoveDiagonal(v == 2 ? (h == 4 ? 1 : 3) : (h == 4 ? 7 : 9));
        return MoveStraight(dx != 0 ? h : v, false);
    }
    if (away) {
        // Moving away uses a diagonal only with eight directions, a data version of 220 or more,
        // and a ratio within 3:1. dx 2 and dy 5 pass this test.
        const bool diagonal_allowed = EightPlayerDirections() && Game().globals.DataVersion >= 220;
        if (diagonal_allowed && dx != 0 && dy != 0 && ax <= 3 * ay && ay <= 3 * ax) {
            return MoveDiagonal(v == 2 ? (h == 4 ? 1 : 3) : (h == 4 ? 7 : 9));
        }
        // Larger axis first, vertical on a tie.
        if (ax == ay) ++ay;
    } else if (ax == ay) {
        // A tie is broken by one random bit, picking the vertical or horizontal axis first.
        if (GameRandom(kGameRandomNext) & 1) {
            ++ay;
        } else {
            ++ax;
        }
    }
    // The larger axis is tried first. The other axis is tried only if the first is blocked and the
    // other's difference is non-zero. With dx 3 and dy 1, horizontal comes first, then vertical.
    const bool vertical_first = ay > ax;
    const int32_t first = vertical_first ? v : h;
    const int32_t second = vertical_first ? h : v;
    const int32_t other_difference = vertical_first ? dx : dy;
    if (MoveStraight(first, false)) return true;
    if (other_difference != 0) return MoveStraight(second, false);
    return false;
}

bool Game_Character::MoveTowardPlayer() {
    const RelativePosition rel = RelativeToPlayer(*this, false);
    return StepTowardDifference(rel.dx, rel.dy, false);
}

bool Game_Character::MoveAwayFromPlayer() {
    const RelativePosition rel = RelativeToPlayer(*this, false);
    return StepTowardDifference(rel.dx, rel.dy, true);
}

bool Game_Character::MoveRandom() {
    static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    const int32_t r = GameRandom(kGameRandomNext);
    // With four directions, only the first four, straight entries can be drawn.
    const int32_t d = kDirections[EightPlayerDirections() ? r % 8 : r % 4];
    return d == 2 || d == 4 || d == 6 || d == 8 ? MoveStraight(d, false) : MoveDiagonal(d);
}

bool Game_Character::MoveForward() {
    const int32_t d = Direction;
    if (d == 2 || d == 4 || d == 6 || d == 8) return MoveStraight(d, false);
    return MoveDiagonal(d);
}

bool Game_Character::MoveBackward() {
    // 10 minus a direction swaps 2 with 8, 4 with 6, 1 with 9 and 3 with 7. DirectionFix is forced
    // on for the move and restored afterwards.
    const int32_t d = 10 - Direction;
    const uint8_t kept = DirectionFix;
    DirectionFix = 1;
    const bool moved =
        (d == 2 || d == 4 || d == 6 || d == 8) ? MoveStraight(d, false) : MoveDiagonal(d);
    DirectionFix = kept;
    return moved;
}

bool Game_Character::StepToward(bool by_character, int32_t a, int32_t b) {
    RelativePosition rel;
    if (by_character) {
        const Game_CurrentMap& map = CurrentMap();
        if (map.MapEvents.empty()) return false;
        const Game_Character* other = nullptr;
        // a of 0 or more names an event id, -2 the player, and -3 to -7 followers 0 to 4. Any
        // other value finds nothing.
        if (a >= 0) {
            for (const Game_Event& e : map.MapEvents) {
                if (e.Id == a) {
                    other = &e;
                    break;
                }
            }
        } else if (a == -2) {
            other = &Player();
        } else if (a <= -3 && a >= -7) {
            const size_t follower = static_cast<size_t>(-a - 3);
            if (follower < Player().Followers.size()) other = &Player().Followers[follower];
        }
        if (other == nullptr) return false;
        rel = RelativeToCharacter(*this, *other, true);
    } else {
        // Cell coordinates are doubled into the half tiles that RelativeTo compares.
        rel = RelativeTo(*this, static_cast<int32_t>(int64_t(a) * 2),
                         static_cast<int32_t>(int64_t(b) * 2));
    }
    if (rel.dx == 0 && rel.dy == 0) return false;
    StepTowardDifference(rel.dx, rel.dy, false);
    // True whenever there was a difference, whether or not the step was taken.
    return true;
}

void Game_Character::PixelMoveAxis(bool horizontal, int32_t amount) {
    if (amount == 0) return;
    // half is at least 1, so each pass consumes something even for a tiny chip size.
    const int32_t half = std::max(1, MapChipSize() / 2);
    int32_t& cell = horizontal ? X : Y;
    int32_t& offset = horizontal ? PixelOffsetX : PixelOffsetY;
    int32_t& real = horizontal ? RealX : RealY;
    const int32_t other_offset = horizontal ? PixelOffsetY : PixelOffsetX;
    const int32_t forward = horizontal ? 6 : 2;
    const int32_t backward = horizontal ? 4 : 8;
    const int32_t cross = horizontal ? 2 : 6;  // the other axis' forward direction
    auto neighbour_blocked = [&](int32_t delta) {
        // The cell beside the footprint on the other axis, when an offset reaches into it.
        if (other_offset <= 0) return false;
        return horizontal ? !IsPassable(X + delta, Y, cross) : !IsPassable(X, Y + delta, cross);
    };
    if (amount > 0) {
        int64_t remaining = amount;
        while (remaining > 0) {
            if (!IsPassable(X, Y, forward) || neighbour_blocked(1)) {
                // When the way forward is blocked, the offset is dropped and its quarter pixels
                // are taken back from the real position.
                real -= offset * 4;
                offset = 0;
                break;
            }
            // With half 16, offset 0 and amount 20, the cell advances and real gains 64 with 4
            // left over. Then the offset becomes 4 and real gains 16.
            if (remaining + offset < half) {
                offset += static_cast<int32_t>(remaining);
                real += static_cast<int32_t>(remaining) * 4;
                remaining = 0;
            } else {
                cell += 1;
                PixelCellChanged = 1;
                real += half * 4;
                remaining -= half;
            }
        }
    } else {
        int64_t remaining = -int64_t(amount);
        while (remaining > 0) {
            if (!IsPassable(X, Y, backward) || neighbour_blocked(-1)) {
                // When blocked backward, only the existing offset can be given back, and at most
                // the remaining amount.
                const int32_t back = static_cast<int32_t>(std::min<int64_t>(remaining, offset));
                if (back > 0) {
                    offset -= back;
                    real -= back * 4;
                }
                break;
            }
            // With half 16, offset 0 and amount -4, the cell drops by one and the offset becomes
            // 16. Next the offset falls to 12 and real falls by 16.
            if (offset - remaining >= 0) {
                offset -= static_cast<int32_t>(remaining);
                real -= static_cast<int32_t>(remaining) * 4;
                remaining = 0;
            } else {
                // Into the next half tile: the position moves and the offset is gained back.
                cell -= 1;
                PixelCellChanged = 1;
                offset += half;
            }
        }
    }
}

void Game_Character::PixelMove(int32_t dx, int32_t dy) {
    PixelRequestX += dx;
    PixelRequestY += dy;
    PixelMoving = 1;
    const int32_t kept_step = Step;
    // Step is held at 1 for both axis moves. X moves first, so the vertical checks use the new
    // cell.
    Step = 1;
    const int32_t rx0 = RealX;
    const int32_t ry0 = RealY;
    PixelMoveAxis(true, dx);
    PixelMoveAxis(false, dy);
    Step = kept_step;
    // The real position is in quarter pixels, so dividing by 4 records the pixels actually moved.
    PixelMovedX += (RealX - rx0) / 4;
    PixelMovedY += (RealY - ry0) / 4;
    // The view follows only the player, and only while it is not locked.
    if (IsPlayer && Game().state.ViewLocked == 0) FollowViewAfterPixelMove();
}
