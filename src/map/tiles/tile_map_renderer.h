#pragma once

// The tile layers of the map: base chips from the tile set's base image (8 chips a row) and
// autotiles assembled from four quarter pieces that animate. Drawing is split into three passes
// that the map scene interleaves with the character rows: mode 0 the tiles below characters,
// mode 1 one tile row of the tiles that stand above the characters of the rows above it, mode 2
// what remains. A per-cell record of the highest layer drawn lets each pass go on where the
// previous one stopped, so the three passes of a frame draw every layer of every visible cell
// once.
//
// With the tile list mode on (system value 121), cells name whole images from the tile-image
// table of the game state instead: a chip n takes list index n + 33, an autotile value v list
// index v / 100000; each image is cut into its animation frames and drawn at the cell's corner
// plus its own offsets. Runs of empty cells are jumped through a skip table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "kit/gfx/owned_image.h"
#include "map/scene/draw_context.h"
#include "map/scene/scene_frame.h"

constexpr int kTileTableSize = 200;
constexpr int kAutotileSlots = 31;
// Cell values from here on name an autotile: slot value / kAutotileBase - 2, piece codes in the
// last four digits.
constexpr int32_t kAutotileBase = 100000;

class TileMapRenderer {
  public:
    TileMapRenderer();
    ~TileMapRenderer();
    TileMapRenderer(const TileMapRenderer&) = delete;
    TileMapRenderer& operator=(const TileMapRenderer&) = delete;

    // Loads the tile images, then recomputes the draw class of every tile-set index.
    void RefreshTileRenderer(const SceneMap& map);
    void LoadTileImages(const SceneMap& map);
    // mode 0 lower pass, 1 the tile row `row` (a map row), 2 the rest. False when a negative
    // cell value stopped the game (reported on the error screen).
    bool DrawTileLayers(const SceneMap& map, int mode, int row);
    // The same with the draw settings of the frame taken already.
    bool DrawTileLayers(const SceneMap& map, int mode, int row, const MapDrawSettings& s);
    // The autotile query of the tile event command (x, y in half tiles).
    int32_t AutotilePiece(const SceneMap& map, int kind, int32_t value, int32_t x, int32_t y,
                          int layer, int flag) const;
    // Set each frame from the map scroll (pixels).
    void SetViewOrigin(int32_t x, int32_t y) {
        ViewX = x;
        ViewY = y;
    }
    // Forgets the images (the image cache was emptied); the next draw loads them again.
    void Reset();
    // How many passes drew the cells found by the pass at their place in the frame before.
    uint64_t ReusedPassCount() const { return reused_pass_count_; }

    std::string BaseImageName;
    std::array<std::string, kAutotileSlots> AutotileImageNames;
    int32_t BaseEntry = -1;  // image cache entry of the base image
    int32_t BaseChipCount = 0;
    std::array<int32_t, kAutotileSlots> AutotileEntries;
    std::array<int32_t, kAutotileSlots> AutotileFrameCounts{};
    std::array<int32_t, kAutotileSlots> AutotileSquaresAcross{};
    std::array<uint8_t, kAutotileSlots> AutotileLoaded{};
    std::vector<uint8_t> DrawClasses;
    int32_t AnimationStep = 0;
    std::vector<int32_t> LayerProgress;
    // The rows and columns of LayerProgress written since it was last cleared: a frame clears
    // only them, not the whole table (most of it lies outside any view).
    struct TableBox {
        int32_t first_row = 0, end_row = kTileTableSize;
        int32_t first_col = 0, end_col = kTileTableSize;
    };
    TableBox LayerProgressWritten;
    // Per row of LayerProgress, the columns whose cells the passes of this frame so far left
    // waiting for a later pass: the whole row before a pass reached it, none once every cell
    // drew all it draws this frame. A later pass goes past the cells outside: the layers they
    // left are empty in every pass.
    struct WaitingColumns {
        int32_t first_col = 0, end_col = kTileTableSize;
    };
    std::vector<WaitingColumns> RowsWaiting;
    int32_t ViewX = 0;
    int32_t ViewY = 0;
    // Whether the base image and the autotiles were loaded for the current names.
    bool Loaded = false;

    // List mode: per list index the image (-1 none) cut into its frames.
    struct ListImage {
        std::vector<int32_t> frames;  // frame handles, the first one first
        int32_t width = 0;            // of one frame
        int32_t height = 0;
        int32_t x_offset = 0;
        int32_t y_offset = 0;
        int32_t interval = 1;
    };
    std::vector<ListImage> ListImages;
    bool ListLoaded = false;
    std::vector<int32_t> ListProgress;
    // Per view row: the first non-empty column (SkipHeads), and at each non-empty cell's entry
    // the next one (the end column after the last).
    std::vector<int32_t> SkipTable;
    std::vector<int32_t> SkipHeads;

  private:
    struct ViewRange {
        int32_t first_col, first_row, end_col, end_row, col_offset, row_offset;
    };
    ViewRange ComputeViewRange(const SceneMap& map, const MapDrawSettings& s,
                               bool zoomed_view) const;
    // The range of this frame's drawing: computed at the frame's first draw and kept in the draw
    // markers for its later draws.
    ViewRange MarkedViewRange(const SceneMap& map, const MapDrawSettings& s,
                              bool zoomed_view) const;
    // The view rows a draw covers: the one view row of map row `row` in mode 1, the whole range
    // in the other modes; nullopt when that row is not drawn (past the range, or off a map that
    // does not loop).
    struct RowSpan {
        int32_t first_row, end_row;
    };
    std::optional<RowSpan> DrawnRows(const SceneMap& map, const ViewRange& v, int mode, int row,
                                     int32_t y, int32_t chip) const;
    // Draws `handle` at (x, y) game pixels, w x h, scaled by the window and the map zoom.
    void DrawRect(int32_t handle, int32_t x, int32_t y, int32_t w, int32_t h, const SceneMap& map,
                  const MapDrawSettings& s) const;
    // One pass of the normal drawing, in tile_layer_pass.cpp.
    struct LayerPass;
    struct RowMarks;
    struct ColumnSpan {
        int64_t first, end;
    };
    // A negative cell value met by a pass: it stops the pass and the game.
    struct NegativeCell {
        int32_t value;
        int layer;
        int32_t map_col, map_row;
    };
    // How a pass left a cell: every layer it could draw drawn, or stopped at a layer that waits
    // for a later pass or holds a negative value.
    struct CellEnd {
        enum Kind { kDone, kWaits, kNegative } kind;
        int32_t value;
        int layer;
    };
    // The view origin of a pass: the first of a frame wraps and shakes it.
    void MoveViewForPass(const SceneMap& map, int mode, int32_t chip);
    void ClearLayerProgress();
    std::optional<NegativeCell> DrawPassRows(const LayerPass& p, RowSpan rows);
    std::optional<NegativeCell> DrawPassRow(const LayerPass& p, int32_t r, int32_t map_row,
                                            int32_t table_row);
    static ColumnSpan VisitedColumns(const LayerPass& p, const WaitingColumns& waiting);
    // Widens LayerProgressWritten to the cells of the row the pass reached first.
    void NoteReachedCells(int32_t table_row, const RowMarks& marks);
    CellEnd DrawCellLayers(const LayerPass& p, size_t here, int32_t& progress, int32_t left,
                           int32_t top);
    // The class of a layer's value in this pass, or below 0 for a value the pass goes past.
    static int DrawClassOf(const LayerPass& p, int32_t value);
    void LoadListImages();
    bool DrawListLayers(const SceneMap& map, int mode, int row, const MapDrawSettings& s);
    void RebuildSkipTable(const SceneMap& map, const ViewRange& v, int32_t x, int32_t y,
                          int32_t chip);
    // A cell of autotile slot (0-based) with the four piece codes and animation frame, made
    // once from its quarters and kept; -1 when no quarter can be taken.
    int32_t ComposedAutotile(int slot, int32_t code, int32_t frame, int32_t chip);
    void ReleaseComposed();
    // The cell of an autotile value of slot 0 or above (value / 100000 at least 2), composed as
    // the animation step shows it (-1 when none); kNoAutotile when the value names no loaded
    // autotile.
    static constexpr int32_t kNoAutotile = -2;
    int32_t AutotileCell(int32_t value, int32_t chip);
    // Draws the plain cell draws the pass gathered, in order, and forgets them.
    void DrawCells();

    // Reusing the cells of a pass: everything that decides the cells a pass draws, as numbers.
    // A pass whose key is the one the pass at its place in the frame before had draws the cells
    // found then; while every pass of a frame did so, LayerProgress and RowsWaiting still hold
    // what the frame before left, and the first pass that has to find its cells again finds
    // those of the passes before it again first (without drawing them).
    using PassKey = std::array<int64_t, 40>;
    PassKey KeyOf(const SceneMap& map, const MapDrawSettings& s, const ViewRange& v, int mode,
                  int row) const;
    struct KeptPass {
        PassKey key{};
        int mode = 0, row = 0;
        // False for a pass whose cells cannot be drawn again as they are (drawn by other draws
        // than one list, or stopped by a negative value).
        bool kept = false;
        std::vector<kit::Graphics::ImageAt> cells;
    };
    // Finds the cells of one pass and draws them (none while `replaying_`).
    std::optional<NegativeCell> FindPassCells(const SceneMap& map, const MapDrawSettings& s,
                                              const ViewRange& v, int mode, int row);
    // Brings LayerProgress and RowsWaiting to what the passes of this frame so far left.
    void FindEarlierPassesAgain(const SceneMap& map, const MapDrawSettings& s, const ViewRange& v);

    // The passes of this frame, then those of the frame before past them.
    std::vector<KeptPass> kept_passes_;
    // This frame's passes so far.
    size_t pass_count_ = 0;
    // Every pass of this frame so far drew the cells kept for it.
    bool reusing_ = false;
    uint64_t reused_pass_count_ = 0;
    bool replaying_ = false;
    // The pass composed an autotile cell: its cells were drawn in more than one list.
    bool pass_composed_ = false;
    // Bumped whenever the images or draw classes the passes read are loaded or let go.
    int64_t images_version_ = 0;

    std::unordered_map<uint64_t, kit::OwnedImage> composed_;
    // The plain cell draws of the pass not drawn yet: drawn together, with the target and the
    // draw state of the pass (see Graphics::DrawImages).
    std::vector<kit::Graphics::ImageAt> cell_draws_;
    // What the skip table was built for: the view's first map column and row, the range, the
    // map; rebuilt when any of it changes.
    std::array<int64_t, 8> skip_key_{};
    bool skip_valid_ = false;
};

// Shows the error for a negative cell value and ends the game (false to the caller).
bool ReportNegativeTileValue(int32_t value, int layer, int32_t map_col, int32_t map_row);

// The renderer that drew last (it answers the autotile query); null before any draw and after
// it was destroyed.
const TileMapRenderer* LastDrawingTileRenderer();

// The autotile query on the map's cells with the given frame counts per autotile slot (none:
// every count is 0) and animation step.
int32_t AutotilePieceOf(const SceneMap& map,
                        const std::array<int32_t, kAutotileSlots>* frame_counts,
                        int32_t animation_step, int kind, int32_t value, int32_t x, int32_t y,
                        int layer, int flag);
