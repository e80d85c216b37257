/*
 * Routes both device events through one reload that runs the skin hooks, both caches, the icon
 * list and the transition buffers in a fixed order, passing the mode on to the caches and buffers.
 * Only the restore handler is registered with the kit here.
 */
#include "core/imagecache/device_reload.h"

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/imagecache/image_cache.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/gfx/device_events.h"

namespace {
// Passed as the mask argument to LoadTransitionMask, with zero coordinates, after the buffers are
// re-created.
constexpr int kReloadCurrentMask = -2;
}  // namespace

void ReloadImagesAfterDeviceChange(int32_t mode) {
    SubsystemHooks& hooks = Hooks();
    // Paths are absolute (the data folder path), so no change of the current directory.
    hooks.LoadChoiceSkin();
    hooks.LoadMessageSkin();
    ReloadGraphCache(mode);
    hooks.LoadIconList();
    ReloadImageCache(mode);
    hooks.CreateTransitionBuffers(mode);
    hooks.LoadTransitionMask(kReloadCurrentMask, 0, 0);
    // Set only after every reload above has run, so the next frame's rebuild works from the
    // reloaded handles.
    Game().control.TileSetChanged = 1;
}

void OnDeviceRestored() {
    ReloadImagesAfterDeviceChange(0);
}

void OnScreenModeChanged() {
    ReloadImagesAfterDeviceChange(1);
}

void RegisterDeviceRestoredRoutine() {
    kit::SetDeviceRestoredCallback(OnDeviceRestored);
}
