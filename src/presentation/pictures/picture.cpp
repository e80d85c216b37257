#include "presentation/pictures/picture.h"

#include <algorithm>

#include "core/game_state.h"
#include "core/imagecache/image_cache.h"

void Picture::ResetPicture() {
    // Every default lives in the field's declaration, so a fresh record is the reset.
    *this = Picture();
}

void Picture::TickPictureFrames() {
    framesLeft -= Game().globals.TicksPerFrame;
    if (framesLeft < 0) framesLeft = -1;
}

PictureList::PictureList() {
    ClearPictures(false);
}

void PictureList::ClearPictures(bool release_images) {
    pictures.clear();
    indexedCount = 0;
    samples.fill(0);
    if (release_images) ReleaseImageCache();
}

int32_t PictureList::FindPicture(int32_t n) const {
    int32_t start = 0;
    for (int32_t i = 0; i < 31 && samples[size_t(i)] < n;) {
        ++i;
        start = int32_t(int64_t(i) * indexedCount / 32);
    }
    const int32_t size = int32_t(pictures.size());
    // Samples older than the last change of the list (a copy that moved its source leaves the
    // rebuild to the next list step) may point past the answer: step back to it.
    start = std::min(start, size);
    while (start > 0 && pictures[size_t(start - 1)].number >= n) --start;
    while (start < size && pictures[size_t(start)].number < n) ++start;
    return start;
}

void PictureList::RebuildPictureIndex() {
    indexedCount = int32_t(pictures.size());
    if (indexedCount <= 0) return;
    for (int32_t i = 0; i < 31; ++i)
        samples[size_t(i)] = pictures[size_t(int64_t(indexedCount) * (i + 1) / 32)].number;
}

PictureList& LivePictures() {
    return Game().Part<PictureList>();
}
