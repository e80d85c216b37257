#pragma once

// The image caches. GraphCache keeps the images the map scene and the text renderer draw every
// frame (tile sets, character sheets, shadows, panorama, fog, message images), each cut into
// equal cells once at load; ImageCache keeps the images of pictures by file name and division.
// LoadGraphFile loads one image without caching (window skins, icons).
//
// Names are relative to the data folder and read through the kit's file layer (folder or
// archive). Failures are reported on the error screen and leave the caches unchanged.

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "kit/gfx/owned_image.h"

struct GraphCache {
    // Image name -> entry index.
    std::map<std::string, int32_t> Names;
    // Per entry: element 0 the whole image, then the cells row by row (cell (x, y) at
    // 1 + y * across + x). The cache owns them: they go with it.
    std::vector<std::vector<kit::OwnedImage>> Handles;
    std::vector<int32_t> CellsAcross;
    std::vector<int32_t> CellsDown;
    // The PinnedGraphCells alive: while any is, the cache refuses every change.
    int32_t PinCount = 0;
};

// The cache of the running game.
GraphCache& GetGraphCache();

// Loads `name` divided into cells: with mode 1, a and b are the cell width and height in
// pixels; otherwise the counts across and down. True at once when the name is cached already
// (its first cells are kept); false for an empty name, after a reported failure, and for a name
// not cached while the cache is pinned.
bool LoadDividedGraph(int32_t a, int32_t b, int32_t mode, const std::string& name);

// Entry index of a cached name, -1 when absent.
int32_t FindGraph(const std::string& name);
// Element 0 (the whole image) or 1 + cell of an entry; -1 when out of range.
int32_t GraphHandle(int32_t entry, int32_t element);

// Every element of an entry, indexed as GraphHandle's (none for an unknown entry), held for a
// loop that looks up many cells of one entry. The elements stay valid as long as the pin lives:
// until then the cache refuses to change, so loads, reloads and releases return false and leave
// it as it was.
class PinnedGraphCells {
  public:
    explicit PinnedGraphCells(int32_t entry);
    ~PinnedGraphCells();
    PinnedGraphCells(const PinnedGraphCells&) = delete;
    PinnedGraphCells& operator=(const PinnedGraphCells&) = delete;

    size_t size() const { return cells_.size(); }
    // The handle of an element, -1 past the last.
    int32_t Handle(size_t element) const {
        return element < cells_.size() ? cells_[element].get() : -1;
    }

  private:
    std::span<const kit::OwnedImage> cells_;
};
int32_t GraphCellsAcross(int32_t entry);
int32_t GraphCellsDown(int32_t entry);

// Deletes every handle and empties the cache; false while it is pinned.
bool ReleaseGraphCache();

// Re-reads every cached file: mode 0 (the device was restored) refills each whole image in
// place so its cells stay valid; mode 1 (the screen mode changed) deletes and rebuilds every
// handle of the entry. Stops with false at the first file that cannot be opened, and does
// nothing but return false while the cache is pinned.
bool ReloadGraphCache(int32_t mode);

// Loads one image without caching; -1 for an empty name or a reported failure (quiet skips the
// missing-file report). With `cells` given and across or down above 1, `cells` receives the
// whole image followed by the cells row by row. The caller owns every handle.
int32_t LoadGraphFile(int32_t across, int32_t down, std::vector<int32_t>* cells, bool quiet,
                      const std::string& name);
