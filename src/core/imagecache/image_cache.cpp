/*
 * Keeps picture images as a list of entries, each keyed by a name and two division counts and
 * holding one owned image and its cells. Entries are found by linear search and indexed by
 * position, so removing one shifts every later index. Release marks gathered by
 * MarkImagePurgeCandidate are acted on in one PurgeImageCache pass, which asks the caller which
 * names are still shown. Reloads re-read files after a device change and cut the cells again. An
 * entry made by RenewCachedView follows another image handle instead of a file.
 */
#include "core/imagecache/image_cache.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "core/game_state.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"

namespace {

// ASCII upper-casing for case-blind name comparison, so "a.png" and "A.PNG" match.
std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// Deletes the entry's cells and image and takes `image` (cut by CutEntryCells).
void ReplaceEntryImage(ImageCacheEntry& entry, int32_t image) {
    // Cells are cleared before the image is swapped, since they are derived from the old image.
    entry.Cells.clear();
    entry.Image.Reset(image);
}

void CutEntryCells(ImageCacheEntry& entry) {
    entry.Cells.clear();
    int width = 0, height = 0;
    kit::Gfx().GetImageSize(entry.Image.get(), &width, &height);
    entry.Width = width;
    entry.Height = height;
    // Divisions larger than the image are cut 1 x 1, as the picture loader shows them; the entry
    // keeps the requested divisions as its key. So no cell of no pixels is ever made for them.
    const bool fits = entry.DivisionAcross <= width && entry.DivisionDown <= height;
    const int32_t across = fits ? entry.DivisionAcross : 1;
    const int32_t down = fits ? entry.DivisionDown : 1;
    entry.CellWidth = width / std::max(1, across);
    entry.CellHeight = height / std::max(1, down);
    // A division of 0 or less can pass the fit test; the cell sizes then use a divisor of 1 and no
    // cells are made.
    if (across <= 0 || down <= 0) return;
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            entry.Cells.emplace_back(kit::Gfx().DeriveImage(entry.Image.get(), x * entry.CellWidth,
                                                            y * entry.CellHeight, entry.CellWidth,
                                                            entry.CellHeight));
}

}  // namespace

ImageCache& GetImageCache() {
    return Game().Part<ImageCache>();
}

int32_t FindCachedImage(const std::string& name, int32_t across, int32_t down) {
    const auto& entries = GetImageCache().Entries;
    // The first entry matching all three keys wins; the name is compared exactly.
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].Name == name && entries[i].DivisionAcross == across &&
            entries[i].DivisionDown == down)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t AddCachedImage(const std::string& name, int32_t across, int32_t down, int32_t image,
                       int32_t flags) {
    // Takes ownership of `image`. The entry is appended without any check for an existing entry
    // with the same key.
    ImageCacheEntry entry;
    entry.Name = name;
    entry.DivisionAcross = across;
    entry.DivisionDown = down;
    entry.Image.Reset(image);
    entry.Flags = flags;
    CutEntryCells(entry);
    auto& entries = GetImageCache().Entries;
    entries.push_back(std::move(entry));
    return static_cast<int32_t>(entries.size() - 1);
}

bool RenewCachedView(int32_t index, int32_t source) {
    // `index` is not range-checked; it must come from FindCachedImage or AddCachedImage.
    ImageCacheEntry& entry = GetImageCache().Entries[size_t(index)];
    // Same source as last time: the view is current and nothing is made again.
    if (entry.Source == source) return true;
    kit::Graphics& gfx = kit::Gfx();
    int width = 0, height = 0;
    if (!gfx.GetImageSize(source, &width, &height)) return false;
    // A view over the whole source image; on any failure the entry keeps its old image and Source.
    const int32_t view = gfx.DeriveImage(source, 0, 0, width, height);
    if (view == kit::kNoImage) return false;
    ReplaceEntryImage(entry, view);
    entry.Source = source;
    CutEntryCells(entry);
    return true;
}

void MarkImagePurgeCandidate(int32_t mode, int32_t picture, const std::string& name) {
    if (name.empty()) return;
    ImageCache& cache = GetImageCache();
    // Mode -1 withdraws a mark; any other mode sets one, and only mode 0 records which picture
    // asked, so a later mark with another mode keeps the earlier picture.
    if (mode == -1) {
        cache.ReleaseMarks.erase(name);
        return;
    }
    cache.ReleaseMarks[name] = 1;
    if (mode == 0) cache.ReleasingPicture[name] = picture;
}

void PurgeImageCache(const ImageStillShown& still_shown) {
    ImageCache& cache = GetImageCache();
    for (const auto& marked : cache.ReleaseMarks) {
        const std::string& name = marked.first;
        auto releasing = cache.ReleasingPicture.find(name);
        // -1 when no picture was recorded for the name.
        const int32_t picture = releasing == cache.ReleasingPicture.end() ? -1 : releasing->second;
        if (still_shown && still_shown(name, picture)) continue;
        // Only the first entry with exactly this name is removed, whatever its divisions; any
        // others with the same name stay.
        auto it = std::find_if(cache.Entries.begin(), cache.Entries.end(),
                               [&](const ImageCacheEntry& e) { return e.Name == name; });
        if (it == cache.Entries.end()) continue;
        cache.Entries.erase(it);
    }
    // Every mark is cleared, including those skipped because still shown, so those names must be
    // marked again.
    cache.ReleaseMarks.clear();
    cache.ReleasingPicture.clear();
}

void DropCachedImagesNamed(const std::string& name) {
    auto& entries = GetImageCache().Entries;
    const std::string key = Upper(name);
    // erase returns the next position, so the iterator is advanced only when nothing was removed.
    for (auto it = entries.begin(); it != entries.end();) {
        if (Upper(it->Name) == key) {
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ReloadImageCache(int32_t mode) {
    for (ImageCacheEntry& entry : GetImageCache().Entries) {
        // Movies and the runtime's own captures ("<...>") have no file to read again.
        if ((entry.Flags & kImageIsMovie) != 0 || entry.Name.starts_with("<")) continue;
        std::optional<std::string> data =
            kit::ReadWholeFile(Game().globals.DataFolderPath + entry.Name);
        // A file that can no longer be read leaves its entry as it was.
        if (!data) continue;
        std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(data->data()),
                                       data->size());
        // Mode 0 first tries to refill in place, which keeps the image handle and its existing
        // cells. Otherwise, or when that fails, a newly decoded image replaces the old one and the
        // cells are cut again.
        if (mode == 0 && kit::Gfx().ReloadImageFromMemory(entry.Image.get(), bytes)) continue;
        const int32_t image = kit::Gfx().LoadImageFromMemory(bytes);
        if (image == kit::kNoImage) continue;  // the old image stays
        ReplaceEntryImage(entry, image);
        CutEntryCells(entry);
    }
}

void ReleaseImageCache() {
    // Destroys every owned image along with the old entries, and drops all marks.
    GetImageCache() = ImageCache{};
}
