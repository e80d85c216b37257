#pragma once

// The current map's events as the call commands (210, 211) reach them: the pages of a map event
// and its start flag.

#include <cstdint>
#include <vector>

#include "data/events/event_command.h"

// Copies the commands of page `page` of map event `id` (a negative page: its active page; an
// event without an active page gives an empty list). False when there is no such event or page.
bool CopyMapEventPage(int32_t id, int32_t page, std::vector<EventCommand>& commands);
// Sets the start flag of map event `id` (it then starts with its active page) when the current
// map has it and it has page `page` (a negative page: any); nothing otherwise.
void RequestMapEventStart(int32_t id, int32_t page);
