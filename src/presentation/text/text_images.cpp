#include "presentation/text/text_images.h"

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "kit/files/file_layer.h"

int32_t LoadTextImage(const std::string& name) {
    if (name.empty()) return kTextImageMissing;
    // A missing file is the text's own error (with the text's origin); only a file that exists
    // goes to the cache, whose loader reports what else can go wrong.
    if (FindGraph(name) == -1 && !kit::FileExists(Game().globals.DataFolderPath + name))
        return kTextImageMissing;
    if (!LoadDividedGraph(1, 1, 0, name)) return kTextImageReported;
    const int32_t handle = GraphHandle(FindGraph(name), 1);
    return handle > 0 ? handle : 0;
}
