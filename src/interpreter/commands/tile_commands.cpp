/*
 * Carries out the event commands that change tiles. ChangeTilesetChip sets or restores one chip
 * setting of the current map's tile set. ChangeMapTileset swaps in another tile set. SetMapChip
 * paints one chip over a rectangle of a map layer. Autotile chips are stored as a block number
 * plus a four-digit shape code; after painting, the edge of the rectangle and the ring around it
 * are reshaped so autotiles join their neighbours. The map, its tile set and its chip count come
 * through WorldLinks, and a change that takes place raises flags in the game's control record.
 */
#include "interpreter/commands/tile_commands.h"

#include <algorithm>

#include "core/game_state.h"
#include "data/map/map_data.h"
#include "data/tileset/tileset.h"
#include "interpreter/chips/remap_index.h"
#include "interpreter/commands/world_commands.h"
#include "interpreter/interpreter/game_event_interpreter.h"

namespace {

// Operand of the chip-change command that restores all chips instead of setting one.
constexpr int32_t kRestoreChips = -1'000'000;
// Operands at or above this name a variable whose value gives the index; smaller operands are chip
// numbers written in the command.
constexpr int32_t kVariableReference = 1'000'000;
// A painted autotile cell holds (chip + 1) times this plus a shape code below it; any other chip
// is stored as the chip minus 32.
constexpr int32_t kAutotileBlock = 100'000;
constexpr int32_t kAutotileCount = 32;
// All four quarter shapes are 4: every quarter joins its neighbours, as a cell inside the painted
// area does.
constexpr int32_t kFullShape = 4444;

// The tile-set index a command names: a number written in the command in the editor's chip
// numbering, or a variable's value in the numbering of the game's data.
int32_t ChipIndexOf(Game_EventInterpreter& in, int32_t operand) {
    if (operand < kVariableReference) return ConvertChipNumber(operand);
    return RemapIndex(in.GetOperandValue(operand), 1);
}

bool ListModeOn() {
    return Game().state.TileListMode == 1;
}

}  // namespace

// Gives the shape of one quarter from its two side neighbours and the corner between them. The
// result is 0 when none is alike, 1 for the vertical side only, 2 for the horizontal side only, 3
// for both sides without the corner, and 4 for all three.
int32_t AutotileQuarterShape(bool vertical, bool horizontal, bool diagonal) {
    if (vertical && horizontal) return diagonal ? 4 : 3;
    if (horizontal) return 2;
    return vertical ? 1 : 0;
}

// n is the 3 by 3 neighbourhood in row order; n[4] is the cell itself and is not read. The digits
// are the top-left, top-right, bottom-left and bottom-right quarters. Example: with only top and
// left alike and the corner not, the quarters are 3, 1, 2 and 0, giving 3120.
int32_t AutotileCode(const std::array<bool, 9>& n) {
    const bool top = n[1], left = n[3], right = n[5], bottom = n[7];
    return AutotileQuarterShape(top, left, n[0]) * 1000 +
           AutotileQuarterShape(top, right, n[2]) * 100 +
           AutotileQuarterShape(bottom, left, n[6]) * 10 +
           AutotileQuarterShape(bottom, right, n[8]);
}

bool PaintChipRectangle(MapData& map, int32_t layer, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t chip, int32_t chip_count) {
    const int32_t map_width = map.Head.Width;
    const int32_t map_height = map.Head.Height;
    // An out-of-range layer, chip or start corner, or a cell buffer whose size is not layers ×
    // width × height, paints nothing and returns false, so the caller keeps its caches.
    if (layer < 0 || layer >= kMapLayerCount || chip < 0 || chip >= chip_count) return false;
    if (x < 0 || x >= map_width || y < 0 || y >= map_height) return false;
    if (map.Layers.size() != size_t(kMapLayerCount) * size_t(map_width) * size_t(map_height))
        return false;
    // The rectangle is cut at the map's right and bottom edges. A width or height of zero or less
    // still returns true after painting nothing.
    width = std::min(width, map_width - x);
    height = std::min(height, map_height - y);
    if (width <= 0 || height <= 0) return true;

    // Example: chip 5 gives 604444 and chip 40 gives 8.
    const int32_t value =
        chip < kAutotileCount ? (chip + 1) * kAutotileBlock + kFullShape : chip - kAutotileCount;
    for (int32_t cy = y; cy < y + height; ++cy)
        for (int32_t cx = x; cx < x + width; ++cx) map.TileAt(layer, cx, cy) = value;

    auto inside = [&](int32_t cx, int32_t cy) {
        return cx >= 0 && cx < map_width && cy >= 0 && cy < map_height;
    };
    // Reshapes only the rectangle's edge cells and the one-cell ring around it. Shapes read only
    // neighbour blocks, and reshaping never changes a block, so the walk order does not matter.
    for (int32_t cy = y - 1; cy <= y + height; ++cy) {
        for (int32_t cx = x - 1; cx <= x + width; ++cx) {
            if (!inside(cx, cy)) continue;
            // Inner cells are surrounded by their own autotile and keep the full shape.
            const bool inner = cx > x && cx < x + width - 1 && cy > y && cy < y + height - 1;
            if (inner) continue;
            const int32_t block = map.TileAt(layer, cx, cy) / kAutotileBlock;
            // Blocks 0 and 1 (values of non-autotile chips and of chip 0) keep their value.
            if (block < 2) continue;
            std::array<bool, 9> same{};
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = cx + dx, ny = cy + dy;
                    // A neighbour off the map counts as alike, so autotiles join toward the map's
                    // edge.
                    same[size_t((dy + 1) * 3 + dx + 1)] =
                        !inside(nx, ny) || map.TileAt(layer, nx, ny) / kAutotileBlock == block;
                }
            }
            map.TileAt(layer, cx, cy) = block * kAutotileBlock + AutotileCode(same);
        }
    }
    return true;
}

bool ChangeTilesetChip(Game_EventInterpreter& in) {
    const int32_t operand = CommandArg(*in.CurrentCommand, 1);
    WorldLinkTable& world = WorldLinks();
    if (operand == kRestoreChips) {
        world.RestoreTilesetChips();
    } else {
        const int32_t index = ChipIndexOf(in, operand) + (ListModeOn() ? 1 : 0);
        world.SetTilesetChip(index, CommandArg(*in.CurrentCommand, 2));
    }
    // Set both after a restore and after a single setting.
    Game().control.TileSetChanged = 1;
    return true;
}

bool ChangeMapTileset(Game_EventInterpreter& in) {
    const int32_t number = in.GetOperandValue(CommandArg(*in.CurrentCommand, 1));
    // For a set that does not exist, no flag is raised.
    if (!WorldLinks().ChangeMapTileset(number)) return true;
    SystemControl& control = Game().control;
    control.CellCacheValid = 0;
    control.TileSetChanged = 1;
    if (ListModeOn()) control.GraphicsChanged = 1;
    return true;
}

bool SetMapChip(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    // The command counts layers from 1.
    const int32_t layer = in.GetOperandValue(CommandArg(command, 1)) - 1;
    const int32_t x = in.GetOperandValue(CommandArg(command, 2));
    const int32_t y = in.GetOperandValue(CommandArg(command, 3));
    const int32_t width = in.GetOperandValue(CommandArg(command, 4));
    const int32_t height = in.GetOperandValue(CommandArg(command, 5));
    const int32_t chip = ChipIndexOf(in, CommandArg(command, 6));
    WorldLinkTable& world = WorldLinks();
    MapData* map = world.CurrentMapData();
    // Without a current map, the command does nothing and the event goes on.
    if (map == nullptr) return true;
    if (PaintChipRectangle(*map, layer, x, y, width, height, chip, world.TilesetChipCount())) {
        // The renderer's cache of non-empty cells no longer matches the layer.
        Game().control.CellCacheValid = 0;
        if (ListModeOn()) Game().control.GraphicsChanged = 1;
    }
    return true;
}
