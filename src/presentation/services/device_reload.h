#pragma once

// What the game does when its images must be made again: after the drawing device was restored
// (images refilled in place) and after the screen mode changed (every image made anew). The kit
// reports either through its device events (kit/gfx/device_events.h); the player connects this
// reload there.

#include "kit/gfx/device_events.h"

// Reloads, in this order: the choice and message window skins, the sprite images, the icons,
// the picture images and the pictures that show them (movies restarted, the kept screen
// captures made again, after a change of screen mode every picture loaded again), the screen
// mask, the transition buffers and the current transition mask; then makes the tile renderer
// rebuild its layers on the next frame.
void ReloadImagesAfterDeviceChange(kit::DeviceChange change);
