/*
 * Loads tileset images and draws the tile layers with zoom, map looping and per-cell state kept
 * between passes. RefreshTileRenderer loads the images, handing list mode to LoadListImages, and
 * derives a draw class per tile from the map's tile flags. Each pass gets its view range through
 * MarkedViewRange, which caches it in the game control markers, narrows the rows with DrawnRows
 * and draws each image through DrawRect, which scales around the zoom centre. Autotile cells are
 * built from four half-chip pieces into cached chip-sized images, and queued cell draws are
 * flushed before any such build. While drawing, the renderer registers itself in the game control,
 * and its destructor clears that reference.
 */
#include "map/tiles/tile_map_renderer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/datafile/message_format.h"
#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "core/imagecache/graph_cache.h"
#include "data/map/map_data.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "messages/message_dictionary.h"

namespace {

// Values above this make AutotileCell return kNoAutotile.
constexpr int32_t kHighestAutotileValue = 3'300'000;
// Sentinel in the first draw marker telling MarkedViewRange to compute the range anew.
constexpr int32_t kRangeNotComputed = -99999;

std::string Msg(std::string_view japanese) {
    return LookupMessageText(japanese);
}

}  // namespace

// Progress tables start at -1 (no layer drawn); the skip table has one slot per table cell and one
// head per row.
TileMapRenderer::TileMapRenderer()
    : LayerProgress(size_t(kTileTableSize) * kTileTableSize, -1),
      RowsWaiting(size_t(kTileTableSize)),
      ListProgress(size_t(kTileTableSize) * kTileTableSize, -1),
      SkipTable(size_t(kTileTableSize) * kTileTableSize, 0),
      SkipHeads(size_t(kTileTableSize), 0) {
    AutotileEntries.fill(-1);
}

TileMapRenderer::~TileMapRenderer() {
    ReleaseComposed();
    // Cleared only while it still points here, so another renderer's registration is kept.
    auto& reference = Game().control.TileDrawingRenderer;
    if (reference == this) reference = nullptr;
}

const TileMapRenderer* LastDrawingTileRenderer() {
    return Game().control.TileDrawingRenderer;
}

// LoadTileImages calls this before every non-list load and Reset calls it too, so composed cells
// are never kept across an image reload.
void TileMapRenderer::ReleaseComposed() {
    composed_.clear();
    ++images_version_;
}

// After this the next list draw sees ListLoaded false and reloads, and skip_valid_ false makes the
// next mode 0 pass rebuild the skip table.
void TileMapRenderer::Reset() {
    ReleaseComposed();
    BaseImageName.clear();
    for (auto& name : AutotileImageNames) name.clear();
    BaseEntry = -1;
    BaseChipCount = 0;
    AutotileEntries.fill(-1);
    AutotileFrameCounts.fill(0);
    AutotileSquaresAcross.fill(0);
    AutotileLoaded.fill(0);
    Loaded = false;
    ListImages.clear();
    ListLoaded = false;
    skip_valid_ = false;
}

// DrawClasses grows to the tile flag count but never shrinks; flag bit 0x10 gives class 2,
// otherwise bit 0x100 gives 1, otherwise 0, so both bits set give 2. Entries past the flag count
// are reset to 0.
void TileMapRenderer::RefreshTileRenderer(const SceneMap& map) {
    LoadTileImages(map);
    ++images_version_;
    const size_t count = map.TileFlags ? map.TileFlags->size() : 0;
    if (DrawClasses.size() < count) DrawClasses.resize(count, 0);
    for (size_t i = 0; i < DrawClasses.size(); ++i) {
        const int32_t flags = i < count ? (*map.TileFlags)[i] : 0;
        DrawClasses[i] = (flags & 0x10) != 0 ? 2 : ((flags & 0x100) != 0 ? 1 : 0);
    }
}

void TileMapRenderer::LoadTileImages(const SceneMap& map) {
    const MapDrawSettings s = CurrentDrawSettings();
    // List mode loads only the list images, leaving the base and autotile state as it was.
    if (s.TileListMode == 1) {
        LoadListImages();
        return;
    }
    const int32_t chip = s.ChipSize;
    ReleaseComposed();
    BaseImageName = map.TileImageName;
    AutotileImageNames = map.AutotileNames;
    BaseEntry = -1;
    BaseChipCount = 0;
    // The base tileset is cut into chip x chip cells; on failure BaseEntry stays -1 and
    // BaseChipCount 0.
    if (!BaseImageName.empty() && LoadDividedGraph(chip, chip, 1, BaseImageName)) {
        BaseEntry = FindGraph(BaseImageName);
        BaseChipCount = GraphCellsAcross(BaseEntry) * GraphCellsDown(BaseEntry);
        int width = 0, height = 0;
        kit::Gfx().GetImageSize(GraphHandle(BaseEntry, 0), &width, &height);
        // The width must be exactly eight chips; a mismatch shows a non-fatal error screen and
        // loading goes on.
        if (width != chip * 8)
            ShowErrorScreen(
                false,
                FormatMessageText(
                    Msg("基本タイルセットの横サイズが%dピクセルになっていません！ => 横%dピクセル"),
                    {chip * 8, width}),
                Msg("「タイルセット設定」で適切なタイル用ファイルを選択してください"),
                Msg("このままでは強制終了の可能性があります。"));
        // Room for eight flags per chip row plus 32, e.g. chip 16 and height 256 give 16 * 8 + 32
        // = 160; the flags are never shrunk.
        const size_t wanted = size_t(height / chip) * 8 + 32;
        if (map.TileFlags && map.TileFlags->size() < wanted) map.TileFlags->resize(wanted, 0);
    }
    for (int slot = 0; slot < kAutotileSlots; ++slot) {
        const std::string& name = AutotileImageNames[size_t(slot)];
        AutotileEntries[size_t(slot)] = -1;
        AutotileFrameCounts[size_t(slot)] = 0;
        AutotileSquaresAcross[size_t(slot)] = 0;
        // Records that a name was given, even if the load below fails.
        AutotileLoaded[size_t(slot)] = name.empty() ? 0 : 1;
        if (name.empty()) continue;
        // Autotiles are cut into half-chip squares, which ComposedAutotile puts back together.
        if (!LoadDividedGraph(chip / 2, chip / 2, 1, name)) continue;
        const int32_t entry = FindGraph(name);
        int width = 0, height = 0;
        kit::Gfx().GetImageSize(GraphHandle(entry, 0), &width, &height);
        AutotileEntries[size_t(slot)] = entry;
        // One frame is one chip wide (two squares), e.g. width 96 with chip 32 gives three frames.
        AutotileFrameCounts[size_t(slot)] = width / chip;
        AutotileSquaresAcross[size_t(slot)] = GraphCellsAcross(entry);
        // An image under one chip wide or five chips high shows a non-fatal error, and the entry
        // stays in use.
        if (width < chip || height < chip * 5)
            ShowErrorScreen(
                false,
                FormatMessageText(Msg("オートタイル「%s」が既定値より小さいサイズです！ => 横%d x "
                                      "縦%dピクセル(既定 %d x %d)"),
                                  {name, width, height, chip, chip * 5}),
                Msg("「タイルセット設定」で適切なタイル用ファイルを選択してください"),
                Msg("このままでは強制終了の可能性があります。"));
    }
    Loaded = true;
}

// Returns a cached chip-sized image for slot, code and frame; the key packs them at bits 40 and
// 20, so code and frame must each fit in 20 bits. Each decimal digit of the code picks the piece
// row for one quarter: quarter q uses column 2 * frame + qx and row 2 * digit + qy. E.g. code
// 1234, frame 0 and quarter 3 (qx = qy = 1) use digit 4, so row 9 and column 1.
int32_t TileMapRenderer::ComposedAutotile(int slot, int32_t code, int32_t frame, int32_t chip) {
    const uint64_t key = (uint64_t(slot) << 40) | (uint64_t(code) << 20) | uint64_t(frame);
    auto it = composed_.find(key);
    if (it != composed_.end()) return it->second.get();
    // The cell is composed by draws of its own: the cells of the pass so far are drawn first,
    // in the order the pass met them.
    DrawCells();
    pass_composed_ = true;
    const int32_t entry = AutotileEntries[size_t(slot)];
    const int32_t across = AutotileSquaresAcross[size_t(slot)];
    kit::Graphics& gfx = kit::Gfx();
    kit::OwnedImage cell(gfx.CreateScreen(chip, chip, true));
    // A failed screen creation returns -1 and caches nothing, so the next call tries again.
    if (!cell.has_image()) return -1;
    bool any = false;
    {
        const kit::ScopedDrawState keep;
        gfx.SetDrawTarget(cell.get());
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        gfx.SetBrightness(255, 255, 255);
        const int32_t half = chip / 2;
        const int32_t digits[4] = {code / 1000 % 10, code / 100 % 10, code / 10 % 10, code % 10};
        for (int q = 0; q < 4; ++q) {
            const int32_t qx = q % 2, qy = q / 2;
            const int32_t column = 2 * frame + qx, row = 2 * digits[q] + qy;
            // A frame past the image width leaves that quarter empty.
            if (column >= across) continue;
            // A piece row beyond the image yields no square (the handle is -1): nothing is drawn.
            const int32_t square = GraphHandle(entry, 1 + row * across + column);
            if (square == -1) continue;
            gfx.DrawImage(qx * half, qy * half, square, true);
            any = true;
        }
    }
    // A square of no piece keeps no image; it is remembered as none.
    if (!any) cell.Reset();
    // A cell left with no pieces is cached too, so its lookup is not repeated.
    const int32_t handle = cell.get();
    composed_[key] = std::move(cell);
    return handle;
}

TileMapRenderer::ViewRange TileMapRenderer::ComputeViewRange(const SceneMap& map,
                                                             const MapDrawSettings& s,
                                                             bool zoomed_view) const {
    const int32_t chip = s.ChipSize;
    ViewRange v{};
    // Unzoomed, the range starts at -1 with offsets 1 and 2, keeping table indices non-negative,
    // and the end adds one or two cells of margin. E.g. ViewWidth 640 and chip 32 give cols = 20;
    // 640 - 21 * 32 + 32 = 0 is not positive, so end_col = 21.
    if (!zoomed_view && s.ZoomedView == 0) {
        v.first_col = -1;
        v.first_row = -1;
        v.col_offset = 1;
        v.row_offset = 2;
        const int32_t cols = (s.ViewWidth + chip - 1) / chip,
                      rows = (s.ViewHeight + chip - 1) / chip;
        v.end_col = cols + (s.ViewWidth - (cols + 1) * chip + 32 > 0 ? 2 : 1);
        v.end_row = rows + (s.ViewHeight - (rows + 1) * chip + 32 > 0 ? 2 : 1);
        return v;
    }
    // A negative ZoomedView uses a fixed range without looking at the view size.
    if (!zoomed_view && s.ZoomedView < 0) return {-1, -1, 21, 16, 1, 2};
    // Zoom is kept at least 1 for the divisions; k is the low-side margin in cells, growing below
    // 100 percent, e.g. z = 50 gives k = 2.
    const int32_t z = std::max(1, map.ZoomPercent);
    const int32_t small = std::min(z, 100);
    const int32_t k = 100 / small;
    // Per axis: first is the first cell after zooming about the centre, minus k; end adds 300 /
    // small cells. A span over 149 is recentred to 75 cells on each side, then cut to first + 149,
    // and offset is at least -first so first + offset is never negative. E.g. z = 100 gives first
    // = -1 and end = view / chip + 3.
    auto axis = [&](int32_t zoom_centre, int32_t view, int32_t screen, int32_t min_offset,
                    int32_t* first, int32_t* end, int32_t* offset) {
        *first = ((z - 100) * zoom_centre / chip) / z - k;
        *end = (((view - zoom_centre) * 100) / z + zoom_centre) / chip + 300 / small;
        // Widened to 64 bits so chip * z * end cannot overflow.
        if (screen - int64_t{chip} * z * *end / 100 + 32 > 0) *end += k + 1;
        if (*end - *first > 149) {
            const int32_t middle = (*end + *first) / 2;
            *first = middle - 75;
            *end = middle + 75;
        }
        *offset = std::max(min_offset, -*first);
        *end = std::min(*end, *first + 149);
    };
    axis(map.ZoomX, s.ViewWidth, s.ScreenWidth, 1, &v.first_col, &v.end_col, &v.col_offset);
    axis(map.ZoomY, s.ViewHeight, s.ScreenHeight, 2, &v.first_row, &v.end_row, &v.row_offset);
    return v;
}

TileMapRenderer::ViewRange TileMapRenderer::MarkedViewRange(const SceneMap& map,
                                                            const MapDrawSettings& s,
                                                            bool zoomed_view) const {
    auto& markers = Game().control.DrawMarkers;
    // Computed once until the first marker is reset to the sentinel; every pass until then shares
    // the stored range and ignores zoomed_view.
    if (markers[0] == kRangeNotComputed) {
        const ViewRange v = ComputeViewRange(map, s, zoomed_view);
        markers = {v.first_col, v.first_row, v.end_col, v.end_row, v.col_offset, v.row_offset};
    }
    return {markers[0], markers[1], markers[2], markers[3], markers[4], markers[5]};
}

std::optional<TileMapRenderer::RowSpan> TileMapRenderer::DrawnRows(const SceneMap& map,
                                                                   const ViewRange& v, int mode,
                                                                   int row, int32_t y,
                                                                   int32_t chip) const {
    // Only mode 1 narrows to one row; every other mode takes the whole range.
    if (mode != 1) return RowSpan{v.first_row, v.end_row};
    const int32_t H = map.Height;
    int32_t y_prime = y;
    // E.g. H = 10, chip 32, y = -40 and no shake: y_prime = 280, so row 12 gives r = 12 - 8 = 4.
    if (y < 0 && y + map.ShakePixelsY < 0) y_prime += H * chip;
    const int32_t r = row - y_prime / chip;
    if (r >= v.end_row) return std::nullopt;
    if (!map.LoopVertical && (y / chip + r < 0 || y / chip + r >= H)) return std::nullopt;
    return RowSpan{r, r + 1};
}

void TileMapRenderer::DrawRect(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h,
                               const SceneMap& map, const MapDrawSettings& s) const {
    kit::Graphics& gfx = kit::Gfx();
    // Window scale 1 and zoom 100 draw unscaled at the given position.
    if (s.WindowScale == 1 && map.ZoomPercent == 100) {
        gfx.DrawImage(x, y, handle, true);
        return;
    }
    const double scale = s.WindowScale, z = map.ZoomPercent;
    // Moves a scaled coordinate away from the zoom centre by (z - 100) percent, e.g. centre 100,
    // scale 1, z 200 and p 150 give 200.
    auto mx = [&](double p) { return p + (p - map.ZoomX * scale) * (z - 100) / 100; };
    auto my = [&](double p) { return p + (p - map.ZoomY * scale) * (z - 100) / 100; };
    const double x1 = mx(x * scale), x2 = mx((x + w) * scale);
    const double y1 = my(y * scale), y2 = my((y + h) * scale);
    // Smooth zoom draws at fractional positions and stretches the bottom by half a zoomed pixel;
    // otherwise the corners are truncated to integers.
    if (s.SmoothZoom == 1)
        gfx.DrawImageStretchedF(x1, y1, x2, y2 + scale * z / 100 * 0.5, handle, true);
    else
        gfx.DrawImageStretched(static_cast<int>(x1), static_cast<int>(y1), static_cast<int>(x2),
                               static_cast<int>(y2), handle, true);
}

int32_t TileMapRenderer::AutotileCell(int32_t value, int32_t chip) {
    // The slot is value / kAutotileBase - 2, the low four digits are the code, and the frame is
    // AnimationStep modulo the slot's frame count (at least 1).
    const int32_t slot = value / kAutotileBase - 2;
    if (value > kHighestAutotileValue || slot < 0 || slot >= kAutotileSlots ||
        AutotileEntries[size_t(slot)] == -1)
        return kNoAutotile;
    const int32_t frames = std::max(1, AutotileFrameCounts[size_t(slot)]);
    return ComposedAutotile(slot, value % 10000, AnimationStep % frames, chip);
}

// Queued cell draws go out in one call; while replaying they are dropped without drawing.
void TileMapRenderer::DrawCells() {
    if (cell_draws_.empty()) return;
    if (!replaying_) kit::Gfx().DrawImages(cell_draws_, true);
    cell_draws_.clear();
}

// Shows a fatal error naming the value, the 1-based layer and the map cell, then sets the run
// state and startup failure, returning false so DrawListLayers can return it directly.
bool ReportNegativeTileValue(int32_t value, int layer, int32_t map_col, int32_t map_row) {
    ShowErrorScreen(true, Msg("【エラー】"),
                    Msg("存在しないタイル番号でマップを表示しています、指定箇所を今使用中のチッ"
                        "プで上書きしてください"),
                    FormatMessageText(Msg("　=>　タイルID %d 　座標(レイヤー%d X:%d Y:%d)"),
                                      {value, layer + 1, map_col, map_row}));
    // The game cannot go on with this map: it ends with a failure status.
    GameState& game = Game();
    game.control.RunState = -1;
    game.globals.StartupFailed = true;
    return false;
}

int32_t TileMapRenderer::AutotilePiece(const SceneMap& map, int kind, int32_t value, int32_t x,
                                       int32_t y, int layer, int flag) const {
    // Uses the renderer's own frame counts and animation step.
    return AutotilePieceOf(map, &AutotileFrameCounts, AnimationStep, kind, value, x, y, layer,
                           flag);
}

// x and y are in half-chip units: the cell is (x / 2, y / 2) and the parities pick quarter q. The
// tile is read only when in bounds and the layers are large enough, otherwise v = 0. Kind 3 gives
// the piece index that ComposedAutotile draws when the image is 2 * frames squares across, i.e. 1
// + row * across + column. E.g. frames 3, f 1, digit 2 give 27 for quarter 0 and 33 for quarter 2.
int32_t AutotilePieceOf(const SceneMap& map,
                        const std::array<int32_t, kAutotileSlots>* frame_counts,
                        int32_t animation_step, int kind, int32_t value, int32_t x, int32_t y,
                        int layer, int flag) {
    int32_t v = 0;
    if (map.Tiles && layer >= 0 && layer < kMapLayerCount && x >= 0 && y >= 0 &&
        x / 2 < map.Width && y / 2 < map.Height &&
        map.Tiles->Layers.size() >= size_t(kMapLayerCount) * map.Width * map.Height)
        v = map.Tiles->TileAt(layer, x / 2, y / 2);
    const int32_t q = (x % 2) + 2 * (y % 2);
    const int32_t slot = v / kAutotileBase - 2;
    const int32_t frames =
        frame_counts && slot >= 0 && slot < kAutotileSlots ? (*frame_counts)[size_t(slot)] : 0;
    const int32_t f = animation_step % std::max(1, frames);
    const int32_t digits[4] = {v / 1000 % 10, v / 100 % 10, v / 10 % 10, v % 10};
    switch (kind) {
        case 0:
            return flag == 0 ? (v % 10000) + 1111 : digits[q] + 1;
        case 1:
            return f + 1;
        case 2:
            return frames;
        case 3: {
            if (flag == 0) return -1;
            const int32_t d = digits[q], qx = q % 2;
            return q < 2 ? 2 * (f + 2 * frames * d) + qx + 1
                         : 2 * (f + frames * (2 * d + 1)) + qx + 1;
        }
        case 4:
            return frames * 20;
        case 5:
            return value;
        default:
            return kind;
    }
}
