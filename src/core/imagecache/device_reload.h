#pragma once

// What the runtime does when its images must be made again: after the drawing device was
// restored (mode 0, images refilled in place) and after the screen mode changed (mode 1, every
// image made anew). Both reload the window skins, the cached images and the icons, re-create
// the transition buffers and make the tile renderer rebuild its layers on the next frame.

#include <cstdint>

void ReloadImagesAfterDeviceChange(int32_t mode);
void OnDeviceRestored();
void OnScreenModeChanged();

// Registers OnDeviceRestored with the renderer (done once at start-up).
void RegisterDeviceRestoredRoutine();
