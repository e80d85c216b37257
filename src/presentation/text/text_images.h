#pragma once

// Where text takes its inline images ("\img[...]") from: images of the data folder by name,
// loaded once and kept until released. The game's image cache can take this role by replacing
// the loader; until then the text renderer keeps a small cache of its own (a record of the game
// state).

#include <cstdint>
#include <functional>
#include <map>
#include <string>

struct TextImageLoader {
    // The whole image of a name relative to the data folder: a handle above 0; 0 or below when
    // the cache has the name without a usable image; -1 when the file cannot be loaded.
    std::function<int32_t(const std::string& name)> Load;
    // Forgets (and deletes) every image loaded for text.
    std::function<void()> Release;
};

TextImageLoader& TextImages();
// Puts the default loader back.
void ResetTextImageLoader();

// The default loader's cache.
struct TextImageCache {
    std::map<std::string, int32_t> handles;
};
