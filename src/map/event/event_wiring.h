#pragma once

// Connects the map events, the player and the routes to the frame loop, to the current map and
// to the interpreters: event updates, started events for the main interpreter, forced routes,
// the player's update and input passes, its step record and the view that follows it, and the
// key-input boxes of parallel pages.

void WireEventsAndPlayer();

// The string-input boxes of the map events' parallel pages, in map-event order (the frame draws
// them near its end).
void DrawParallelPageStringInputs();
