// The list drawing of the tile layers: every cell value names a whole image of the tile-image
// table (names, offsets, frame counts and intervals kept in the game state), animated by its own
// interval. The passes and the per-cell progress work as in the normal drawing.

#include <algorithm>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/map/map_data.h"
#include "kit/gfx/graphics.h"
#include "map/tiles/tile_map_renderer.h"

namespace {

// Cell values skipped outright by the list drawing; both are tested before an image index is
// derived from the value.
constexpr int32_t kEmptyListValue = 100000;
constexpr int32_t kEmptyListShape = 104444;

// Bounds-checked read: a tile list shorter than the name table gives the fallback, so lists of
// differing lengths are never read out of range.
int32_t ListValue(const std::vector<int32_t>& list, size_t index, int32_t fallback) {
    return index < list.size() ? list[index] : fallback;
}

// A cell counts as empty for the skip table when every layer holds the empty autotile slot.
bool CellHasContent(const MapData& tiles, int32_t cx, int32_t cy) {
    for (int layer = 0; layer < kMapLayerCount; ++layer) {
        const int32_t v = tiles.TileAt(layer, cx, cy);
        // One layer outside the empty range is enough to return early; e.g. a value of 5 on layer
        // 0 makes the cell count as content without reading the other layers.
        if (v < kAutotileBase || v > 199999) return true;
    }
    return false;
}

}  // namespace

// Builds one ListImage per tile-image name, reading offsets, frame count and interval from
// TileLists 0 to 3 at the same index. Frame count and interval are clamped to at least 1, so the
// modulo and division in DrawListLayers are defined. Each loaded size is written back into
// FurtherTileLists[0] as width * 10000 + height, e.g. 32 x 48 gives 320048. Entries with an empty
// name or a failed load keep no frames, and DrawListLayers skips those.
void TileMapRenderer::LoadListImages() {
    SystemState& state = Game().state;
    const auto& names = state.TileImageNames;
    auto& sizes = state.FurtherTileLists[0];
    ListImages.assign(names.size(), ListImage{});
    // Grown but never shrunk, so every name index can be written below.
    if (sizes.size() < names.size()) sizes.resize(names.size(), 0);
    kit::Graphics& gfx = kit::Gfx();
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i].empty()) continue;
        ListImage& image = ListImages[i];
        const int32_t frames = std::max(1, ListValue(state.TileLists[2], i, 1));
        image.x_offset = ListValue(state.TileLists[0], i, 0);
        image.y_offset = ListValue(state.TileLists[1], i, 0);
        image.interval = std::max(1, ListValue(state.TileLists[3], i, 1));
        // The image is cut into `frames` cells across and one down; a failed load leaves the entry
        // without frames.
        if (!LoadDividedGraph(frames, 1, 0, names[i])) continue;
        const int32_t entry = FindGraph(names[i]);
        // A name cached before with other divisions keeps its first cells: use what it has.
        const int32_t cells = GraphCellsAcross(entry) * GraphCellsDown(entry);
        // Frame f is taken from handle index 1 + f, so the first frame lives at index 1.
        for (int32_t f = 0; f < cells; ++f) image.frames.push_back(GraphHandle(entry, 1 + f));
        // The size comes from the first frame only; with no frames the defaults stay and are what
        // gets packed below.
        if (!image.frames.empty()) gfx.GetImageSize(image.frames[0], &image.width, &image.height);
        sizes[i] = image.width * 10000 + image.height;
    }
    // Set even when some names failed, so the drawing does not reload every frame; only Reset
    // clears it.
    ListLoaded = true;
}

// Links, per table row, the columns whose map cell has content: SkipHeads holds the first such
// column and row[table_col] holds the next, with v.end_col ending the chain. E.g. content at
// columns 2 and 5 with end_col 20 gives head 2, row[2 + offset] = 5 and row[5 + offset] = 20. A
// row outside a non-looping map keeps head end_col, so none of its cells is visited.
void TileMapRenderer::RebuildSkipTable(const SceneMap& map, const ViewRange& v, int32_t x,
                                       int32_t y, int32_t chip) {
    const int32_t W = map.Width, H = map.Height;
    for (int32_t r = v.first_row; r < v.end_row; ++r) {
        const int32_t table_row = r + v.row_offset;
        // A row past the table end stops the rebuild; later rows are left as they were.
        if (table_row < 0 || table_row >= kTileTableSize) break;
        int32_t* row = &SkipTable[size_t(table_row) * kTileTableSize];
        // Prefilled with end_col so any slot outside the chain jumps past the row's end.
        std::fill(row, row + kTileTableSize, v.end_col);
        const int32_t map_row = y / chip + r;
        const bool row_inside = map.LoopVertical || (map_row >= 0 && map_row < H);
        // Wraps into 0..H-1; adding 100 * H keeps the dividend non-negative, e.g. H = 10 and
        // map_row = -3 give cy = 7.
        const int32_t cy = ((map_row + 100 * H) % H + H) % H;
        // -1: the row's head starts the chain.
        int32_t previous = -1;
        SkipHeads[size_t(table_row)] = v.end_col;
        for (int32_t c = v.first_col; c < v.end_col && row_inside; ++c) {
            const int32_t table_col = c + v.col_offset;
            if (table_col < 0 || table_col >= kTileTableSize) continue;
            const int32_t map_col = x / chip + c;
            if (!map.LoopHorizontal && (map_col < 0 || map_col >= W)) continue;
            const int32_t cx = ((map_col + 100 * W) % W + W) % W;
            if (!CellHasContent(*map.Tiles, cx, cy)) continue;
            (previous < 0 ? SkipHeads[size_t(table_row)] : row[previous]) = c;
            previous = table_col;
        }
        // Ends the chain at the last content column.
        if (previous >= 0) row[previous] = v.end_col;
    }
}

// Mode 0 starts a frame: it applies the shake, clears the per-cell progress and rebuilds the skip
// table when its key changed. Mode 1 draws only the single row picked by DrawnRows. Each cell
// draws layers 0 to 2, and progress keeps the last drawn layer, so a later pass resumes above it.
// Returns false only for a negative tile value.
bool TileMapRenderer::DrawListLayers(const SceneMap& map, int mode, int row,
                                     const MapDrawSettings& s) {
    GameState& game = Game();
    // A zoom of zero or less draws nothing and still reports success.
    if (map.ZoomPercent <= 0) return true;
    if (!ListLoaded) RefreshTileRenderer(map);
    const int32_t chip = s.ChipSize;
    const int32_t W = map.Width, H = map.Height;
    kit::Graphics& gfx = kit::Gfx();
    if (mode == 0) {
        // Only the mode 0 pass shifts the view by the shake, so the later passes of the frame
        // reuse the shifted view.
        ViewX -= map.ShakePixelsX;
        ViewY -= map.ShakePixelsY;
        // -1 means no layer drawn yet, so each cell starts at layer 0.
        std::fill(ListProgress.begin(), ListProgress.end(), -1);
    }
    // Advances once per 20 frame counts for the autotile lookups; the list images below animate by
    // their own intervals instead.
    AnimationStep = map.FrameCounter / 20;
    game.control.TileDrawingRenderer = this;
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    const int32_t x = ViewX, y = ViewY;

    const ViewRange v = MarkedViewRange(map, s, true);

    if (mode == 0) {
        // The key holds everything the skip table depends on: the first map cell in view, the
        // range ends and offsets, the tile data address and the map size packed as W * 100000 + H.
        // A change in any of them, or a cleared CellCacheValid, forces a rebuild.
        const std::array<int64_t, 8> key{x / chip + v.first_col,
                                         y / chip + v.first_row,
                                         v.end_col,
                                         v.end_row,
                                         v.col_offset,
                                         v.row_offset,
                                         reinterpret_cast<intptr_t>(map.Tiles),
                                         int64_t{W} * 100000 + H};
        if (!skip_valid_ || key != skip_key_ || game.control.CellCacheValid == 0) {
            RebuildSkipTable(map, v, x, y, chip);
            skip_key_ = key;
            skip_valid_ = true;
            game.control.CellCacheValid = 1;
        }
    }

    const std::optional<RowSpan> rows = DrawnRows(map, v, mode, row, y, chip);
    // No row to draw, e.g. a mode 1 row outside the range, still counts as success.
    if (!rows) return true;
    const int32_t first_row = rows->first_row, end_row = rows->end_row;
    const int32_t class_count = static_cast<int32_t>(DrawClasses.size());
    // An index outside DrawClasses gives class 0, which every mode from 0 up draws.
    auto class_of = [&](int32_t index) -> int {
        return index >= 0 && index < class_count ? DrawClasses[size_t(index)] : 0;
    };
    const int32_t list_count = static_cast<int32_t>(ListImages.size());
    for (int32_t r = first_row; r < end_row; ++r) {
        const int32_t map_row = y / chip + r;
        if (!map.LoopVertical && (map_row < 0 || map_row >= H)) continue;
        const int32_t table_row = r + v.row_offset;
        if (table_row < 0 || table_row >= kTileTableSize) break;
        const int32_t cy = ((map_row + 100 * H) % H + H) % H;
        const int32_t top = r * chip - y % chip;
        const int32_t* skip = &SkipTable[size_t(table_row) * kTileTableSize];
        // Without a table (no lower pass yet) every column is visited.
        int32_t c = skip_valid_ ? SkipHeads[size_t(table_row)] : v.first_col;
        // Each step moves right, so a damaged chain still ends.
        for (int32_t guard = 0; c < v.end_col && guard < kTileTableSize; ++guard) {
            const int32_t table_col = c + v.col_offset;
            if (table_col < 0 || table_col >= kTileTableSize) break;
            // Taking the max with c + 1 moves right even when a slot holds a column at or before
            // c.
            const int32_t next = skip_valid_ ? std::max(c + 1, skip[table_col]) : c + 1;
            const int32_t map_col = x / chip + c;
            if (!map.LoopHorizontal && (map_col < 0 || map_col >= W)) {
                c = next;
                continue;
            }
            const int32_t cx = ((map_col + 100 * W) % W + W) % W;
            // Progress is indexed by table position and kept across the passes of a frame.
            int32_t& progress = ListProgress[size_t(table_row) * kTileTableSize + table_col];
            const int32_t left = c * chip - x % chip;
            // Layers drawn in an earlier pass are not drawn again.
            for (int layer = progress + 1; layer <= 2; ++layer) {
                const int32_t value = map.Tiles->TileAt(layer, cx, cy);
                // A negative value ends the whole draw, returning false after the error screen.
                if (value < 0) return ReportNegativeTileValue(value, layer, map_col, map_row);
                if (value == kEmptyListValue || value == kEmptyListShape) continue;
                // Values below kAutotileBase map to value + 33 (e.g. 5 gives index 38); larger
                // values map to value / kAutotileBase.
                const int32_t index = value < kAutotileBase ? value + 33 : value / kAutotileBase;
                if (index >= list_count || ListImages[size_t(index)].frames.empty()) continue;
                // The class is read at index + 1. If it exceeds the current mode, the cell stops
                // with progress unchanged, so this layer and those above it wait for a pass with a
                // larger mode.
                if (mode < class_of(index + 1)) break;
                progress = layer;
                const ListImage& image = ListImages[size_t(index)];
                const int32_t frame_count = static_cast<int32_t>(image.frames.size());
                // E.g. interval 4, three frames and FrameCounter 10 give 10 / 4 = 2, then 2 % 3 =
                // 2.
                const int32_t frame = (map.FrameCounter / image.interval) % frame_count;
                const int32_t handle = image.frames[size_t(std::max(0, frame))];
                // Drawn at the cell's top-left plus the image offsets at the image's own size, so
                // an image larger than a chip spreads over the neighbouring cells.
                DrawRect(handle, left + image.x_offset, top + image.y_offset, image.width,
                         image.height, map, s);
            }
            c = next;
        }
    }
    return true;
}
