/*
 * Carries out the tile commands on the current map's state. Command 240 sets one entry of the
 * map's tile flags, or puts back the flags saved when the tile set was given; command 241 puts
 * another tile set's images, flags and tags into the map and saves its flags as the new restore
 * point; command 242 writes a chip into a rectangle of one layer of the map file and then reshapes
 * the autotile cells on and around the rectangle's edge. A layer cell holds either an autotile
 * value, (chip + 1) * 100000 plus a four-digit shape code, or an ordinary chip, chip - 32. After a
 * change each handler raises the control flags the renderer watches, adding the graphics flag only
 * in tile-list mode, and every handler returns true.
 */
#include "commands/tile_commands.h"

#include <algorithm>

#include "core/game_state.h"
#include "data/map/map_data.h"
#include "data/tileset/tileset.h"
#include "interpreter/chips/remap_index.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "map/current_map/game_current_map.h"

namespace {

// Operand of 240 that restores the flags saved at setup instead of setting one.
constexpr int32_t kRestoreChips = -1'000'000;
// Operands at or above this are resolved through GetOperandValue instead of being taken as a chip
// number.
constexpr int32_t kVariableReference = 1'000'000;
// Cell value / 100000 is the autotile block: 0 for ordinary chips, chip + 1 for autotile chips.
constexpr int32_t kAutotileBlock = 100'000;
constexpr int32_t kAutotileCount = 32;
// Shape code with every quarter 4, the shape of a cell surrounded by its own autotile.
constexpr int32_t kFullShape = 4444;

// Gives the current map a copy of tile set n; false (nothing changed) for no such set.
bool GiveMapTileset(int32_t n) {
    Game_CurrentMap& map = CurrentMap();
    if (n < 0 || n >= TilesetCount(map.Tilesets)) return false;
    map.CurrentTileset = map.Tilesets.Tilesets[size_t(n)];
    const TextList& images = map.CurrentTileset.ImageNames;
    map.TileImageName = images.empty() ? std::string() : std::string(images[0]);
    for (size_t i = 0; i < map.AutotileNames.size(); ++i)
        map.AutotileNames[i] = i + 1 < images.size() ? std::string(images[i + 1]) : std::string();
    map.TileFlags = map.CurrentTileset.Flags;
    // Saving the new flags as the setup flags makes a later restore return to this tile set's
    // settings.
    map.TileFlagsAtSetup = map.TileFlags;
    map.TileTags = map.CurrentTileset.Tags;
    return true;
}

// The tile-set index a command names: a number written in the command in the editor's chip
// numbering, or a variable's value in the numbering of the game's data.
int32_t ChipIndexOf(Game_EventInterpreter& in, int32_t operand) {
    if (operand < kVariableReference) return ConvertChipNumber(operand);
    return RemapIndex(in.GetOperandValue(operand), 1);
}

bool ListModeOn() {
    // In list mode the chip index of 240 is shifted up by one and tile changes also raise the
    // graphics flag.
    return Game().state.TileListMode == 1;
}

}  // namespace

int32_t AutotileQuarterShape(bool vertical, bool horizontal, bool diagonal) {
    // E.g. both sides and the diagonal present gives 4, neither side gives 0 whatever the
    // diagonal.
    if (vertical && horizontal) return diagonal ? 4 : 3;
    if (horizontal) return 2;
    return vertical ? 1 : 0;
}

int32_t AutotileCode(const std::array<bool, 9>& n) {
    // Edges are the odd indices and corners the even ones; a fully surrounded cell gives 4444 and
    // a lone cell 0.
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
    if (layer < 0 || layer >= kMapLayerCount || chip < 0 || chip >= chip_count) return false;
    if (x < 0 || x >= map_width || y < 0 || y >= map_height) return false;
    // Guards TileAt against a layer array whose size does not match the header's dimensions.
    if (map.Layers.size() != size_t(kMapLayerCount) * size_t(map_width) * size_t(map_height))
        return false;
    width = std::min(width, map_width - x);
    height = std::min(height, map_height - y);
    // The rectangle is clipped to the map; nothing left to paint still counts as success, with no
    // change marked.
    if (width <= 0 || height <= 0) return true;

    // E.g. chip 0 gives 104444 and chip 40 gives 8.
    const int32_t value =
        chip < kAutotileCount ? (chip + 1) * kAutotileBlock + kFullShape : chip - kAutotileCount;
    for (int32_t cy = y; cy < y + height; ++cy)
        for (int32_t cx = x; cx < x + width; ++cx) map.TileAt(layer, cx, cy) = value;

    auto inside = [&](int32_t cx, int32_t cy) {
        return cx >= 0 && cx < map_width && cy >= 0 && cy < map_height;
    };
    // One cell past each edge is included, since the neighbours of painted cells change shape too.
    for (int32_t cy = y - 1; cy <= y + height; ++cy) {
        for (int32_t cx = x - 1; cx <= x + width; ++cx) {
            if (!inside(cx, cy)) continue;
            // Inner cells are surrounded by their own autotile and keep the full shape.
            const bool inner = cx > x && cx < x + width - 1 && cy > y && cy < y + height - 1;
            if (inner) continue;
            const int32_t block = map.TileAt(layer, cx, cy) / kAutotileBlock;
            // Ordinary chips (block 0) and chip 0 (block 1) keep the value just written.
            if (block < 2) continue;
            std::array<bool, 9> same{};
            for (int32_t dy = -1; dy <= 1; ++dy) {
                for (int32_t dx = -1; dx <= 1; ++dx) {
                    const int32_t nx = cx + dx, ny = cy + dy;
                    same[size_t((dy + 1) * 3 + dx + 1)] =
                        !inside(nx, ny) || map.TileAt(layer, nx, ny) / kAutotileBlock == block;
                }
            }
            // The block is kept and only the shape digits are replaced.
            map.TileAt(layer, cx, cy) = block * kAutotileBlock + AutotileCode(same);
        }
    }
    MarkLayersChanged(map);
    return true;
}

bool ChangeTilesetChip(Game_EventInterpreter& in) {
    const int32_t operand = CommandArg(*in.CurrentCommand, 1);
    Game_CurrentMap& map = CurrentMap();
    if (operand == kRestoreChips) {
        // Restoring ignores the chip and value arguments.
        map.TileFlags = map.TileFlagsAtSetup;
    } else {
        // Nothing for an index outside the settings.
        const int32_t index = ChipIndexOf(in, operand) + (ListModeOn() ? 1 : 0);
        if (index >= 0 && size_t(index) < map.TileFlags.size())
            map.TileFlags[size_t(index)] = CommandArg(*in.CurrentCommand, 2);
    }
    // Set even when the index was out of range and nothing changed.
    Game().control.TileSetChanged = 1;
    return true;
}

bool ChangeMapTileset(Game_EventInterpreter& in) {
    const int32_t number = in.GetOperandValue(CommandArg(*in.CurrentCommand, 1));
    // An unknown tile set number changes nothing and raises no flag.
    if (!GiveMapTileset(number)) return true;
    SystemControl& control = Game().control;
    control.CellCacheValid = 0;
    control.TileSetChanged = 1;
    if (ListModeOn()) control.GraphicsChanged = 1;
    return true;
}

bool SetMapChip(Game_EventInterpreter& in) {
    const EventCommand& command = *in.CurrentCommand;
    // The command counts layers from 1, so 1 to 3 become 0 to 2; other values are refused by
    // PaintChipRectangle.
    const int32_t layer = in.GetOperandValue(CommandArg(command, 1)) - 1;
    const int32_t x = in.GetOperandValue(CommandArg(command, 2));
    const int32_t y = in.GetOperandValue(CommandArg(command, 3));
    const int32_t width = in.GetOperandValue(CommandArg(command, 4));
    const int32_t height = in.GetOperandValue(CommandArg(command, 5));
    const int32_t chip = ChipIndexOf(in, CommandArg(command, 6));
    Game_CurrentMap& map = CurrentMap();
    if (PaintChipRectangle(map.MapFile, layer, x, y, width, height, chip,
                           int32_t(map.TileFlags.size()))) {
        // The renderer's cache of non-empty cells no longer matches the layer.
        Game().control.CellCacheValid = 0;
        if (ListModeOn()) Game().control.GraphicsChanged = 1;
    }
    return true;
}
