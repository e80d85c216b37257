#include "presentation/pictures/picture_draw_cache.h"

#include <unordered_map>

namespace {

// Layers drawn before a text not drawn since is given up (four layers a frame), and how often
// that is looked at.
constexpr uint64_t kTextLife = 4 * 120;
constexpr uint64_t kSweepEvery = 4 * 64;

struct KeptText {
    ComposedText text;
    uint64_t last_drawn = 0;
};

struct PictureDrawCache {
    std::unordered_map<int32_t, KeptText> texts;
    uint64_t layers = 0;
};

// Never destroyed: its images belong to the renderer, which outlives every other static.
PictureDrawCache& Cache() {
    static auto* cache = new PictureDrawCache();
    return *cache;
}

}  // namespace

ComposedText& KeptPictureText(int32_t number) {
    PictureDrawCache& cache = Cache();
    KeptText& kept = cache.texts[number];
    kept.last_drawn = cache.layers;
    return kept.text;
}

void AgePictureDrawCache() {
    PictureDrawCache& cache = Cache();
    if (++cache.layers % kSweepEvery != 0) return;
    std::erase_if(cache.texts, [&](const auto& entry) {
        return entry.second.last_drawn + kTextLife < cache.layers;
    });
}

void ClearPictureDrawCache() {
    Cache().texts.clear();
}
