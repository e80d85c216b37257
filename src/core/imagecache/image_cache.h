#pragma once

// The picture images: one entry per file name and division, shared by every picture that shows
// the same image, and given up once no picture shows it any more.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kit/gfx/owned_image.h"

// An entry owns its image and cells: they are deleted with the entry (or when replaced), and
// pictures only show them.
struct ImageCacheEntry {
    std::string Name;
    int32_t DivisionAcross = 1;
    int32_t DivisionDown = 1;
    kit::OwnedImage Image;
    std::vector<kit::OwnedImage> Cells;  // row by row
    int32_t Flags = 0;                   // bit 0 a movie, bit 1 the movie loops
    int32_t Width = 0;
    int32_t Height = 0;
    int32_t CellWidth = 0;
    int32_t CellHeight = 0;
    int32_t Source = -1;  // the kept screen capture the image is a view of; -1 for a file
};

constexpr int32_t kImageIsMovie = 1;
constexpr int32_t kMovieLoops = 2;

struct ImageCache {
    std::vector<ImageCacheEntry> Entries;  // in insertion order
    std::map<std::string, int32_t> ReleaseMarks;
    std::map<std::string, int32_t> ReleasingPicture;
};

ImageCache& GetImageCache();

// Index of the entry whose name and divisions equal the request exactly; -1 when none.
int32_t FindCachedImage(const std::string& name, int32_t across, int32_t down);
// Appends an entry for an image the picture loader made (`image` is then owned by the cache)
// and cuts its cells (none when a division is 0 or less; one cell of the whole image when a
// division is larger than the image); the new entry's index.
int32_t AddCachedImage(const std::string& name, int32_t across, int32_t down, int32_t image,
                       int32_t flags);

// Makes the entry a view of the whole of `source` (a kept screen capture made anew) and cuts its
// cells again, deleting its old handles; nothing when it is a view of `source` already. False
// when `source` is no image (the entry is left as it was).
bool RenewCachedView(int32_t index, int32_t source);

// Mode -1: the image is in use again (its mark goes); any other mode marks it, and mode 0
// records the picture that gave it up.
void MarkImagePurgeCandidate(int32_t mode, int32_t picture, const std::string& name);

// Asked per marked name: whether a picture still shows it, leaving out `releasing_picture` when
// that picture is erased. The picture list answers it.
using ImageStillShown = std::function<bool(const std::string& name, int32_t releasing_picture)>;
// Frees every marked image that no picture shows any more, then forgets all marks.
void PurgeImageCache(const ImageStillShown& still_shown);

// Drops every entry whose name equals `name` without regard to letter case.
void DropCachedImagesNamed(const std::string& name);

// Re-reads every entry's file: mode 0 refills the image in place (its cells follow); mode 1
// deletes the handles, loads the image anew and cuts the cells again. Movies and the runtime's
// own captures ("<...>") are left as they are. The pictures that show the entries follow in the
// device reload above the cache (presentation/services/device_reload.h).
void ReloadImageCache(int32_t mode);

// Deletes every image of the cache and empties it.
void ReleaseImageCache();
