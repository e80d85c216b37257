#pragma once

// What the test-play overlay of the window title shows, gathered from the subsystems that own it:
// the pictures, the image caches, the sounds, the current map and the running interpreters.

#include "runtime/title/window_title.h"

TitleOverlayData GatherTitleOverlayData();
