#include "presentation/text/text_images.h"

#include "core/game_state.h"
#include "kit/gfx/graphics.h"

namespace {

TextImageLoader DefaultLoader() {
    TextImageLoader loader;
    loader.Load = [](const std::string& name) -> int32_t {
        if (name.empty()) return -1;
        TextImageCache& cache = Game().Part<TextImageCache>();
        auto found = cache.handles.find(name);
        if (found != cache.handles.end()) return found->second;
        const int handle = kit::Gfx().LoadImage(Game().globals.DataFolderPath + name);
        if (handle == kit::kNoImage) return -1;
        cache.handles[name] = handle;
        return handle;
    };
    loader.Release = [] {
        TextImageCache& cache = Game().Part<TextImageCache>();
        for (const auto& [name, handle] : cache.handles)
            if (handle > 0) kit::Gfx().DeleteImage(handle);
        cache.handles.clear();
    };
    return loader;
}

TextImageLoader& LoaderSlot() {
    static TextImageLoader loader = DefaultLoader();
    return loader;
}

}  // namespace

TextImageLoader& TextImages() {
    return LoaderSlot();
}

void ResetTextImageLoader() {
    LoaderSlot() = DefaultLoader();
}
