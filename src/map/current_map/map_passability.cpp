// Tile queries of the current map: the tile-set index of a cell, the inside test, passability
// by tile flags (direction and quarter modes, with layers deferring to the layer below),
// standing tests, translucent feet, counters and tile tags.

#include <algorithm>

#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"

namespace {

bool IsOdd(int32_t v) {
    return v % 2 == 1;  // a negative coordinate is never odd
}
// This test uses the low bit, so -1 is neither even here nor odd above.
bool IsEven(int32_t v) {
    return (v & 1) == 0;
}

// Direction 2 gives the down bit, 4 left, 6 right and 8 up; any other d gives 0, which no flag
// test matches.
int32_t DirectionBit(int32_t d) {
    switch (d) {
        case 2:
            return kTileBlocksDown;
        case 4:
            return kTileBlocksLeft;
        case 6:
            return kTileBlocksRight;
        case 8:
            return kTileBlocksUp;
        default:
            return 0;
    }
}

// The quarter of a cell under (x, y) decides in quarter mode.
bool QuarterBlocks(int32_t f, int32_t x, int32_t y) {
    // Even x is the left half of a cell and even y its top half: lower left uses the left bit,
    // upper left up, upper right right, lower right down.
    if (IsEven(x) && IsOdd(y)) return (f & kTileBlocksLeft) != 0;
    if (IsEven(x) && IsEven(y)) return (f & kTileBlocksUp) != 0;
    if (IsOdd(x) && IsEven(y)) return (f & kTileBlocksRight) != 0;
    if (IsOdd(x) && IsOdd(y)) return (f & kTileBlocksDown) != 0;
    return false;
}

// value % period (period > 0), the sign following value as the % operator's does. Cells are
// asked for a coordinate within one period of the map most of the time: one subtraction then
// instead of a 64-bit division, which every drawn character's feet ask for six times a frame.
int64_t WrapOnce(int64_t value, int64_t period) {
    // With period 20, 5 stays 5, 25 gives 5 by one subtraction, and 45 gives 45 % 20 = 5.
    if (value >= 0 && value < period) return value;
    if (value >= period && value - period < period) return value - period;
    return value % period;
}

}  // namespace

int32_t Game_CurrentMap::TileIndexOfCode(int32_t code) const {
    if (code < 100000) return code + 32;
    return code / 100000 - 1;
}

int32_t Game_CurrentMap::MapTileIndex(int32_t x, int32_t y, int layer) const {
    if (!HasTiles() || layer < 0 || layer >= kMapLayerCount) return -1;
    const int64_t w2 = int64_t(MapWidth()) * 2;
    const int64_t h2 = int64_t(MapHeight()) * 2;
    // One period is added first, so coordinates down to minus one period wrap whether the map
    // loops or not. With width 10 (w2 20), x -1 becomes 19, cell 9, and x 25 becomes 45, cell 2.
    // Anything lower stays negative and gives -1.
    const int64_t cx = WrapOnce(int64_t(x) + w2, w2);
    const int64_t cy = WrapOnce(int64_t(y) + h2, h2);
    if (cx < 0 || cy < 0) return -1;
    return TileIndexOfCode(MapFile.TileAt(layer, int(cx / 2), int(cy / 2)));
}

int32_t Game_CurrentMap::FlagsOf(int32_t index) const {
    if (index < 0 || size_t(index) >= TileFlags.size()) return -1;
    return TileFlags[size_t(index)];
}

bool Game_CurrentMap::IsInsideMap(int32_t x, int32_t y, bool tall) const {
    const int64_t w2 = int64_t(MapWidth()) * 2;
    const int64_t h2 = int64_t(MapHeight()) * 2;
    const int64_t y0 = tall ? -1 : 0;
    // Columns x and x + 1 must both fit, so width 10 allows x from 0 to 18; a looping axis is
    // always inside, and tall lets y start at -1.
    const bool x_inside = LoopHorizontal || (x >= 0 && x < w2 - 1);
    const bool y_inside = LoopVertical || (y >= y0 && y < h2 - 1);
    return x_inside && y_inside;
}

bool Game_CurrentMap::IsColumnPassable(int32_t fx, int32_t fy, int32_t x, int32_t y, int32_t d,
                                       int32_t step) const {
    int layer = 0;
    // The topmost layer whose tile is not the empty index 0 is checked first, or layer 0 when all
    // are empty; a missing cell on any layer blocks.
    for (int l = kMapLayerCount - 1; l >= 0; --l) {
        const int32_t index = MapTileIndex(fx, fy, l);
        if (index == -1) return false;
        if (index != 0) {
            layer = l;
            break;
        }
    }
    for (; layer >= 0; --layer) {
        const int32_t index = MapTileIndex(fx, fy, layer);
        if (index == -1) return false;
        if (index < 0 || size_t(index) >= TileFlags.size()) return false;
        const int32_t f = TileFlags[size_t(index)];
        if (f & kTileQuarterMode) {
            // In quarter mode, a step of 2 is blocked by any quarter bit; otherwise only the
            // quarter under the foot counts.
            if (step == 2 && (f & 0x0F)) return false;
            if (QuarterBlocks(f, fx, fy)) return false;
        } else {
            // With x odd the two columns straddle a cell edge. The left one, in its cell's right
            // half, stops a move right by its right bit. The right one, in the next cell's left
            // half, stops a move left by its left bit.
            if (d == 6 && fx == x && (f & kTileBlocksRight) && IsOdd(x)) return false;
            if (d == 4 && fx == x + 1 && (f & kTileBlocksLeft) && IsOdd(x)) return false;
            if (step == 1 && (f & DirectionBit(d))) {
                // At step 1 the direction bit blocks only a move out of the cell: sideways while
                // both columns share one cell (x even), down from the lower half (foot row odd),
                // or up from the upper half.
                if ((d == 6 || d == 4) && fx == x && IsEven(x)) return false;
                if (d == 2 && IsEven(y)) return false;
                if (d == 8 && IsOdd(y)) return false;
            }
            if (step == 2 && (f & DirectionBit(d))) return false;
            if ((f & 0x0F) == 0x0F) return false;
        }
        // A layer without the defer bit decides; with it, the layer below is checked as well.
        if (!(f & kTileDefersBelow)) return true;
    }
    return true;
}

bool Game_CurrentMap::IsTilePassable(int32_t x, int32_t y, int32_t d, int32_t step,
                                     bool tall) const {
    if (!IsInsideMap(x, y, tall)) return false;
    const int32_t fy = y + 1;
    return IsColumnPassable(x, fy, x, y, d, step) && IsColumnPassable(x + 1, fy, x, y, d, step);
}

bool Game_CurrentMap::IsCellPassable(int32_t x, int32_t y) const {
    const int64_t w2 = int64_t(MapWidth()) * 2;
    const int64_t h2 = int64_t(MapHeight()) * 2;
    if (!LoopHorizontal && (x < 0 || x >= w2)) return false;
    if (!LoopVertical && (y < 0 || y >= h2)) return false;
    int layer = 0;
    for (int l = kMapLayerCount - 1; l >= 0; --l) {
        const int32_t index = MapTileIndex(x, y, l);
        if (index == -1) return false;
        if (index != 0) {
            layer = l;
            break;
        }
    }
    for (; layer >= 0; --layer) {
        const int32_t f = FlagsOf(MapTileIndex(x, y, layer));
        if (f == -1) return false;
        if ((f & 0x0F) == 0x0F) return false;
        // Deferring layers and layers above characters block only when all four bits are set; the
        // first other layer decides, by its quarter in quarter mode.
        if (!(f & kTileDefersBelow) && !(f & kTileAboveCharacters)) {
            return (f & kTileQuarterMode) ? !QuarterBlocks(f, x, y) : true;
        }
    }
    return true;
}

bool Game_CurrentMap::IsFootTranslucent(int32_t x, int32_t y) const {
    if (MapId == -1) return false;
    auto flags_at = [&](int32_t cx, int32_t cy, int layer) {
        const int32_t index = MapTileIndex(cx, cy, layer);
        if (TileFlags.empty()) return 0;
        // Any index without a flag word, -1 among them, takes the last flag word.
        if (index < 0 || size_t(index) >= TileFlags.size()) return TileFlags.back();
        return TileFlags[size_t(index)];
    };
    for (int l = kMapLayerCount - 1; l >= 0; --l) {
        if ((flags_at(x, y + 1, l) & kTileTranslucentFoot) &&
            (flags_at(x + 1, y + 1, l) & kTileTranslucentFoot)) {
            return true;
        }
    }
    return false;
}

bool Game_CurrentMap::IsCounterCell(int32_t x, int32_t y) const {
    if (MapId == -1) return false;
    auto counter = [&](int32_t index) {
        const int32_t f = FlagsOf(index);
        return f != -1 && (f & kTileCounter);
    };
    // With WholeTileStep nonzero, only the half cell (x, y) is tested, on every layer.
    if (CharacterRulesOfGame().WholeTileStep != 0) {
        for (int l = kMapLayerCount - 1; l >= 0; --l) {
            const int32_t index = MapTileIndex(x, y, l);
            if (index != -1 && counter(index)) return true;
        }
        return false;
    }
    // Otherwise a layer counts only when all six half cells exist (columns x - 1 to x + 1 on rows
    // y and y + 1) and at least one of them is a counter.
    for (int l = kMapLayerCount - 1; l >= 0; --l) {
        bool complete = true;
        bool any_counter = false;
        for (int32_t cy = y; cy <= y + 1 && complete; ++cy) {
            for (int32_t cx = x - 1; cx <= x + 1; ++cx) {
                const int32_t index = MapTileIndex(cx, cy, l);
                if (index == -1) {
                    complete = false;
                    break;
                }
                if (counter(index)) any_counter = true;
            }
        }
        if (complete && any_counter) return true;
    }
    return false;
}

int32_t Game_CurrentMap::TileTagAt(int32_t x, int32_t y) const {
    if (MapId == -1) return 0;
    auto tag_at = [&](int32_t cx, int32_t cy, int layer) -> int32_t {
        const int32_t index = MapTileIndex(cx, cy, layer);
        if (index < 0 || size_t(index) >= TileTags.size()) return 0;
        return TileTags[size_t(index)];
    };
    for (int l = kMapLayerCount - 1; l >= 0; --l) {
        const int32_t a = tag_at(x, y + 1, l);
        const int32_t b = tag_at(x + 1, y + 1, l);
        // The topmost layer with a tag under either foot decides, by the larger tag: tags 0 and 3
        // give 3.
        if (a != 0 || b != 0) return std::max(a, b);
    }
    return 0;
}
