#include "presentation/pictures/picture.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"
#include "presentation/pictures/picture_draw_cache.h"
#include "presentation/pictures/picture_image.h"

void Picture::TickPictureFrames() {
    FramesLeft -= Game().globals.TicksPerFrame;
    if (FramesLeft < 0) FramesLeft = -1;
}

PictureList::PictureList() {
    ClearPictures(false);
}

void PictureList::ClearPictures(bool release_images) {
    Pictures.clear();
    IndexedCount = 0;
    Samples.fill(0);
    if (release_images) {
        ReleaseImageCache();
        DropAllPictureImages();
        ClearPictureDrawCache();
    }
}

int32_t PictureList::FindPicture(int32_t n) const {
    // The records are sorted by number, so a binary search finds the first at or above n in
    // logarithmic time, whatever the sampled index says (it may lag behind the list within a
    // frame); with a current index the sampled walk ends on the same record.
    const auto at = std::lower_bound(Pictures.begin(), Pictures.end(), n,
                                     [](const Picture& p, int32_t v) { return p.Number < v; });
    return int32_t(at - Pictures.begin());
}

void PictureList::RebuildPictureIndex() {
    IndexedCount = int32_t(Pictures.size());
    if (IndexedCount <= 0) return;
    for (int32_t i = 0; i < 31; ++i)
        Samples[size_t(i)] = Pictures[size_t(int64_t(IndexedCount) * (i + 1) / 32)].Number;
}

PictureList& LivePictures() {
    return Game().Part<PictureList>();
}
