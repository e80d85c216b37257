// Turns of a character: straight and diagonal, rotations, random turns, turning by an angle and
// toward or away from the player.

#include <cmath>
#include <cstdlib>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "map/character/character_context.h"
#include "map/character/character_relative.h"
#include "map/character/character_rules.h"
#include "map/character/game_character.h"

namespace {

// Directions in clockwise order starting from down; one entry forward is a clockwise turn, e.g. 2
// to 1 to 4.
constexpr int32_t kClockwise8[8] = {2, 1, 4, 7, 8, 9, 6, 3};
constexpr int32_t kClockwise4[4] = {2, 4, 8, 6};

int32_t Rotate(const int32_t* ring, int n, int32_t direction, int by) {
    for (int i = 0; i < n; ++i) {
        // Adding n keeps the index non-negative for by = -1: 2 on the four-direction ring gives (0
        // - 1 + 4) % 4 = 3, which is 6.
        if (ring[i] == direction) return ring[(i + by + n) % n];
    }
    return direction;  // not on this ring: unchanged
}

}  // namespace

void Game_Character::TurnTo(int32_t d) {
    if (DirectionFix) return;
    // A four-direction sheet has no diagonal pictures: a character facing the opposite horizontal
    // side turns to the diagonal's horizontal side, any other takes its vertical side; e.g. 1
    // gives 4 when facing 6, else 2.
    if (!EightDirectionSheet) {
        switch (d) {
            case 1:
                d = Direction == 6 ? 4 : 2;
                break;
            case 7:
                d = Direction == 6 ? 4 : 8;
                break;
            case 9:
                d = Direction == 4 ? 6 : 8;
                break;
            case 3:
                d = Direction == 4 ? 6 : 2;
                break;
            default:
                break;
        }
    }
    Direction = static_cast<int16_t>(d);
    StopTicks = 0;
}

void Game_Character::RotateClockwise() {
    if (DirectionFix) return;
    Direction = static_cast<int16_t>(EightDirectionSheet ? Rotate(kClockwise8, 8, Direction, 1)
                                                         : Rotate(kClockwise4, 4, Direction, 1));
    StopTicks = 0;
}

void Game_Character::RotateCounterClockwise() {
    if (DirectionFix) return;
    Direction = static_cast<int16_t>(EightDirectionSheet ? Rotate(kClockwise8, 8, Direction, -1)
                                                         : Rotate(kClockwise4, 4, Direction, -1));
    StopTicks = 0;
}

void Game_Character::RotateRandomly() {
    if (GameRandom(kGameRandomNext) & 1) {
        RotateCounterClockwise();
    } else {
        RotateClockwise();
    }
}

void Game_Character::TurnRandom() {
    static constexpr int32_t kEight[8] = {8, 6, 4, 2, 1, 3, 7, 9};
    const int32_t directions = CharacterRulesOfGame().InputDirections;
    // With 4 only the first four entries, the straight directions, are drawn; any other setting
    // leaves the facing unchanged.
    if (directions != 8 && directions != 4) return;
    const int32_t r = GameRandom(kGameRandomNext);
    TurnTo(kEight[r % directions]);
}

void Game_Character::FaceAngle(int32_t dx, int32_t dy) {
    static constexpr int32_t kBySector[9] = {8, 9, 6, 3, 2, 1, 4, 7, 8};
    if (!EightDirectionSheet || DirectionFix) return;
    const double pi = std::acos(-1.0);
    // The angle is in tenths of a degree, clockwise from up because y grows downward: dx = 1, dy =
    // 0 gives 900.
    const int32_t a = static_cast<int32_t>(std::atan2(double(dx), -double(dy)) * 1800.0 / pi);
    // Adding 225 centres sectors 450 wide on each direction: 900 gives sector 2, right (6), and
    // 3500 gives sector 8, up again.
    const int32_t s = (((a + 3600) % 3600) + 225) / 450;
    TurnTo(kBySector[s < 0 ? 0 : s > 8 ? 8 : s]);
}

void Game_Character::TurnTowardPlayer() {
    const RelativePosition rel = RelativeToPlayer(*this, true);
    const int32_t direction = DirectionToward(rel.dx, rel.dy, true, false);
    if (direction != 0) TurnTo(direction);
}

void Game_Character::TurnAwayFromPlayer() {
    const RelativePosition rel = RelativeToPlayer(*this, true);
    const bool diagonal =
        CharacterRulesOfGame().InputDirections == 8 && Game().globals.DataVersion >= 220;
    const int32_t direction = DirectionToward(rel.dx, rel.dy, diagonal, true);
    if (direction != 0) TurnTo(direction);
}

void Game_Character::TurnToPlayerForEvent() {
    // The flag keeps a second call from overwriting the remembered facing with the player-facing
    // one.
    if (TurnedToPlayer) return;
    RememberedDirection = Direction;
    TurnTowardPlayer();
    TurnedToPlayer = 1;
}

void Game_Character::RestoreEventDirection() {
    if (!TurnedToPlayer) return;
    TurnedToPlayer = 0;
    // ResetWalkPattern and MoveTo clear RememberedDirection, so after either of them the facing
    // stays as it is.
    if (!DirectionFix && RememberedDirection != 0) {
        Direction = static_cast<int16_t>(RememberedDirection);
    }
}
