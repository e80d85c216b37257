#pragma once

// Connects the event-control and call commands of the interpreter to the current map: its map
// events (pages, start flags, erase fades, parallel interpreters), the characters that take
// forced move routes, and the held screen shown while the map is hidden.

void WireEventControlLinks();
