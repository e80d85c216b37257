/*
 * Keeps the map scene's divided images. LoadDividedGraph reads a file through the kit's file
 * layer, cuts it into cells and records its name, handles and counts at one shared index. Lookups
 * go by name to an index, then by index and element to a handle. A pin count shared with
 * PinnedGraphCells blocks loads, reloads and releases while any pin spans an entry's handles.
 * LoadGraphFile uses the same reading and cutting, but hands every handle to its caller instead of
 * the cache.
 */
#include "core/imagecache/graph_cache.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <span>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/errors/processing_location.h"
#include "core/errors/unreadable_image.h"
#include "core/game_state.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "messages/message_dictionary.h"

namespace {

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

// Views the string's bytes without copying; the span is valid only while `data` lives unchanged.
std::span<const uint8_t> Bytes(const std::string& data) {
    return {reinterpret_cast<const uint8_t*>(data.data()), data.size()};
}

// Case-blind test of the last four characters, so "intro.Mp4" matches; a name shorter than four
// characters never does.
bool EndsWithMovieExtension(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return tail == ".MP4" || tail == ".OGV" || tail == ".MPG" || tail == ".AVI";
}

// A change asked for while a pin holds cells would leave the pin's elements pointing at handles
// gone: it is refused.
bool Pinned(const GraphCache& cache) {
    return cache.PinCount > 0;
}

// Cuts `whole` into across x down cells, row by row, after the whole image; the list owns them
// all.
std::vector<kit::OwnedImage> CutCells(int32_t whole, int32_t across, int32_t down) {
    // The whole image goes first, so cell (x, y) lands at 1 + y * across + x.
    std::vector<kit::OwnedImage> list;
    list.emplace_back(whole);
    int width = 0, height = 0;
    kit::Gfx().GetImageSize(whole, &width, &height);
    // Cell sizes are integer quotients, so leftover pixels at the right and bottom belong to no
    // cell: a width of 100 cut 3 across gives 33-pixel cells and leaves 1 column out. With a count
    // of 0, no loop runs and the list holds only the whole image.
    const int cell_w = width / std::max(1, across), cell_h = height / std::max(1, down);
    for (int y = 0; y < down; ++y)
        for (int x = 0; x < across; ++x)
            list.emplace_back(
                kit::Gfx().DeriveImage(whole, x * cell_w, y * cell_h, cell_w, cell_h));
    return list;
}

}  // namespace

GraphCache& GetGraphCache() {
    return Game().Part<GraphCache>();
}

bool LoadDividedGraph(int32_t a, int32_t b, int32_t mode, const std::string& name) {
    GraphCache& cache = GetGraphCache();
    // Checked before the pin, so a name that is already cached succeeds even while the cache is
    // pinned.
    if (cache.Names.count(name) != 0) return true;
    if (name.empty() || Pinned(cache)) return false;
    const std::string path = Game().globals.DataFolderPath + name;
    std::optional<std::string> data = kit::ReadWholeFile(path);
    if (!data) {
        ShowErrorScreen(
            true, Msg("■LoadGraphic error:以下のファイルが見つかりません"),
            FormatMessageText(Msg("■エラー:「%s」が見つかりません\n"), {name}),
            Msg("ファイル読み込みエラー　※このままプレイを続行すると強制終了の恐れがあります"));
        return false;
    }
    const int32_t whole = kit::Gfx().LoadImageFromMemory(Bytes(*data));
    // A file that reads but does not decode is reported as a movie when its extension says so;
    // otherwise the bytes are passed to the unreadable-image report before the access error.
    if (whole == kit::kNoImage) {
        if (EndsWithMovieExtension(name)) {
            ShowErrorScreen(true, Msg("■LoadGraphic error:動画ファイルは読み込めません"), name, "");
        } else {
            ReportUnreadableImage(path, Bytes(*data));
            ShowErrorScreen(true, Msg("【アクセスエラー】ファイルにアクセスできませんでした。 "),
                            Msg("WindowsVistaの場合「管理者として実行」でゲームを起動することで問題"
                                "が解消されます。"),
                            name);
        }
        return false;
    }
    int width = 0, height = 0;
    kit::Gfx().GetImageSize(whole, &width, &height);
    // Mode 1 turns cell sizes into counts: a 256 x 128 image with a = 32 and b = 32 gives 8 across
    // and 4 down; a cell size of 0 or less gives 0.
    int32_t across = a, down = b;
    if (mode == 1) {
        across = a > 0 ? width / a : 0;
        down = b > 0 ? height / b : 0;
    }
    // Counts that cut no cell (a cell size larger than the image, a count of 0 or less) or that
    // would cut cells narrower than a pixel leave only the whole image.
    if (across <= 0 || down <= 0 || across > width || down > height) across = down = 0;
    // The new index is the current size of Handles, and Handles, CellsAcross and CellsDown each
    // grow by one, so they stay the same length.
    const int32_t index = static_cast<int32_t>(cache.Handles.size());
    cache.Names[name] = index;
    cache.Handles.push_back(CutCells(whole, across, down));
    cache.CellsAcross.push_back(across);
    cache.CellsDown.push_back(down);
    return true;
}

int32_t FindGraph(const std::string& name) {
    const GraphCache& cache = GetGraphCache();
    auto it = cache.Names.find(name);
    return it == cache.Names.end() ? -1 : it->second;
}

int32_t GraphHandle(int32_t entry, int32_t element) {
    const GraphCache& cache = GetGraphCache();
    if (entry < 0 || entry >= static_cast<int32_t>(cache.Handles.size())) return -1;
    const auto& list = cache.Handles[size_t(entry)];
    if (element < 0 || element >= static_cast<int32_t>(list.size())) return -1;
    // The cache keeps ownership; the handle is no longer valid once the entry is rebuilt or the
    // cache is released.
    return list[size_t(element)].get();
}

PinnedGraphCells::PinnedGraphCells(int32_t entry) {
    GraphCache& cache = GetGraphCache();
    // Counted even for an unknown entry, so every pin, empty or not, blocks changes until it is
    // destroyed.
    ++cache.PinCount;
    if (entry >= 0 && entry < static_cast<int32_t>(cache.Handles.size()))
        cells_ = cache.Handles[size_t(entry)];
}

PinnedGraphCells::~PinnedGraphCells() {
    GraphCache& cache = GetGraphCache();
    // Never drops below zero, for example after a reset replaced the whole cache while this pin
    // lived.
    if (cache.PinCount > 0) --cache.PinCount;
}

int32_t GraphCellsAcross(int32_t entry) {
    const GraphCache& cache = GetGraphCache();
    return entry >= 0 && entry < static_cast<int32_t>(cache.CellsAcross.size())
               ? cache.CellsAcross[size_t(entry)]
               : 0;
}

int32_t GraphCellsDown(int32_t entry) {
    const GraphCache& cache = GetGraphCache();
    return entry >= 0 && entry < static_cast<int32_t>(cache.CellsDown.size())
               ? cache.CellsDown[size_t(entry)]
               : 0;
}

bool ReleaseGraphCache() {
    if (Pinned(GetGraphCache())) return false;
    // Assigning a fresh cache destroys the owned images with the old vectors, while the record
    // keeps its address.
    GetGraphCache() = GraphCache{};
    return true;
}

bool ReloadGraphCache(int32_t mode) {
    GraphCache& cache = GetGraphCache();
    if (Pinned(cache)) return false;
    // Entries are visited in name order, so a failure midway leaves the earlier entries reloaded
    // and the later ones as they were.
    for (const auto& [name, index] : cache.Names) {
        if (name.empty()) continue;
        const std::string path = Game().globals.DataFolderPath + name;
        std::optional<std::string> data = kit::ReadWholeFile(path);
        if (!data) {
            ShowErrorScreen(
                true,
                FormatMessageText(Msg("■ReLoadGraphic error:ファイル %s が見つかりません\n%s"),
                                  {path, name}),
                Msg("ファイル読み込みエラー"), "");
            return false;
        }
        auto& list = cache.Handles[size_t(index)];
        if (mode == 0) {
            if (!list.empty() && kit::Gfx().ReloadImageFromMemory(list[0].get(), Bytes(*data)))
                continue;
            // A file that changed its size cannot be refilled in place: rebuild the entry.
        }
        // Rebuild: the old handles are deleted with the list. If the new data does not decode, the
        // entry stays empty and GraphHandle returns -1 for it, while its name and counts remain.
        list.clear();
        const int32_t whole = kit::Gfx().LoadImageFromMemory(Bytes(*data));
        if (whole != kit::kNoImage)
            list =
                CutCells(whole, cache.CellsAcross[size_t(index)], cache.CellsDown[size_t(index)]);
    }
    return true;
}

int32_t LoadGraphFile(int32_t across, int32_t down, std::vector<int32_t>* cells, bool quiet,
                      const std::string& name) {
    if (name.empty()) return -1;
    const std::string path = Game().globals.DataFolderPath + name;
    std::optional<std::string> data = kit::ReadWholeFile(path);
    if (!data) {
        // `quiet` silences only the missing-file report; a file that does not decode is always
        // reported.
        if (!quiet)
            ShowErrorScreen(false,
                            FormatMessageText(Msg("■ファイル %s (分割 %d,%d)が見つかりません\n"),
                                              {path, across, down}),
                            Msg("ファイル読み込みエラー"), "");
        return -1;
    }
    const int32_t whole = kit::Gfx().LoadImageFromMemory(Bytes(*data));
    if (whole == kit::kNoImage) {
        ReportUnreadableImage(path, Bytes(*data));
        ShowErrorScreen(false,
                        FormatMessageText(
                            Msg("【ERROR】 ファイル[ %s ]が正常に読み込めませんでした。"), {name}),
                        "", FormatProcessingLocation());
        return -1;
    }
    // Without `cells`, or with both counts at 1 or less, only the whole image is returned and
    // `cells` is left untouched.
    if (cells && (across > 1 || down > 1)) {
        int width = 0, height = 0;
        kit::Gfx().GetImageSize(whole, &width, &height);
        cells->clear();
        if (across > 0 && down > 0 && across <= width && down <= height) {
            // The caller owns them: they are handed over as plain handles.
            for (kit::OwnedImage& cell : CutCells(whole, across, down))
                cells->push_back(cell.Release());
        } else {
            // Counts that cannot be cut leave just the whole image in `cells`.
            cells->push_back(whole);
        }
    }
    return whole;
}
