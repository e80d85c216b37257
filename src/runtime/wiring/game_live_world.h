#pragma once

// The live game's world as the system values and strings reach it: the current map (map/), the
// fonts, the mouse confinement and the pictures (presentation/) and the download (net/). The
// wiring connects it to the interpreter (ConnectLiveWorld).

#include "interpreter/variables/live_world.h"

LiveWorld& GameLiveWorld();
