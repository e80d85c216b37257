/*
 * Runs the player character's frame: held directions become steps, map events start by touch, by
 * the action key underfoot or in front, and by counter cells, the view scrolls after moves,
 * positions wrap on looping maps, and followers replay the player's recent steps and pixel moves.
 * UpdatePlayer is the entry point. Its input pass may start a step, its update pass advances the
 * character and the followers and checks touch, and the action key is read last. Steps reach the
 * followers through RecordPlayerStep and pixel moves through RecordPlayerPixelMove.
 * UpdateFollowers consumes and trims both histories in the same frame. Saving and loading share
 * one item description, so both sides use the same order.
 */
#include "map/player/game_player.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/input/input_state.h"
#include "core/stream/save_record.h"
#include "core/stream/save_stream.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/character/character_context.h"
#include "map/character/character_record.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "map/route/route_runner.h"

namespace {

bool MainInterpreterRuns() {
    return MainInterpreter().IsInterpreterRunning();
}

// Straight directions in the numpad layout. 1, 3, 7 and 9 are diagonals and 0 means none.
bool IsStraight(int32_t d) {
    return d == 2 || d == 4 || d == 6 || d == 8;
}

// Whether direction 2, 4, 6 or 8 may move the player: the player's own enable flags, which an
// input command can switch off for the player alone while menus still read the keys.
bool DirectionEnabled(int32_t direction) {
    int index = -1;
    switch (direction) {
        case 2:
            index = kEnableDown;
            break;
        case 4:
            index = kEnableLeft;
            break;
        case 6:
            index = kEnableRight;
            break;
        case 8:
            index = kEnableUp;
            break;
        default:
            return false;
    }
    return Input().PlayerButtonFlags[size_t(index)] != 0;
}

// The pixel history entries kept before the oldest is dropped, per step of follower spacing.
constexpr uint32_t kPixelHistoryPerSpacing = 18;

}  // namespace

// A part keeps its place for the whole run: its address is looked up once.
Game_Player& Player() {
    static Game_Player& player = Game().Part<Game_Player>();
    return player;
}

// The player gets Id -2 and follower i gets -3 - i, so the five followers take -3 to -7. Histories
// start empty, so followers do not move until the player records steps.
Game_Player::Game_Player() {
    GraphicFile.clear();
    Id = -2;
    IsPlayer = 1;
    SlideAlways = 1;
    AttributeBytes[0] = static_cast<uint8_t>(Game().state.PlayerShadowNumber);
    LoadedShadow = -1;
    StepRecorded = 0;
    StepHistory.clear();
    Route.Commands.clear();
    Followers.resize(kFollowerCount);
    for (int i = 0; i < kFollowerCount; ++i) {
        Followers[size_t(i)].Id = -3 - i;
        Followers[size_t(i)].PassThrough = 1;
        Followers[size_t(i)].IsFollower = 1;
    }
    PixelHistoryX.clear();
    PixelHistoryY.clear();
}

// Input is refused while the player is mid-move, while the main interpreter runs, during a forced
// route, while any window is open, or while the screen transition blocks the game.
bool Game_Player::MayTakeInput() const {
    const SystemControl& control = Game().control;
    if (Moving || MainInterpreterRuns() || ForcedRoute || control.Windows.AnyOpen()) return false;
    return !control.Transition.BlocksGame();
}

void Game_Player::StepByInput() {
    // The held directions of the game's input state, read afresh each time: a fresh input state
    // after a return to the title is seen at once.
    const InputState& input = Input();
    // Passed through to MoveStraight. It is true only when the player's direction is not fixed.
    const bool turn_first = DirectionFix == 0;
    auto enabled = [](int32_t d) { return DirectionEnabled(d); };
    int32_t d = 0;
    if (CharacterRulesOfGame().InputDirections == 8) {
        const int32_t code = input.EightWayHeld;
        // A held diagonal falls back to whichever of its two straight parts is enabled. For
        // example, code 1 with left disabled gives 2, with down disabled gives 4, and with both
        // disabled gives 0, which means no step.
        auto diagonal = [&](int32_t vertical, int32_t horizontal, int32_t both) {
            if (enabled(vertical)) return enabled(horizontal) ? both : vertical;
            return enabled(horizontal) ? horizontal : 0;
        };
        switch (code) {
            case 1:
                d = diagonal(2, 4, 1);
                break;
            case 3:
                d = diagonal(2, 6, 3);
                break;
            case 7:
                d = diagonal(8, 4, 7);
                break;
            case 9:
                d = diagonal(8, 6, 9);
                break;
            case 2:
            case 4:
            case 6:
            case 8:
                d = enabled(code) ? code : 0;
                break;
            default:
                break;
        }
    } else {
        // In four-way mode only an enabled straight code produces a step. Anything else leaves d
        // at 0.
        const int32_t code = input.FourWayHeld;
        if (IsStraight(code) && enabled(code)) d = code;
    }
    if (d != 0) PlayerMove(d, turn_first);
}

// The touch target lies Step cells away in each axis the direction moves. With X=10, Y=6, Step=2
// and d=7, the target is (8, 4). Direction 0 is passed so that the pixel-offset widening in
// TriggerEventsByTouch stays off. Touch starts are requested before the move is attempted,
// whatever its result.
bool Game_Player::PlayerMove(int32_t d, bool turn_first) {
    int32_t tx = X;
    int32_t ty = Y;
    if (d == 1 || d == 4 || d == 7) tx -= Step;
    if (d == 3 || d == 6 || d == 9) tx += Step;
    if (d == 1 || d == 2 || d == 3) ty += Step;
    if (d == 7 || d == 8 || d == 9) ty -= Step;
    TriggerEventsByTouch(tx, ty, 0);
    return IsStraight(d) ? MoveStraight(d, turn_first) : MoveDiagonal(d);
}

bool Game_Player::UpdatePlayer(bool input_pass, bool update_pass) {
    GameState& game = Game();
    // Whether the player was moving at the start of the frame. An arrival this frame then checks
    // player-touch events underfoot.
    const bool m0 = UpdateMovingFlag();
    const int32_t x0 = X;
    const int32_t y0 = Y;
    // The step is taken before UpdateCharacter, so a move started by input already advances in
    // this frame.
    if (input_pass && MayTakeInput()) StepByInput();

    if (update_pass) {
        const int16_t shadow = game.state.PlayerShadowNumber;
        if (shadow != LoadedShadow) AttributeBytes[0] = static_cast<uint8_t>(shadow);
        // A cell change made by the input step is remembered until the next touch check underfoot,
        // so arriving there counts as a player touch.
        if (X != x0 || Y != y0) MovedSinceTouchCheck = 1;
        const int32_t rx0 = RealX;
        const int32_t ry0 = RealY;
        UpdateCharacter();
        // The pixel move gathered during UpdateCharacter is recorded before UpdateFollowers reads
        // the history in the same frame.
        RecordPlayerPixelMove(PixelMovedX, PixelMovedY);
        UpdateFollowers();
        // The real position from before UpdateCharacter is passed, so the view scrolls by exactly
        // the distance moved this frame.
        if (game.state.ViewLocked == 0) FollowView(rx0, ry0);
        WrapOnLoopingMap();
        // With MoveType 1, a forced-route frame runs once StopTicks exceeds 20 × Frequency². For
        // example, Frequency 3 gives 180 ticks. The int64 keeps the product from overflowing. A
        // forced route can also run a second time below in the same frame.
        const int64_t frequency = Frequency;
        if ((game.state.MoveDuringEventFlag || !MainInterpreterRuns()) &&
            StopTicks > 20 * frequency * frequency && MoveType == 1) {
            RunForcedRoute(*this);
        }
        if (ForcedRoute) RunForcedRoute(*this);
        // The touch target is the neighbouring cell on each requested axis. When moving left or up
        // with a pixel offset of at least 1, the target stays on the current cell. The numpad
        // direction is 5 + sx − 3·sy. For example, right and up (sx 1, sy −1) gives 9, and left
        // and down gives 1.
        if (PixelRequestX != 0 || PixelRequestY != 0) {
            const int32_t r = PixelOffsetX >= 1 ? 1 : 0;
            const int32_t u = PixelOffsetY >= 1 ? 1 : 0;
            const int32_t sx = PixelRequestX > 0 ? 1 : (PixelRequestX < 0 ? -1 : 0);
            const int32_t sy = PixelRequestY > 0 ? 1 : (PixelRequestY < 0 ? -1 : 0);
            const int32_t tx = sx > 0 ? X + 1 : (sx < 0 ? X - 1 + r : X);
            const int32_t ty = sy > 0 ? Y + 1 : (sy < 0 ? Y - 1 + u : Y);
            const int32_t direction = 5 + sx - 3 * sy;
            TriggerEventsByTouch(tx, ty, direction);
            FaceAngle(PixelRequestX, PixelRequestY);
        }
        // Table order is action key, auto-run, parallel, player touch, event touch. Arriving, or
        // having moved since the last check, tests both touch types underfoot. Standing still
        // tests only event-touch events.
        if (!UpdateMovingFlag() || PixelCellChanged) {
            if (m0 || MovedSinceTouchCheck || PixelCellChanged) {
                MovedSinceTouchCheck = 0;
                TriggerEventsHere({0, 0, 0, 1, 1});
            } else {
                TriggerEventsHere({0, 0, 0, 0, 1});
            }
        }
        // Per-frame pixel fields are cleared only after the followers, the touch checks and the
        // view have used them.
        PixelMoving = PixelCellChanged = 0;
        PixelRequestX = PixelRequestY = 0;
        PixelMovedX = PixelMovedY = 0;
    }

    // The action key is read after the update. Underfoot events are requested first, but only the
    // in-front check decides the return value.
    if (input_pass && MayTakeInput()) {
        const InputState& input = Input();
        if (input.ButtonsPressed[kButtonDecide] != 0 &&
            input.PlayerButtonFlags[kEnableDecide] != 0) {
            TriggerEventsHere({1, 0, 0, 0, 0});
            return TriggerEventsInFront({1, 0, 0, 0, 0});
        }
    }
    return false;
}

// sx and sy are the player's position relative to the scroll in quarter units. On looping maps a
// negative value is raised by whole map widths. For example, map_width 640 and sx −10 gives −10 +
// 640 = 630. Scrolling happens only along the axis and direction of this frame's move, and only
// once four times the position passes limit_x or limit_y.
void Game_Player::FollowView(int32_t rx0, int32_t ry0) {
    Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    int64_t sx = RealX / 4 - map.MapScrollX / 4;
    int64_t sy = RealY / 4 - map.MapScrollY / 4;
    const int64_t map_width = int64_t(map.MapWidth()) * chip;
    const int64_t map_height = int64_t(map.MapHeight()) * chip;
    if (map.LoopHorizontal && map_width > 0 && sx < 0)
        sx += (-sx + map_width - 1) / map_width * map_width;
    if (map.LoopVertical && map_height > 0 && sy < 0)
        sy += (-sy + map_height - 1) / map_height * map_height;
    const int64_t w = ViewWidth();
    const int64_t h = ViewHeight();
    const auto& offsets = Game().state.ViewOffsets;
    const int64_t limit_x = 2 * (w + 2 * int64_t(offsets[0]) - chip);
    const int64_t limit_y = 2 * (h + 2 * int64_t(offsets[1]) - chip);
    if (RealY > ry0 && 4 * sy > limit_y) map.ScrollMapDown(RealY - ry0);
    if (RealX < rx0 && 4 * sx < limit_x) map.ScrollMapLeft(rx0 - RealX);
    if (RealX > rx0 && 4 * sx > limit_x) map.ScrollMapRight(RealX - rx0);
    if (RealY < ry0 && 4 * sy < limit_y) map.ScrollMapUp(ry0 - RealY);
}

// Wraps a cell coordinate that has left 0 to 2·size−1, but only while the real position rests
// exactly on that cell, never mid-step. With the view locked, only the position snaps by modulo.
// Otherwise the cell, the scroll and the real position shift together by a whole map. For example,
// size 20 and chip 16 give span 40 and a shift of 1280, so cell 40 becomes 0 with the real
// position and scroll each reduced by 1280.
void Game_Player::WrapOnLoopingMap() {
    Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    const bool locked = Game().state.ViewLocked != 0;
    auto wrap = [&](int32_t& cell, int32_t& real, int32_t& scroll, int32_t size, int32_t target) {
        const int64_t span = 2 * int64_t(size);
        if (size <= 0 || (cell >= 0 && cell < span) || real != target) return;
        const int64_t shift = int64_t(size) * chip * 4;
        if (locked) {
            // Adding 2·span before PositiveMod keeps the operand positive for cells down to
            // −2·span.
            cell = character_context::PositiveMod(int64_t(cell) + 2 * span, span);
            real = static_cast<int32_t>(int64_t(cell) * chip * 2);
            return;
        }
        while (cell >= span) {
            cell = static_cast<int32_t>(cell - span);
            scroll = static_cast<int32_t>(scroll - shift);
            real = static_cast<int32_t>(real - shift);
        }
        while (cell < 0) {
            cell = static_cast<int32_t>(cell + span);
            scroll = static_cast<int32_t>(scroll + shift);
            real = static_cast<int32_t>(real + shift);
        }
    };
    if (map.LoopHorizontal) {
        wrap(X, RealX, map.MapScrollX, map.MapWidth(), static_cast<int32_t>(int64_t(X) * chip * 2));
    }
    if (map.LoopVertical) {
        wrap(Y, RealY, map.MapScrollY, map.MapHeight(),
             static_cast<int32_t>(int64_t(Y) * chip * 2));
    }
}

// Every event whose start type is enabled in the table and whose contact range covers the player's
// cell is requested, not just the first. The vertical band runs from Y−rv−(1 if the player is
// tall) to Y+rv+(1 if the event is tall). Event-touch events reach one cell further on each side.
// Jumping events are skipped.
void Game_Player::TriggerEventsHere(const StartTypeTable& table) {
    Game_CurrentMap& map = CurrentMap();
    if (MainInterpreterRuns() || map.MapEvents.empty()) return;
    const int32_t pt = TallFootprint ? 1 : 0;
    for (Game_Event& q : map.MapEvents) {
        const int32_t start = q.EventStartType;
        if (start < 0 || start > 4 || table[size_t(start)] == 0) continue;
        const int32_t rh = q.ContactRangeH();
        const int32_t rv = q.ContactRangeV();
        const int32_t bottom = Y + rv + (q.TallFootprint ? 1 : 0);
        if (q.Y < Y - rv - pt || q.Y > bottom || q.IsJumping()) continue;
        const int32_t reach = start == kStartEventTouch ? rh + 1 : rh;
        if (q.X >= X - reach && q.X <= X + reach) q.RequestEventStart();
    }
}

// The probe point is Step cells ahead in the facing direction, or Y−2 when a tall player faces up.
// A pixel offset of at least 1 moves it one cell back toward the player when facing left or up.
// For example, X=10 facing 4 with Step 1 and PixelOffsetX 1 gives bx=10. The point wraps once
// across looping map edges. The first matching event is started, and the function returns true.
bool Game_Player::TriggerEventsInFront(const StartTypeTable& table) {
    if (MainInterpreterRuns()) return false;
    Game_CurrentMap& map = CurrentMap();
    const int32_t d = Direction;
    const int32_t s = Step;
    const int32_t pt = TallFootprint ? 1 : 0;
    int32_t bx = X;
    int32_t by = Y;
    if (d == 3 || d == 6 || d == 9) bx = X + s;
    if (d == 1 || d == 4 || d == 7) bx = X - s;
    if (d >= 1 && d <= 3) by = Y + s;
    if (d >= 7 && d <= 9) by = pt ? Y - 2 : Y - s;
    if ((d == 1 || d == 4 || d == 7) && PixelOffsetX >= 1) ++bx;
    if (d >= 7 && PixelOffsetY >= 1) ++by;
    if (map.LoopHorizontal) {
        const int32_t span = 2 * map.MapWidth();
        if (bx < 0) bx += span;
        if (bx >= span) bx -= span;
    }
    if (map.LoopVertical) {
        const int32_t span = 2 * map.MapHeight();
        if (by < 0) by += span;
        if (by >= span) by -= span;
    }
    const int32_t o = (d >= 4 && d <= 6) ? pt : 0;
    const int32_t e = ((d == 4 || d == 6) && PixelOffsetY > 0) ? 1 : 0;
    const int32_t f = ((d == 2 || d == 8) && PixelOffsetX > 0) ? 1 : 0;
    auto allowed = [&](const Game_Event& q) {
        const int32_t start = q.EventStartType;
        return start >= 0 && start <= 4 && table[size_t(start)] != 0;
    };
    for (Game_Event& q : map.MapEvents) {
        if (!allowed(q)) continue;
        const int32_t rh = q.ContactRangeH();
        const int32_t rv = q.ContactRangeV();
        const int32_t bottom = by + rv + e + (q.TallFootprint ? 1 : 0);
        if (q.Y < by - o - rv || q.Y > bottom) continue;
        if (q.X < bx - rh - 1 || q.X > bx + rh + 1 + f) continue;
        if (q.IsJumping() || q.IsSteppableEvent()) continue;
        q.RequestEventStart();
        return true;
    }
    // When nothing is in front and the probe point is a counter cell, the probe moves two more
    // cells ahead. There the first enabled event in range starts, with no jumping or steppable
    // filter.
    if (!map.IsCounterCell(bx, by)) return false;
    if (d == 3 || d == 6 || d == 9) bx += 2;
    if (d == 1 || d == 4 || d == 7) bx -= 2;
    if (d >= 0 && d <= 3) by += 2;
    if (d >= 7 && d <= 9) by -= 2;
    for (Game_Event& q : map.MapEvents) {
        if (!allowed(q)) continue;
        const int32_t rh = q.ContactRangeH();
        const int32_t rv = q.ContactRangeV();
        const int32_t bottom = by + rv + (q.TallFootprint ? 1 : 0);
        if (q.Y < by - rv || q.Y > bottom) continue;
        if (q.X < bx - rh - 1 || q.X > bx + rh + 1) continue;
        q.RequestEventStart();
        return true;
    }
    return false;
}

// Unlike the in-front check, every matching touch event is requested and the loop does not stop at
// the first. The extra row (e) or column (f) applies only when a pixel offset lies across a
// straight direction.
void Game_Player::TriggerEventsByTouch(int32_t x, int32_t y, int32_t direction) {
    if (MainInterpreterRuns()) return;
    const int32_t pt = TallFootprint ? 1 : 0;
    const int32_t e = ((direction == 4 || direction == 6) && PixelOffsetY > 0) ? 1 : 0;
    const int32_t f = ((direction == 2 || direction == 8) && PixelOffsetX > 0) ? 1 : 0;
    for (Game_Event& q : CurrentMap().MapEvents) {
        if (q.EventStartType != kStartPlayerTouch && q.EventStartType != kStartEventTouch) continue;
        const int32_t rh = q.ContactRangeH();
        const int32_t rv = q.ContactRangeV();
        const int32_t bottom = y + rv + e + (q.TallFootprint ? 1 : 0);
        if (q.Y < y - pt - rv || q.Y > bottom) continue;
        if (q.X < x - rh - 1 || q.X > x + rh + 1 + f) continue;
        if (q.IsJumping() || q.IsSteppableEvent()) continue;
        q.RequestEventStart();
    }
}

// Newest step first. With KeepFormation on, only the latest step is kept in FormationStep and the
// history is left unchanged. StepRecorded tells UpdateFollowers to move this frame and drop the
// oldest entry.
void Game_Player::RecordPlayerStep(int32_t d) {
    if (KeepFormation) {
        FormationStep = d;
    } else {
        StepHistory.insert(StepHistory.begin(), d);
    }
    StepRecorded = 1;
}

// A zero move is not recorded, so history entries count frames with movement, not elapsed frames.
void Game_Player::RecordPlayerPixelMove(int32_t dx, int32_t dy) {
    PixelMovedThisFrame = 0;
    if (dx != 0 || dy != 0) {
        PixelHistoryX.insert(PixelHistoryX.begin(), dx);
        PixelHistoryY.insert(PixelHistoryY.begin(), dy);
        PixelMovedThisFrame = 1;
    }
}

// Followers are stacked on the player, and the step history is refilled with 100 zeros.
// UpdateFollowers skips zero steps, so followers wait until real steps reach their index. Because
// each recorded step inserts one entry and drops one, the length stays at 100.
void Game_Player::GatherFollowers() {
    for (Game_Character& f : Followers) {
        f.X = X;
        f.Y = Y;
        f.RealX = RealX;
        f.RealY = RealY;
        f.PixelOffsetX = PixelOffsetX;
        f.PixelOffsetY = PixelOffsetY;
    }
    StepHistory.assign(100, 0);
    PixelHistoryX.clear();
    PixelHistoryY.clear();
}

// Follower i repeats StepHistory[max(1, spacing)·(i+1)]. With spacing 2, follower 0 uses index 2
// and follower 1 uses index 4. Pixel moves use index (i+1)·3·spacing, or i+1 when spacing is below
// 1. Speed is copied from the player only while followers are on.
void Game_Player::UpdateFollowers() {
    const SystemState& state = Game().state;
    const int32_t spacing = state.FollowerDistance;
    const Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    for (size_t i = 0; i < Followers.size(); ++i) {
        Game_Character& f = Followers[i];
        if (state.FollowersOn) f.Speed = Speed;
        // A shadow of −1, or no entry for this follower, takes the player's shadow number. Any
        // value below −1 becomes 255.
        const int32_t shadow = i < state.FollowerShadows.size() ? state.FollowerShadows[i] : -1;
        if (shadow == -1) {
            f.AttributeBytes[0] = static_cast<uint8_t>(state.PlayerShadowNumber);
        } else {
            f.AttributeBytes[0] = static_cast<uint8_t>(shadow < -1 ? 255 : shadow);
        }
        if (state.FollowersOn && StepRecorded) {
            int32_t g = 0;
            if (KeepFormation) {
                g = FormationStep;
            } else {
                const size_t k = size_t(std::max(1, spacing)) * (i + 1);
                g = k < StepHistory.size() ? StepHistory[k] : 0;
            }
            // Zero padding, 5 and codes outside 1 to 9 leave the follower in place.
            if (g >= 1 && g <= 9 && g != 5) {
                if (IsStraight(g)) {
                    f.MoveStraight(g, true);
                } else {
                    f.MoveDiagonal(g);
                }
            }
        }
        if (state.FollowersOn && PixelMovedThisFrame) {
            int32_t dx = 0;
            int32_t dy = 0;
            if (KeepFormation) {
                if (PixelHistoryX.size() >= 2) {
                    dx = PixelHistoryX[0];
                    dy = PixelHistoryY[0];
                }
            } else {
                const size_t index = spacing < 1 ? i + 1 : (i + 1) * 3 * size_t(spacing);
                if (index < PixelHistoryX.size() && index < PixelHistoryY.size()) {
                    dx = PixelHistoryX[index];
                    dy = PixelHistoryY[index];
                }
            }
            f.PixelMove(dx, dy);
            f.FaceAngle(dx, dy);
        }
        f.UpdateCharacter();
        if (map.LoopHorizontal && map.MapWidth() > 0) {
            const int64_t span = 2 * int64_t(map.MapWidth());
            // Like the player, a follower wraps only while its real position rests exactly on its
            // cell.
            if ((f.X < 0 || f.X >= span) && int64_t(f.RealX) == int64_t(f.X) * chip * 2) {
                f.X = character_context::PositiveMod(int64_t(f.X) + span, span);
                f.RealX = static_cast<int32_t>(int64_t(f.X) * chip * 2);
            }
        }
        if (map.LoopVertical && map.MapHeight() > 0) {
            const int64_t span = 2 * int64_t(map.MapHeight());
            if ((f.Y < 0 || f.Y >= span) && int64_t(f.RealY) == int64_t(f.Y) * chip * 2) {
                f.Y = character_context::PositiveMod(int64_t(f.Y) + span, span);
                f.RealY = static_cast<int32_t>(int64_t(f.Y) * chip * 2);
            }
        }
    }
    // One entry is dropped for each one RecordPlayerStep inserted, which keeps the history length
    // constant.
    if (StepRecorded && !KeepFormation && !StepHistory.empty()) StepHistory.pop_back();
    // The pixel history is trimmed by one entry per moving frame once it exceeds 18·spacing
    // entries. With spacing 2 the limit is 36, and the deepest index read, 5·3·2 = 30, stays
    // inside it.
    if (PixelMovedThisFrame && !KeepFormation &&
        PixelHistoryX.size() > size_t(kPixelHistoryPerSpacing * uint32_t(spacing))) {
        if (!PixelHistoryX.empty()) PixelHistoryX.pop_back();
        if (!PixelHistoryY.empty()) PixelHistoryY.pop_back();
    }
    PixelMovedThisFrame = 0;
    StepRecorded = 0;
}

void Game_Player::PlacePlayerAndCenter(int32_t x, int32_t y) {
    // Moves the player, then centers the view on the same cell.
    MoveTo(x, y, 1);
    CurrentMap().CenterViewOn(x, y);
}

namespace {

// Every item of the player's section in the order it is stored: the player's own character
// record, the followers' and the formation's trail. `P` is const when writing.
template <typename Io, typename P>
void DescribePlayer(Io& io, P& player) {
    // The player's own character record, written and read like any other character's.
    io.Item(
        kAlwaysSaved, player,
        [](SaveStream& s, const Game_Character& c) { WriteCharacterSave(s, c); },
        [](SaveStream& s, auto& c) { return ReadCharacterSave(s, c); });
    io.Item(
        kAlwaysSaved, player.Followers,
        [](SaveStream& s, const std::vector<Game_Character>& followers) {
            s.WriteInt32(static_cast<int32_t>(followers.size()));
            for (const Game_Character& f : followers) WriteCharacterSave(s, f);
        },
        [](SaveStream& s, auto& followers) {
            int32_t count = 0;
            if (!s.ReadInt32(count)) return false;
            // Each record takes well over one byte; a count beyond the data left is damage.
            if (count < 0 || size_t(count) > s.end - s.position) {
                s.overrun = true;
                return false;
            }
            followers.resize(size_t(count));
            for (Game_Character& f : followers) {
                if (!ReadCharacterSave(s, f)) return false;
            }
            return true;
        });
    // Stored as raw fields in the same order on both sides.
    io.Field(kAlwaysSaved, player.KeepFormation);
    io.Field(kAlwaysSaved, player.StepRecorded);
    // The step history replaces the player's.
    io.Item(
        kAlwaysSaved, player.StepHistory,
        [](SaveStream& s, const std::vector<int32_t>& history) { s.WriteInts(history); },
        [](SaveStream& s, auto& history) {
            std::vector<int32_t> read;
            if (!s.ReadInts(read)) return false;
            history = std::move(read);
            return true;
        });
    // The pixel-history reader appends with push_back, so both lists are emptied first. Otherwise
    // entries already in memory would stay in front of the loaded ones.
    io.AfterReading(kAlwaysSaved, player, [](auto& read) {
        read.PixelHistoryX.clear();
        read.PixelHistoryY.clear();
    });
    io.Item(
        SavedFrom(138), player,
        [](SaveStream& s, const Game_Player& w) {
            // Only paired entries are written. If one list is longer, its extra entries are
            // dropped.
            const size_t pairs = std::min(w.PixelHistoryX.size(), w.PixelHistoryY.size());
            s.WriteInt32(static_cast<int32_t>(pairs));
            for (size_t i = 0; i < pairs; ++i) {
                s.WriteInt32(w.PixelHistoryX[i]);
                s.WriteInt32(w.PixelHistoryY[i]);
            }
        },
        [](SaveStream& s, auto& read) {
            int32_t pairs = 0;
            if (!s.ReadInt32(pairs)) return false;
            // Each pair takes 8 bytes, so a count above the bytes left divided by 8 marks the
            // stream as overrun. For example, 20 bytes left allow at most 2 pairs.
            if (pairs < 0 || size_t(pairs) > (s.end - s.position) / 8) {
                s.overrun = true;
                return false;
            }
            for (int32_t i = 0; i < pairs; ++i) {
                int32_t dx = 0;
                int32_t dy = 0;
                if (!s.ReadInt32(dx) || !s.ReadInt32(dy)) return false;
                read.PixelHistoryX.push_back(dx);
                read.PixelHistoryY.push_back(dy);
            }
            return true;
        });
}

}  // namespace

// The same description drives the writer and the reader, so items are written and read in one
// order.
bool Game_Player::SavePlayer(SaveStream& stream) const {
    SaveRecordWriter writer(stream);
    DescribePlayer(writer, *this);
    return writer.Succeeded();
}

bool Game_Player::LoadPlayer(SaveStream& stream) {
    SaveRecordReader reader(stream);
    DescribePlayer(reader, *this);
    return reader.Succeeded();
}
