/*
 * Builds a map event from its map-file definition and keeps its page in step with the page
 * conditions. SelectPage picks the page, and RefreshEventPage applies its appearance, route, start
 * type and parallel interpreter and may request a start. UpdateEvent runs one frame in fixed
 * order: erase fade, character update, autonomous movement by move type, touch checks, wrapping on
 * looping maps, start checks, the parallel page's interpreter, and a reset of the pixel-move
 * state. Touch starts come from moves that are blocked or made with a contact range, and from
 * diagonal pixel moves.
 */
#include "map/event/game_event.h"

#include <algorithm>
#include <utility>

#include "core/game_state.h"
#include "core/random/game_random.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "map/character/character_context.h"
#include "map/character/character_relative.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"
#include "map/player/game_player.h"
#include "map/route/route_runner.h"

namespace {

bool MainInterpreterRuns() {
    return MainInterpreter().IsInterpreterRunning();
}

int32_t StepOfGame() {
    // With the whole-tile step rule a step covers two half-tile units; otherwise it covers one.
    return CharacterRulesOfGame().WholeTileStep == 1 ? 2 : 1;
}

void DropInterpreters(std::vector<Game_EventInterpreter>& interpreters) {
    // PrepareToDrop runs on each interpreter before clear destroys it.
    for (Game_EventInterpreter& interpreter : interpreters) interpreter.PrepareToDrop();
    interpreters.clear();
}

bool IsStraight(int32_t d) {
    return d == 2 || d == 4 || d == 6 || d == 8;
}

// The half tile a step in direction d from (x, y) reaches.
void StepTarget(int32_t d, int32_t step, int32_t& x, int32_t& y) {
    // Diagonals move both axes. For example, direction 7 with step 2 from (10, 10) reaches (8, 8).
    if (d == 1 || d == 4 || d == 7) x -= step;
    if (d == 3 || d == 6 || d == 9) x += step;
    if (d == 1 || d == 2 || d == 3) y += step;
    if (d == 7 || d == 8 || d == 9) y -= step;
}

}  // namespace

Game_Event::Game_Event(MapEventData definition, int32_t map_number)
    : MapNumber(map_number), Definition(std::move(definition)) {
    Id = Definition.Id;
    Erased = 0;
    StartRequested = 0;
    PassThrough = 1;
    // The position comes from the map file first and the first page may then shift it; the page
    // refresh runs last, so it sees the final place.
    MoveTo(Definition.X, Definition.Y, 0);
    if (!Definition.Pages.empty()) {
        // Only the first page decides the half-tile shift, whatever the page conditions say.
        const MoveRoute& route = Definition.Pages.front().Route;
        // Half a tile up or left of the place the move above settled on: the doubled position
        // of the map file less one for a place inside the map, and never past 32 bits for a
        // damaged one.
        if (route.IsShiftedHalfTileUp()) {
            Y = ClampedPosition(int64_t(Y) - 1);
            RealY = TargetRealY();
        }
        if (route.IsShiftedHalfTileLeft()) {
            X = ClampedPosition(int64_t(X) - 1);
            RealX = TargetRealX();
        }
    }
    // This is a full refresh rather than appearance only, so a new active page also sets the start
    // type and the parallel interpreter.
    RefreshEventPage(false);
}

int32_t Game_Event::SelectPage() const {
    // An erased event has no page.
    if (Erased) return -1;
    // The last page is tried first: without conditions it is the one, and the refresh of every
    // page each frame costs no reader.
    const std::vector<EventPageData>& pages = Definition.Pages;
    if (!pages.empty() && !HasPageConditions(pages.back().Conditions)) {
        return static_cast<int32_t>(pages.size()) - 1;
    }
    VariableStore& store = GameVariables();
    const VariableReader reader = [&store](int32_t id) { return store.ReadVariable(id); };
    // The highest page whose conditions hold wins, and -1 means none holds.
    for (int32_t i = static_cast<int32_t>(Definition.Pages.size()) - 1; i >= 0; --i) {
        if (TestPageConditions(Definition.Pages[size_t(i)].Conditions, Id, reader)) return i;
    }
    return -1;
}

void Game_Event::ClearAppearance() {
    TileGraphic = -1;
    SetCharacterGraphic("");
    ExtraGraphics.clear();
    ExtraGraphicsChanged = 1;
    PassThrough = 1;
    MoveType = 0;
}

void Game_Event::ApplyPageAppearance(const EventPageData& page) {
    TileGraphic = page.TileGraphic;
    const MoveRoute& route = page.Route;
    // During ResetFrameUpdate the graphic, animation flags, opacity, blend and movement settings
    // keep their values, while the tile graphic, direction and route still change.
    if (!Game().run.ResetFrameUpdate) {
        SetCharacterGraphic(page.GraphicFile);
        WalkingAnimation = route.HasWalkingAnimation() ? 1 : 0;
        SteppingAnimation = route.HasSteppingAnimation() ? 1 : 0;
        Opacity = page.Opacity;
        BlendMode = page.BlendMode;
        MoveType = route.MoveType;
        Speed = route.Speed;
        Frequency = route.Frequency;
        AnimationSpeed = route.AnimationSpeed;
    }
    const int16_t d = page.Direction;
    const int16_t p = page.Pattern;
    // Before data version 317 the page direction is compared with the previous page's direction,
    // and the pattern with BasePattern. From 317 on, both are compared with the current Direction
    // and Pattern, so a turned event turns back on refresh.
    if (Game().globals.DataVersion < 317) {
        if (d != PageDirection) {
            Direction = PageDirection = d;
            RememberedDirection = 0;
            if (BasePattern != p) BasePattern = Pattern = p;
        }
    } else if (d != Direction) {
        Direction = PageDirection = d;
        RememberedDirection = 0;
        if (Pattern != p) BasePattern = Pattern = p;
    }
    // A running forced route stays in place, and the page's route is stored in SavedRoute instead.
    if (ForcedRoute) {
        SavedRoute = route;
        SavedRouteIndex = 0;
    } else {
        Route = route;
        RouteIndex = 0;
        ForcedRoute = 0;
        // Errors of the route name this event as the running location.
        RunControl& run = Game().run;
        SystemControl& control = Game().control;
        // The run location is pointed at this event for CheckRouteOperands, then only those three
        // fields and the running interpreter are put back. Nothing else of run control changes.
        const RunControl kept_run = run;
        const InterpreterView* kept_interpreter = control.RunningInterpreter;
        run.RunningMapEventId = Id;
        run.RunningCommonEventId = -1;
        run.RunningLine = -1;
        control.RunningInterpreter = nullptr;
        CheckRouteOperands(*this);
        run.RunningMapEventId = kept_run.RunningMapEventId;
        run.RunningCommonEventId = kept_run.RunningCommonEventId;
        run.RunningLine = kept_run.RunningLine;
        control.RunningInterpreter = kept_interpreter;
    }
    // -1 marks no erase fade; RequestEventStart and UpdateEvent both test for it.
    EraseFadeRemaining = EraseFadeTotal = -1;
    TallFootprint = route.HasTallFootprint() ? 1 : 0;
    DirectionFix = route.HasDirectionFix() ? 1 : 0;
    PassThrough = route.IsPassThrough() ? 1 : 0;
    AlwaysOnTop = route.IsAlwaysOnTop() ? 1 : 0;
    AttributeBytes = page.ExtraBytes;
    Step = StepOfGame();
}

// ActivePage is the page whose start type and commands count, and DisplayedPage is the page whose
// appearance shows. appearance_only updates only DisplayedPage, while a full refresh updates both.
void Game_Event::RefreshEventPage(bool appearance_only) {
    const int32_t n = SelectPage();
    // Nothing to do when both already match the selected page.
    if (n == ActivePage && n == DisplayedPage) return;
    bool page_changed = false;
    if (!appearance_only && n != ActivePage) {
        ActivePage = n;
        StartRequested = 0;
        // With no page, the appearance is cleared, the start type becomes 0 and the parallel
        // interpreters are dropped; StartRequested was cleared above.
        if (n == -1) {
            DisplayedPage = -1;
            ClearAppearance();
            EventStartType = 0;
            DropInterpreters(ParallelInterpreters);
            return;
        }
        page_changed = true;
    }
    if (n != DisplayedPage) {
        DisplayedPage = n;
        if (n == -1) {
            ClearAppearance();
        } else {
            ApplyPageAppearance(Definition.Pages[size_t(n)]);
        }
    }
    // A new active page replaces the parallel interpreter with a fresh one when its start type is
    // parallel, then runs the start checks.
    if (page_changed) {
        const EventPageData& page = Definition.Pages[size_t(n)];
        EventStartType = page.Conditions.StartType;
        DropInterpreters(ParallelInterpreters);
        if (EventStartType == kStartParallel) {
            ParallelInterpreters.emplace_back();
            ParallelInterpreters.back().InitInterpreter(false);
            ParallelInterpreters.back().IsParallel = 1;
        }
        CheckEventAutoStart();
    }
}

const EventPageData* Game_Event::ActivePageData() const {
    if (ActivePage < 0 || size_t(ActivePage) >= Definition.Pages.size()) return nullptr;
    return &Definition.Pages[size_t(ActivePage)];
}

const std::vector<EventCommand>& Game_Event::ActiveCommands() const {
    static const std::vector<EventCommand> kNone;
    const EventPageData* page = ActivePageData();
    return page == nullptr ? kNone : page->Commands;
}

// The second extra byte of the page, read only when there are at least three; 0 without a page.
int32_t Game_Event::ContactRangeH() const {
    const EventPageData* page = ActivePageData();
    if (page == nullptr) return 0;
    return page->ExtraBytes.size() < 3 ? 0 : page->ExtraBytes[1];
}

// The third extra byte, under the same rules as ContactRangeH.
int32_t Game_Event::ContactRangeV() const {
    const EventPageData* page = ActivePageData();
    if (page == nullptr) return 0;
    return page->ExtraBytes.size() < 3 ? 0 : page->ExtraBytes[2];
}

void Game_Event::RequestEventStart() {
    // Only a page with commands and no erase fade in progress can be started.
    if (!ActiveCommands().empty() && EraseFadeTotal == -1) StartRequested = 1;
}

void Game_Event::StartEventErase(int32_t n) {
    EraseFadeOpacity = Opacity;
    EraseFadeRemaining = EraseFadeTotal = n;
    // For n of 1 or more the opacity stays as it was (n * Opacity / n), and n of 0 or less hides
    // the event at once. UpdateEvent then fades from EraseFadeOpacity.
    Opacity = static_cast<int16_t>(int64_t(n) * Opacity / std::max(1, n));
    if (n <= 0) Opacity = 0;
}

bool Game_Event::IsSteppableEvent() const {
    // A solid event with a graphic is never steppable; otherwise the tile it stands on decides.
    if (HasGraphic() && !PassThrough) return false;
    return CurrentMap().IsTilePassable(X, Y, 0, StepOfGame(), false);
}

void Game_Event::CheckEventAutoStart() {
    if (EventStartType == kStartEventTouch && !MainInterpreterRuns()) {
        const Game_Player& player = Player();
        const int32_t pt = player.TallFootprint ? 1 : 0;
        const int32_t rh = ContactRangeH();
        const int32_t rv = ContactRangeV();
        const int32_t px = player.X;
        const int32_t py = player.Y;
        const int32_t below = rv + (TallFootprint ? 0 : pt);
        // The player must lie in the rectangle of rows Y - pt - rv to Y + rv (plus pt unless the
        // event is tall) and columns X - rh - 1 to X + rh + 1. For example, an event at (10, 10)
        // with no ranges and a short player covers X 9..11 at Y 10.
        if (Y - pt - rv <= py && py <= Y + below && X - rh - 1 <= px && px <= X + rh + 1 &&
            !IsJumping() && IsSteppableEvent()) {
            RequestEventStart();
        }
    }
    // Autorun pages request a start at every check; RequestEventStart still refuses an empty page
    // or a fading event.
    if (EventStartType == kStartAutoRun) RequestEventStart();
}

void Game_Event::TriggerEventTouch(int32_t x, int32_t y) {
    if (EventStartType != kStartEventTouch || MainInterpreterRuns()) return;
    const Game_Player& player = Player();
    const int32_t pt = player.TallFootprint ? 1 : 0;
    const int32_t rh = ContactRangeH();
    const int32_t rv = ContactRangeV();
    // This uses the same rectangle as the auto-start check, but around (x, y), extended by pt on
    // both sides, and only for events that cannot be stepped on.
    if (y - pt - rv <= player.Y && player.Y <= y + rv + pt && x - rh - 1 <= player.X &&
        player.X <= x + rh + 1 && !IsJumping() && !IsSteppableEvent()) {
        RequestEventStart();
    }
}

bool Game_Event::EventMove(int32_t d, bool turn_first) {
    // The touch test runs on the target cell when the step is blocked or the page has a contact
    // range.
    if (!IsPassable(X, Y, d) || ContactRangeH() != 0 || ContactRangeV() != 0) {
        int32_t tx = X;
        int32_t ty = Y;
        StepTarget(d, Step, tx, ty);
        TriggerEventTouch(tx, ty);
    }
    return IsStraight(d) ? MoveStraight(d, turn_first) : MoveDiagonal(d);
}

bool Game_Event::EventMoveRandom() {
    static constexpr int32_t kDirections[8] = {2, 4, 6, 8, 1, 3, 7, 9};
    const int32_t r = GameRandom(kGameRandomNext);
    const bool eight = CharacterRulesOfGame().InputDirections == 8;
    // Four-direction games use only the first four entries, so r % 4 picks 2, 4, 6 or 8.
    return EventMove(kDirections[eight ? r % 8 : r % 4], false);
}

bool Game_Event::EventMoveForward() {
    return EventMove(Direction, false);
}

bool Game_Event::EventMoveTowardPlayer() {
    const RelativePosition rel = RelativeToPlayer(*this, false);
    const int32_t dx = rel.dx;
    const int32_t dy = rel.dy;
    // No move when the relative offsets are both 0. A dy of 0 or less moves down (2), and a dx of
    // 0 or less moves right (6).
    if (dx == 0 && dy == 0) return false;
    const int32_t v = dy <= 0 ? 2 : 8;
    const int32_t h = dx <= 0 ? 6 : 4;
    if (CharacterRulesOfGame().InputDirections == 8) {
        SlideOnce = 1;
        // With eight directions the move is diagonal when both offsets differ from 0. For example,
        // down with left gives 1.
        if (dx != 0 && dy != 0)
            return EventMove(v == 2 ? (h == 4 ? 1 : 3) : (h == 4 ? 7 : 9), true);
        return EventMove(dx != 0 ? h : v, true);
    }
    int64_t ax = character_context::Abs(dx);
    int64_t ay = character_context::Abs(dy);
    // Equal distances are broken at random by lengthening one axis.
    if (ax == ay) {
        if (GameRandom(kGameRandomNext) & 1) {
            ++ay;
        } else {
            ++ax;
        }
    }
    // The longer axis goes first. If that move fails, the other axis is tried only when its offset
    // is nonzero.
    const bool vertical_first = ay > ax;
    if (EventMove(vertical_first ? v : h, true)) return true;
    if ((vertical_first ? dx : dy) != 0) return EventMove(vertical_first ? h : v, true);
    return false;
}

void Game_Event::MoveTypeRandom() {
    // Of six outcomes, four move at random, one moves forward and one resets StopTicks.
    const int32_t r = GameRandom(kGameRandomNext) % 6;
    if (r <= 3) {
        EventMoveRandom();
    } else if (r == 4) {
        EventMoveForward();
    } else {
        StopTicks = 0;
    }
}

void Game_Event::MoveTypeApproach() {
    const RelativePosition rel = RelativeToPlayer(*this, false);
    const int64_t distance =
        int64_t(character_context::Abs(rel.dx)) + character_context::Abs(rel.dy);
    // At a summed distance of 20 or more the event wanders at random.
    if (distance >= 20) {
        EventMoveRandom();
        return;
    }
    // When near: four in six move toward the player, one moves at random and one moves forward.
    const int32_t r = GameRandom(kGameRandomNext) % 6;
    if (r <= 3) {
        EventMoveTowardPlayer();
    } else if (r == 4) {
        EventMoveRandom();
    } else {
        EventMoveForward();
    }
}

void Game_Event::UpdateEvent() {
    GameState& game = Game();
    // 1. Erase fade.
    if (EraseFadeTotal != -1 && !Erased) {
        // Once the fade has run out, the event is erased and its page refreshed; SelectPage then
        // gives -1.
        if (EraseFadeRemaining < 1) {
            SetCharacterGraphic("");
            ExtraGraphics.clear();
            Erased = 1;
            RefreshEventPage(false);
        }
        EraseFadeRemaining -= character_context::TicksPerFrame();
        const int32_t total = EraseFadeTotal == 0 ? 1 : EraseFadeTotal;
        // Opacity falls linearly with the remaining ticks. For example, 30 of 60 ticks left from
        // 255 gives 127.
        const int64_t opacity = int64_t(EraseFadeRemaining) * EraseFadeOpacity / total;
        Opacity = static_cast<int16_t>(std::clamp<int64_t>(opacity, 0, 255));
    }
    // 2. Movement and effects.
    UpdateCharacter();
    // 3. Autonomous movement.
    if (!(MainInterpreterRuns() && game.state.MoveDuringEventFlag == 0)) {
        const int64_t frequency = Frequency;
        if (StopTicks > 20 * frequency * frequency) {
            if (MoveType == 1) {
                RunCustomRoute(*this);
            } else if (MoveType == 2) {
                MoveTypeRandom();
            } else if (MoveType == 3) {
                MoveTypeApproach();
            }
        }
    }
    // 4. A diagonal pixel move touches toward the player.
    if (PixelRequestX != 0 && PixelRequestY != 0) {
        const int32_t r = PixelOffsetX >= 1 ? 1 : 0;
        const int32_t u = PixelOffsetY >= 1 ? 1 : 0;
        const int32_t tx = PixelRequestX > 0 ? X + 1 : X - 1 + r;
        const int32_t ty = PixelRequestY > 0 ? Y + 1 : Y - 1 + u;
        TriggerEventTouch(tx, ty);
    }
    // 5. Looping maps.
    const Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    // Positions wrap into 0 .. 2*width - 1, and RealX shifts by the same distance. For example,
    // width 20 turns X -1 into 39 and adds 40 * chip * 2 to RealX.
    if (map.LoopHorizontal && map.MapWidth() > 0) {
        const int64_t span = 2 * int64_t(map.MapWidth());
        const int64_t wrapped = character_context::PositiveMod(X, span);
        RealX = static_cast<int32_t>(RealX + (wrapped - X) * chip * 2);
        X = static_cast<int32_t>(wrapped);
    }
    if (map.LoopVertical && map.MapHeight() > 0) {
        const int64_t span = 2 * int64_t(map.MapHeight());
        const int64_t wrapped = character_context::PositiveMod(Y, span);
        RealY = static_cast<int32_t>(RealY + (wrapped - Y) * chip * 2);
        Y = static_cast<int32_t>(wrapped);
    }
    // 6. Start checks.
    CheckEventAutoStart();
    // 7. Parallel page.
    if (!ParallelInterpreters.empty() && EraseFadeTotal == -1) {
        Game_EventInterpreter& interpreter = ParallelInterpreters.front();
        if (!interpreter.IsInterpreterRunning()) {
            // The page's commands are copied once: a page change drops this interpreter, so
            // the copy it keeps is still the page's list at every restart.
            if (interpreter.OwnCommands.empty()) interpreter.OwnCommands = ActiveCommands();
            interpreter.SetupInterpreter(&interpreter.OwnCommands, Id, -1);
        }
        interpreter.RunInterpreter();
    }
    // 8.
    PixelMoving = PixelCellChanged = 0;
    PixelRequestX = PixelRequestY = 0;
    PixelMovedX = PixelMovedY = 0;
}
