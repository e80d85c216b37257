/*
 * Finds the event by id on the current map. A page index is checked against the definition's page
 * list, and a negative index stands for the active page.
 */
#include "map/event/map_event_pages.h"

#include "map/current_map/map_characters.h"
#include "map/event/game_event.h"

bool CopyMapEventPage(int32_t id, int32_t page, std::vector<EventCommand>& commands) {
    const Game_Event* e = FindMapEvent(id);
    if (e == nullptr) return false;
    if (page < 0) {
        // The active page as the event runs it; none active gives an empty list.
        commands = e->ActiveCommands();
        return true;
    }
    if (size_t(page) >= e->Definition.Pages.size()) return false;
    commands = e->Definition.Pages[size_t(page)].Commands;
    return true;
}

void RequestMapEventStart(int32_t id, int32_t page) {
    Game_Event* e = FindMapEvent(id);
    // The page is only validated. The event always starts with its active page, whichever page was
    // named.
    if (e == nullptr || (page >= 0 && size_t(page) >= e->Definition.Pages.size())) return;
    e->RequestEventStart();
}
