#pragma once

// Connects the core's input, hot keys and window title to the subsystems above the core: the
// input recorder of saved replays, the debug window, the message-text codes, the test-play data
// reload, and what the test-play overlay lists (image caches, sounds, interpreters, the map).
void WireInputLinks();
