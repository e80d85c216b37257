#include "presentation/services/device_reload.h"

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/imagecache/image_cache.h"
#include "presentation/effects/screen_mask.h"
#include "presentation/services/presentation_services.h"

namespace {
// The screen-capture kind that makes both kept captures again from their kept copies.
constexpr int kRecreateKeptCaptures = 99;
// The transition mask "number" that loads the current mask again from its file.
constexpr int32_t kReloadCurrentMask = -2;
}  // namespace

void ReloadImagesAfterDeviceChange(kit::DeviceChange change) {
    // The caches and the transition buffers take the reload's mode: 0 refills in place, 1 makes
    // anew.
    const int32_t mode = change == kit::DeviceChange::kScreenModeChanged ? 1 : 0;
    // Paths are absolute (the data folder path), so no change of the current directory.
    LoadChoiceSkin();
    LoadMessageSkin();
    ReloadGraphCache(mode);
    LoadIconList();
    ReloadImageCache(mode);
    // The pictures follow the cache they show: the kept captures are made again before the
    // pictures of captures take them, and the mask goes last.
    RestartPictureMovies();
    CaptureScreenshotImage(kRecreateKeptCaptures);
    if (mode == 1) ReloadPictureImages();
    RebuildScreenMask();
    CreateTransitionBuffers(mode);
    LoadTransitionMask(kReloadCurrentMask, 0, 0);
    Game().control.TileSetChanged = 1;
}
