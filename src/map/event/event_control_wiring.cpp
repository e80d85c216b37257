/*
 * Installs the interpreter's event-control links as lambdas over the current map. Each link looks
 * up the event or character by id and does nothing, or reports failure, when there is none. Page
 * counts and copies, start requests, erase fades, page refreshes and forced routes go straight to
 * that event or character. The held-screen link copies the drawing target into the held image, and
 * the interpreter visitor walks the parallel interpreters of the map events.
 */
#include "map/event/event_control_wiring.h"

#include <vector>

#include "core/game_state.h"
#include "interpreter/control/event_control_links.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "map/current_map/game_current_map.h"
#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"
#include "map/player/game_player.h"
#include "map/route/route_runner.h"

namespace {

// Copies the whole drawing target into the held screen, pixel for pixel: the draw state of the
// frame (blend, brightness, sampling) must not tint the copy, and is given back afterwards.
void HoldScreen() {
    kit::Graphics& g = kit::Gfx();
    const int held = Game().control.HeldScreen.get();
    const int source = g.DrawTarget();
    // A negative id, or a held image that is itself the drawing target, cancels the copy.
    if (held < 0 || source < 0 || held == source) return;
    // keep is built before the target switch, so the return after a failed switch also restores
    // the draw state.
    const kit::ScopedDrawState keep;
    if (!g.SetDrawTarget(held)) return;
    g.SetBlendMode(kit::BlendMode::kNone, 255);
    g.SetBrightness(255, 255, 255);
    g.SetSampling(kit::Sampling::kNearest);
    g.DrawImage(0, 0, source, false);
}

}  // namespace

void WireEventControlLinks() {
    EventControlLinks& links = ControlLinks();
    links.MapEventPageCount = [](int32_t id) {
        const Game_Event* e = FindMapEvent(id);
        // -1 tells a missing event apart from an event with no pages.
        return e == nullptr ? -1 : int32_t(e->Definition.Pages.size());
    };
    links.CopyMapEventPage = [](int32_t id, int32_t page, std::vector<EventCommand>& commands) {
        const Game_Event* e = FindMapEvent(id);
        if (e == nullptr) return false;
        if (page < 0) {
            // The active page as the event runs it; none active gives an empty list.
            commands = e->ActivePage >= 0 ? e->Commands : std::vector<EventCommand>();
            return true;
        }
        // A page number past the last one returns false and leaves commands untouched.
        if (size_t(page) >= e->Definition.Pages.size()) return false;
        commands = e->Definition.Pages[size_t(page)].Commands;
        return true;
    };
    links.RequestEventStart = [](int32_t id) {
        if (Game_Event* e = FindMapEvent(id)) e->RequestEventStart();
    };
    links.StartEventErase = [](int32_t id, int32_t frames) {
        if (Game_Event* e = FindMapEvent(id)) e->StartEventErase(frames);
    };
    links.CharacterExists = [](int32_t ref) { return FindCharacter(ref) != nullptr; };
    links.RefreshEventPage = [](int32_t id) {
        // true refreshes only the displayed page, so the active page and its start type stay as
        // they are.
        if (Game_Event* e = FindMapEvent(id)) e->RefreshEventPage(true);
    };
    links.StartForcedRoute = [](int32_t ref, const MoveRoute& route) {
        if (Game_Character* c = FindCharacter(ref)) StartForcedRoute(*c, route);
    };
    links.RunForcedRoute = [](int32_t ref) {
        if (Game_Character* c = FindCharacter(ref)) RunForcedRoute(*c);
    };
    links.HoldScreen = HoldScreen;
    // Visits only the parallel interpreters of map events, in map-event order.
    links.ForEachMapInterpreter = [](const std::function<void(Game_EventInterpreter&)>& visit) {
        for (Game_Event& e : CurrentMap().MapEvents) {
            for (Game_EventInterpreter& in : e.ParallelInterpreters) visit(in);
        }
    };
}
