// One pass of the normal tile drawing: the view rows the pass covers, in each the columns still
// waiting for it, in each cell the layers left after the passes before it. A layer whose class
// holds it for a later pass stops its cell there; the cell and its row are marked waiting so that
// the later pass finds them.

#include <algorithm>
#include <optional>

#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "core/screen/screen_mask_record.h"
#include "data/map/map_data.h"
#include "kit/gfx/graphics.h"
#include "map/tiles/tile_map_renderer.h"

namespace {

// A layer value the pass goes past without drawing it or waiting for it.
constexpr int kNotDrawn = -1;

}  // namespace

// What every cell of a pass reads, fixed for the pass.
struct TileMapRenderer::LayerPass {
    const SceneMap& map;
    const MapDrawSettings& s;
    const ViewRange& v;
    int mode;
    int32_t chip;
    int32_t x, y;  // the view origin
    int32_t view_col;
    int32_t x_in_chip;
    // The cells are read through their index in the map's layers: the next map column lies
    // `column_step` further, the next layer `layer_step`.
    const MapData& tiles;
    const int32_t* layers;
    size_t column_step, layer_step;
    // Unzoomed in a window of scale 1 a cell is a plain draw at its corner.
    bool plain;
    const uint8_t* classes;
    int32_t class_count;
    // The class of an autotile value of slot -1, which draws nothing.
    int empty_autotile_class;
    // The base image's cells: the pin keeps the cache from changing while the pass reads them.
    const PinnedGraphCells& base_cells;
    int32_t base_chip_count;

    int ClassOf(int32_t index) const {
        return index >= 0 && index < class_count ? classes[index] : 0;
    }
};

// What a pass learns of one row's cells as it goes: the columns it leaves waiting for a later
// pass, and the table columns it reaches for the first time this frame.
struct TileMapRenderer::RowMarks {
    WaitingColumns still_waiting = {kTileTableSize, 0};
    int32_t first_new = kTileTableSize, end_new = 0;

    void Reached(int32_t table_col) {
        first_new = std::min(first_new, table_col);
        end_new = table_col + 1;
    }
    void Waits(int32_t table_col) {
        still_waiting.first_col = std::min(still_waiting.first_col, table_col);
        still_waiting.end_col = table_col + 1;
    }
};

bool TileMapRenderer::DrawTileLayers(const SceneMap& map, int mode, int row) {
    return DrawTileLayers(map, mode, row, CurrentDrawSettings());
}

bool TileMapRenderer::DrawTileLayers(const SceneMap& map, int mode, int row,
                                     const MapDrawSettings& s) {
    SetMaskEnabled(s.TileMapMasked);
    if (!map.Tiles || map.Width <= 0 || map.Height <= 0 ||
        map.Tiles->Layers.size() < size_t(kMapLayerCount) * map.Width * map.Height)
        return true;
    if (s.TileListMode == 1) return DrawListLayers(map, mode, row, s);
    if (!Loaded || map.TileImageName != BaseImageName) RefreshTileRenderer(map);
    if (map.ZoomPercent <= 0) return true;
    MoveViewForPass(map, mode, s.ChipSize);
    AnimationStep = map.FrameCounter / 20;
    Game().control.TileDrawingRenderer = this;
    kit::Gfx().SetBlendMode(kit::BlendMode::kNone, 255);
    const ViewRange v = MarkedViewRange(map, s, false);
    if (mode == 0) {
        pass_count_ = 0;
        reusing_ = true;
    }
    const PassKey key = KeyOf(map, s, v, mode, row);
    if (reusing_ && pass_count_ < kept_passes_.size()) {
        const KeptPass& kept = kept_passes_[pass_count_];
        if (kept.kept && kept.key == key) {
            ++pass_count_;
            ++reused_pass_count_;
            if (!kept.cells.empty()) kit::Gfx().DrawImages(kept.cells, true);
            return true;
        }
    }
    if (reusing_) {
        reusing_ = false;
        FindEarlierPassesAgain(map, s, v);
    }
    kept_passes_.resize(pass_count_ + 1);
    KeptPass& kept = kept_passes_[pass_count_++];
    kept.key = key;
    kept.mode = mode;
    kept.row = row;
    kept.cells.clear();
    pass_composed_ = false;
    const std::optional<NegativeCell> stop = FindPassCells(map, s, v, mode, row);
    kept.kept = !stop && !pass_composed_ && s.WindowScale == 1 && map.ZoomPercent == 100;
    // Reported once the pass let go of the cache: the error screen may change it.
    if (stop)
        return ReportNegativeTileValue(stop->value, stop->layer, stop->map_col, stop->map_row);
    return true;
}

TileMapRenderer::PassKey TileMapRenderer::KeyOf(const SceneMap& map, const MapDrawSettings& s,
                                                const ViewRange& v, int mode, int row) const {
    const kit::Graphics& gfx = kit::Gfx();
    const MapData& tiles = *map.Tiles;
    // Every number a pass reads, or that names what it reads. The images are named by handle:
    // while the renderer and its count of deleted images stay, a handle names the same image,
    // and the recorded frame compares the pixels drawn.
    return {
        int64_t(gfx.Serial()),
        int64_t(gfx.DeletedImageCount()),
        images_version_,
        BaseEntry,
        BaseChipCount,
        int64_t(DrawClasses.size()),
        int64_t(reinterpret_cast<intptr_t>(&tiles)),
        int64_t(reinterpret_cast<intptr_t>(tiles.Layers.data())),
        int64_t(tiles.Layers.size()),
        int64_t(tiles.LayersVersion),
        int64_t(tiles.Head.Width),
        int64_t(tiles.Head.Height),
        map.Width,
        map.Height,
        map.LoopHorizontal,
        map.LoopVertical,
        map.ZoomPercent,
        map.ZoomX,
        map.ZoomY,
        map.ShakePixelsX,
        map.ShakePixelsY,
        ViewX,
        ViewY,
        AnimationStep,
        s.ChipSize,
        s.WindowScale,
        s.SmoothZoom,
        s.ZoomedView,
        s.ViewWidth,
        s.ViewHeight,
        s.ScreenWidth,
        s.ScreenHeight,
        v.first_col,
        v.first_row,
        v.end_col,
        v.end_row,
        v.col_offset,
        v.row_offset,
        mode,
        row,
    };
}

std::optional<TileMapRenderer::NegativeCell> TileMapRenderer::FindPassCells(
    const SceneMap& map, const MapDrawSettings& s, const ViewRange& v, int mode, int row) {
    const int32_t chip = s.ChipSize;
    const int32_t x = ViewX, y = ViewY;
    const std::optional<RowSpan> rows = DrawnRows(map, v, mode, row, y, chip);
    if (!rows) return std::nullopt;
    const PinnedGraphCells base_cells(BaseEntry);
    const MapData& tiles = *map.Tiles;
    const LayerPass pass = {
        .map = map,
        .s = s,
        .v = v,
        .mode = mode,
        .chip = chip,
        .x = x,
        .y = y,
        .view_col = x / chip,
        .x_in_chip = x % chip,
        .tiles = tiles,
        .layers = tiles.Layers.data(),
        .column_step = tiles.TileIndex(0, 1, 0) - tiles.TileIndex(0, 0, 0),
        .layer_step = tiles.TileIndex(1, 0, 0) - tiles.TileIndex(0, 0, 0),
        .plain = s.WindowScale == 1 && map.ZoomPercent == 100,
        .classes = DrawClasses.data(),
        .class_count = static_cast<int32_t>(DrawClasses.size()),
        .empty_autotile_class = DrawClasses.empty() ? 0 : DrawClasses[0],
        .base_cells = base_cells,
        .base_chip_count = BaseChipCount,
    };
    const std::optional<NegativeCell> stop = DrawPassRows(pass, *rows);
    if (!replaying_ && !cell_draws_.empty()) kept_passes_[pass_count_ - 1].cells = cell_draws_;
    DrawCells();
    return stop;
}

void TileMapRenderer::FindEarlierPassesAgain(const SceneMap& map, const MapDrawSettings& s,
                                             const ViewRange& v) {
    ClearLayerProgress();
    // The passes before drew their kept cells: with the same key they find the same again.
    replaying_ = true;
    for (size_t i = 0; i < pass_count_; ++i)
        FindPassCells(map, s, v, kept_passes_[i].mode, kept_passes_[i].row);
    replaying_ = false;
}

void TileMapRenderer::MoveViewForPass(const SceneMap& map, int mode, int32_t chip) {
    const int32_t map_h_px = map.Height * chip;
    if (mode != 0) {
        ViewY %= map_h_px;
        return;
    }
    // The first pass of a frame: the origin is wrapped onto the map and shaken.
    int32_t y = ViewY;
    if (y < 0) y += map_h_px;
    y %= map_h_px;
    ViewY = y - map.ShakePixelsY;
    ViewX -= map.ShakePixelsX;
}

void TileMapRenderer::ClearLayerProgress() {
    TableBox& box = LayerProgressWritten;
    for (int32_t r = box.first_row; r < box.end_row; ++r) {
        const auto row = LayerProgress.begin() + ptrdiff_t(r) * kTileTableSize;
        std::fill(row + box.first_col, row + box.end_col, -1);
    }
    box = {kTileTableSize, 0, kTileTableSize, 0};
    std::fill(RowsWaiting.begin(), RowsWaiting.end(), WaitingColumns{});
}

std::optional<TileMapRenderer::NegativeCell> TileMapRenderer::DrawPassRows(const LayerPass& p,
                                                                           RowSpan rows) {
    for (int32_t r = rows.first_row; r < rows.end_row; ++r) {
        const int32_t map_row = p.y / p.chip + r;
        if (!p.map.LoopVertical && (map_row < 0 || map_row >= p.map.Height)) continue;
        const int32_t table_row = r + p.v.row_offset;
        if (table_row < 0 || table_row >= kTileTableSize) break;
        if (auto stop = DrawPassRow(p, r, map_row, table_row)) return stop;
    }
    return std::nullopt;
}

[[gnu::always_inline]] inline TileMapRenderer::ColumnSpan TileMapRenderer::VisitedColumns(
    const LayerPass& p, const WaitingColumns& waiting) {
    const ViewRange& v = p.v;
    // Inside the range, with their table column inside the table and among the row's waiting
    // cells, and on the map unless it loops.
    ColumnSpan span = {
        std::max<int64_t>(
            {v.first_col, int64_t{waiting.first_col} - v.col_offset, -int64_t{v.col_offset}}),
        std::min<int64_t>({v.end_col, int64_t{waiting.end_col} - v.col_offset,
                           int64_t{kTileTableSize} - v.col_offset}),
    };
    if (!p.map.LoopHorizontal) {
        span.first = std::max<int64_t>(span.first, -int64_t{p.view_col});
        span.end = std::min<int64_t>(span.end, int64_t{p.map.Width} - p.view_col);
    }
    return span;
}

[[gnu::always_inline]] inline int TileMapRenderer::DrawClassOf(const LayerPass& p, int32_t value) {
    if (value < kAutotileBase) return value < p.base_chip_count ? p.ClassOf(value + 32) : kNotDrawn;
    // Slot -1: never drawn, but its class holds the cell back all the same.
    if (value < 2 * kAutotileBase)
        return p.mode < p.empty_autotile_class ? p.empty_autotile_class : kNotDrawn;
    return p.ClassOf(value / kAutotileBase - 1);
}

// Per layer of every cell the pass visits: kept in line with the walk of the row, as one loop.
[[gnu::always_inline]] inline TileMapRenderer::CellEnd TileMapRenderer::DrawCellLayers(
    const LayerPass& p, size_t here, int32_t& progress, int32_t left, int32_t top) {
    for (int layer = progress + 1; layer <= 2; ++layer) {
        const int32_t value = p.layers[here + size_t(layer) * p.layer_step];
        if (value < 0) return {CellEnd::kNegative, value, layer};
        const int draw_class = DrawClassOf(p, value);
        if (draw_class == kNotDrawn) continue;
        if (p.mode < draw_class) return {CellEnd::kWaits, value, layer};
        const int32_t handle = value < kAutotileBase ? p.base_cells.Handle(size_t(value) + 1)
                                                     : AutotileCell(value, p.chip);
        if (handle == kNoAutotile) continue;
        progress = layer;
        if (handle == -1) continue;
        if (p.plain)
            cell_draws_.push_back({left, top, handle});
        else
            DrawRect(handle, left, top, p.chip, p.chip, p.map, p.s);
    }
    return {CellEnd::kDone, 0, 0};
}

std::optional<TileMapRenderer::NegativeCell> TileMapRenderer::DrawPassRow(const LayerPass& p,
                                                                          int32_t r,
                                                                          int32_t map_row,
                                                                          int32_t table_row) {
    WaitingColumns& waiting = RowsWaiting[size_t(table_row)];
    if (waiting.first_col >= waiting.end_col) return std::nullopt;
    const ColumnSpan columns = VisitedColumns(p, waiting);
    const int32_t W = p.map.Width, H = p.map.Height;
    const int32_t cy = ((map_row + 100 * H) % H + H) % H;
    const int32_t top = r * p.chip - p.y % p.chip;
    int32_t cx = int32_t(((p.view_col + columns.first) % W + W) % W);
    size_t cell_index = p.tiles.TileIndex(0, cx, cy);
    int32_t* const progress_row = LayerProgress.data() + size_t(table_row) * kTileTableSize;
    // Read once: the writes of the walk below could otherwise be taken to change them.
    const int32_t col_offset = p.v.col_offset, chip = p.chip, x_in_chip = p.x_in_chip;
    const size_t column_step = p.column_step, row_start = p.tiles.TileIndex(0, 0, cy);
    RowMarks marks;
    for (int32_t c = int32_t(columns.first); c < columns.end; ++c) {
        const int32_t table_col = c + col_offset;
        const size_t here = cell_index;
        if (++cx == W) {
            cx = 0;
            cell_index = row_start;
        } else {
            cell_index += column_step;
        }
        int32_t& progress = progress_row[table_col];
        // Every layer of the cell was drawn by an earlier pass of this frame.
        if (progress >= 2) continue;
        if (progress < 0) marks.Reached(table_col);
        const CellEnd end = DrawCellLayers(p, here, progress, c * chip - x_in_chip, top);
        if (end.kind == CellEnd::kWaits) {
            marks.Waits(table_col);
        } else if (end.kind == CellEnd::kNegative) {
            NoteReachedCells(table_row, marks);
            return NegativeCell{end.value, end.layer, p.view_col + c, map_row};
        }
    }
    NoteReachedCells(table_row, marks);
    waiting = marks.still_waiting;
    return std::nullopt;
}

void TileMapRenderer::NoteReachedCells(int32_t table_row, const RowMarks& marks) {
    if (marks.first_new >= marks.end_new) return;
    TableBox& box = LayerProgressWritten;
    box.first_row = std::min(box.first_row, table_row);
    box.end_row = std::max(box.end_row, table_row + 1);
    box.first_col = std::min(box.first_col, marks.first_new);
    box.end_col = std::max(box.end_col, marks.end_new);
}
