#pragma once

// The current map's events as the call commands (210, 211) reach them: the pages of a map event
// and its start flag. The calls stay in the interpreter (a called page runs as a child
// interpreter, under the depth limit that common-event calls share), while the map sits above
// it: these functions are defined by the map library (map/event/map_event_pages.cpp).

#include <cstdint>
#include <vector>

#include "data/events/event_command.h"

// The number of pages of map event `id`, or -1 when the current map has no such event.
int32_t MapEventPageCount(int32_t id);
// Copies the commands of page `page` of map event `id` (a negative page: its active page; an
// event without an active page gives an empty list). False when there is no such page.
bool CopyMapEventPage(int32_t id, int32_t page, std::vector<EventCommand>& commands);
// Sets the start flag of map event `id` (it then starts with its active page); nothing when the
// current map has no such event.
void RequestMapEventStart(int32_t id);
