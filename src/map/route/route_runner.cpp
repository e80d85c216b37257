/*
 * Executes move routes on map characters. Each frame, RunRouteFrame runs setting commands back to
 * back until a move, a turn, a wait or the route's end stops it for that frame. A forced route
 * first saves the character's current route, once, and restores it when a non-repeating forced
 * route ends. Custom routes run for events and use the event's own moves where they exist.
 * Operands in the relative ranges are mapped to the character's self or attribute variables. Self
 * variables are refused for party members and common-self variables are refused for all
 * characters, with error screens shown by CheckRouteOperands and MapOperand.
 */
#include "map/route/route_runner.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/game_state.h"
#include "data/database/database.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "messages/message_dictionary.h"
#include "sound/services/sound_services.h"

namespace {

// Only the last digit of an operand in a relative range picks the slot. With Id 7, operand
// 1,100,003 maps to variable 1,000,073, and so does 1,100,013. Operand 9,190,002 maps to
// 9,100,072.
constexpr int32_t kRelativeSelf = 1'100'000;
constexpr int32_t kRelativeCommonSelf = 1'600'000;
constexpr int32_t kRelativeAttribute = 9'190'000;
constexpr int32_t kCodeSpeed = 29;

constexpr const char* kCommonSelfMessage = "[動作指定]ではコモンセルフ変数を利用できません。";
constexpr const char* kPlayerSelfMessage =
    "[動作指定]主人公あるいは仲間に対してはセルフ変数を利用できません。";
constexpr const char* kFollowerSpeedMessage =
    "[動作指定]ﾃｽﾄ専用ｴﾗｰ(初回のみ): 隊列ON時に仲間に対して「移動速度の設定」はできません(主人公の"
    "速度が使われます)。";

enum class Runner { Custom, Forced };

bool IsPartyMember(const Game_Character& c) {
    return c.IsPlayer != 0 || c.IsFollower != 0;
}

// Whether the one-time follower-speed report was shown in this run.
bool& FollowerSpeedReported() {
    struct Flag {
        bool Shown = false;
    };
    return Game().Part<Flag>().Shown;
}

void ShowRouteError(const char* message) {
    ShowErrorScreen(true, LookupMessageText(message), "", FormatProcessingLocation());
}

// An operand mapped to this character: the variable number to use, or refused (reads give 0,
// stores do nothing).
struct RouteOperand {
    bool refused = false;
    int32_t id = 0;
};

// Self operands are refused for the player and followers. Common-self operands are refused for
// both runners, but only the custom runner shows an error here, since forced routes were already
// checked by CheckRouteOperands.
RouteOperand MapOperand(const Game_Character& c, int32_t a, Runner runner) {
    const int64_t id = c.Id;
    if (a >= kRelativeSelf && a < kRelativeSelf + 100'000) {
        if (IsPartyMember(c)) return {true, 0};
        return {false, static_cast<int32_t>(1'000'000 + id * 10 + (a - kRelativeSelf) % 10)};
    }
    if (a >= kRelativeAttribute && a < kRelativeAttribute + 10'000) {
        return {false, static_cast<int32_t>(9'100'000 + id * 10 + (a - kRelativeAttribute) % 10)};
    }
    if (a >= kRelativeCommonSelf && a < kRelativeCommonSelf + 100'000) {
        if (runner == Runner::Custom) ShowRouteError(kCommonSelfMessage);
        return {true, 0};
    }
    return {false, a};
}

// A missing argument counts as operand 0 and is read as variable 0. A refused operand reads as 0.
int32_t ValueOf(const Game_Character& c, const RouteCommand& command, size_t index, Runner runner) {
    const int32_t a = index < command.IntArgs.size() ? command.IntArgs[index] : 0;
    const RouteOperand operand = MapOperand(c, a, runner);
    if (operand.refused) return 0;
    return GameVariables().ReadVariable(operand.id);
}

// Speed, frequency and animation speed take the (mapped) number itself, cut to 16 bits.
int32_t RawArg(const Game_Character& c, const RouteCommand& command, size_t index, Runner runner) {
    const int32_t a = index < command.IntArgs.size() ? command.IntArgs[index] : 0;
    const RouteOperand operand = MapOperand(c, a, runner);
    return static_cast<int16_t>((operand.refused ? 0 : operand.id) & 0xFFFF);
}

// Move codes 0 to 7 and turn codes 8 to 15 index this table. Code 4 steps diagonally to 1, and
// code 12 turns to 1.
constexpr int32_t kStepDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};

bool IsMoveCode(int32_t code) {
    return code <= 7 || (code >= 16 && code <= 21) || code == 53 || code == 54;
}
bool IsTurnCode(int32_t code) {
    return (code >= 8 && code <= 15) || (code >= 22 && code <= 27);
}

bool PlainStep(Game_Character& c, int32_t d) {
    if (d == 2 || d == 4 || d == 6 || d == 8) return c.MoveStraight(d, true);
    return c.MoveDiagonal(d);
}

// Runs a move command; false when a step toward a target had nothing to do.
bool RunMove(Game_Character& c, Game_Event* event, const RouteCommand& command, Runner runner) {
    const int32_t code = command.Code;
    if (code <= 7) {
        const int32_t d = kStepDirections[code];
        if (event != nullptr) {
            event->EventMove(d, true);
        } else {
            PlainStep(c, d);
        }
        return true;
    }
    switch (code) {
        case 16:
            event ? event->EventMoveRandom() : c.MoveRandom();
            return true;
        case 17:
            event ? event->EventMoveTowardPlayer() : c.MoveTowardPlayer();
            return true;
        case 18:
            c.MoveAwayFromPlayer();
            return true;
        case 19:
            event ? event->EventMoveForward() : c.MoveForward();
            return true;
        case 20:
            c.MoveBackward();
            return true;
        case 21:
            c.Jump(ValueOf(c, command, 0, runner), ValueOf(c, command, 1, runner));
            return true;
        case 53:
            return c.StepToward(true, ValueOf(c, command, 0, runner), 0);
        case 54:
            return c.StepToward(false, ValueOf(c, command, 0, runner),
                                ValueOf(c, command, 1, runner));
        default:
            return true;
    }
}

void RunTurn(Game_Character& c, int32_t code) {
    if (code >= 8 && code <= 15) {
        c.TurnTo(kStepDirections[code - 8]);
        return;
    }
    switch (code) {
        case 22:
            c.RotateClockwise();
            break;
        case 23:
            c.RotateCounterClockwise();
            break;
        case 24:
            c.RotateRandomly();
            break;
        case 25:
            c.TurnRandom();
            break;
        case 26:
            c.TurnTowardPlayer();
            break;
        case 27:
            c.TurnAwayFromPlayer();
            break;
        default:
            break;
    }
}

// The add uses unsigned arithmetic so the sum wraps. For example, 2,147,483,647 + 1 stores
// −2,147,483,648. A map event refresh is requested even when the operand is refused.
void StoreRouteVariable(const Game_Character& c, const RouteCommand& command, Runner runner,
                        bool add) {
    const int32_t target = command.IntArgs.empty() ? 0 : command.IntArgs[0];
    const RouteOperand operand = MapOperand(c, target, runner);
    const int32_t value = ValueOf(c, command, 1, runner);
    if (!operand.refused) {
        VariableStore& store = GameVariables();
        const int32_t old = add ? store.ReadVariable(operand.id) : 0;
        store.StoreVariable(operand.id,
                            static_cast<int32_t>(static_cast<uint32_t>(old) + uint32_t(value)));
    }
    CurrentMap().EventRefreshRequested = 1;
}

// From data version 306 on, the shown pattern changes at once as well as the base pattern.
void SetBasePattern(Game_Character& c, int16_t pattern) {
    c.BasePattern = pattern;
    if (Game().globals.DataVersion >= 306) c.Pattern = pattern;
}

// Codes not listed, such as 42 and 43, do nothing, and the route still advances past them.
void RunSetting(Game_Character& c, const RouteCommand& command, Runner runner) {
    switch (command.Code) {
        case 28:
            StoreRouteVariable(c, command, runner, false);
            break;
        case 29:
            c.Speed = static_cast<int16_t>(RawArg(c, command, 0, runner));
            break;
        case 30:
            c.Frequency = static_cast<int16_t>(RawArg(c, command, 0, runner));
            break;
        case 31:
            c.AnimationSpeed = static_cast<int16_t>(RawArg(c, command, 0, runner));
            break;
        case 32:
            c.SteppingAnimation = 1;
            break;
        case 33:
            c.SteppingAnimation = 0;
            break;
        case 34:
            c.WalkingAnimation = 1;
            break;
        case 35:
            c.WalkingAnimation = 0;
            break;
        case 36:
            c.DirectionFix = 1;
            break;
        case 37:
            c.DirectionFix = 0;
            break;
        case 38:
            c.PassThrough = 1;
            break;
        case 39:
            c.PassThrough = 0;
            break;
        case 40:
            c.AlwaysOnTop = 1;
            break;
        case 41:
            c.AlwaysOnTop = 0;
            break;
        case 44:
            c.SetCharacterGraphic(DbGetString(SystemDB(), 8, ValueOf(c, command, 0, runner), 0));
            break;
        case 45:
            c.Opacity = static_cast<int16_t>(std::clamp(ValueOf(c, command, 0, runner), 0, 255));
            break;
        case 46:
            PlaySound(kSoundSe, ValueOf(c, command, 0, runner), 1, 0, -1);
            break;
        case 47:
            c.WaitTicks = ValueOf(c, command, 0, runner);
            break;
        case 48:
            c.Step = 1;
            break;
        case 49:
            c.Step = 2;
            break;
        case 50:
            SetBasePattern(c, 0);
            break;
        case 51:
            SetBasePattern(c, 1);
            break;
        case 52:
            SetBasePattern(c, 2);
            break;
        case 56:
            SetBasePattern(c, 3);
            break;
        case 57:
            SetBasePattern(c, 4);
            break;
        case 55:
            StoreRouteVariable(c, command, runner, true);
            break;
        case 58:
            c.Height = ValueOf(c, command, 0, runner);
            break;
        default:
            break;
    }
}

// An index past the end returns at once. Reaching the end of a repeating route resets it to 0, and
// that command runs next frame. At the end of a non-repeating route, a forced route restores the
// saved route and index. A move advances only if skipping is allowed or the character is now
// moving or jumping. Otherwise the same command is tried again next frame.
void RunRouteFrame(Game_Character& c, Game_Event* event, Runner runner) {
    const int32_t n = static_cast<int32_t>(c.Route.Commands.size());
    if (c.RouteIndex > n) return;
    for (;;) {
        if (c.WaitTicks > 0) return;
        if (c.RouteIndex >= n) {
            if (c.Route.RouteOptions & kRouteRepeats) {
                c.RouteIndex = 0;
            } else {
                if (c.ForcedRoute) {
                    c.ForcedRoute = 0;
                    c.Route = c.SavedRoute;
                    c.RouteIndex = c.SavedRouteIndex;
                    c.SavedRoute.Commands.clear();
                }
                c.StopTicks = 0;
            }
            return;
        }
        // A copy: a command may replace the route (a page change through a variable).
        const RouteCommand command = c.Route.Commands[size_t(c.RouteIndex)];
        const bool skips = (c.Route.RouteOptions & kRouteSkipsBlockedMoves) != 0;
        if (IsMoveCode(command.Code)) {
            if (!RunMove(c, event, command, runner)) {
                ++c.RouteIndex;
                return;
            }
            // A step toward a target that had nothing to do has already advanced above, so that
            // case never waits here.
            if (skips || c.UpdateMovingFlag() || c.IsJumping()) ++c.RouteIndex;
            return;
        }
        if (IsTurnCode(command.Code)) {
            RunTurn(c, command.Code);
            ++c.RouteIndex;
            return;
        }
        RunSetting(c, command, runner);
        ++c.RouteIndex;
        // A setting may shrink the route, for example by replacing it, so the index is checked
        // against the count taken at the start before looping.
        if (c.RouteIndex > n) return;
    }
}

}  // namespace

// The route is saved only while no saved route exists. A second forced start therefore keeps the
// first saved route, which is restored when the forced route ends. The first frame runs at once.
void StartForcedRoute(Game_Character& c, const MoveRoute& route) {
    if (c.SavedRoute.Commands.empty()) {
        c.SavedRoute = c.Route;
        c.SavedRouteIndex = c.RouteIndex;
    }
    c.Route = route;
    c.ForcedRoute = 1;
    c.RouteIndex = 0;
    c.RememberedDirection = 0;
    c.WaitTicks = 0;
    CheckRouteOperands(c);
    RunForcedRoute(c);
}

void RunCustomRoute(Game_Event& event) {
    // A custom route waits until the event has stopped moving and jumping.
    if (event.UpdateMovingFlag() || event.IsJumping()) return;
    RunRouteFrame(event, &event, Runner::Custom);
}

void RunForcedRoute(Game_Character& c) {
    // When RouteStepWhileMoving is set, forced routes advance even while the character is still
    // moving or jumping.
    if (Game().state.RouteStepWhileMoving == 0 && (c.UpdateMovingFlag() || c.IsJumping())) {
        return;
    }
    RunRouteFrame(c, nullptr, Runner::Forced);
}

// Reports operands that MapOperand would refuse, once for each operand found. The follower speed
// report appears at most once per run, and only in test play with followers on.
void CheckRouteOperands(const Game_Character& c) {
    for (const RouteCommand& command : c.Route.Commands) {
        for (const int32_t a : command.IntArgs) {
            if (a >= kRelativeSelf && a < kRelativeSelf + 100'000 && IsPartyMember(c)) {
                ShowRouteError(kPlayerSelfMessage);
            }
            if (a >= kRelativeCommonSelf && a < kRelativeCommonSelf + 100'000) {
                ShowRouteError(kCommonSelfMessage);
            }
        }
        if (command.Code == kCodeSpeed && c.IsFollower && Game().globals.TestPlayFlag != 0 &&
            Game().state.FollowersOn != 0 && !FollowerSpeedReported()) {
            FollowerSpeedReported() = true;
            ShowRouteError(kFollowerSpeedMessage);
        }
    }
}
