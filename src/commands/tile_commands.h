#pragma once

// The map tile commands: 240 changes one chip setting of the current tile set (or restores the
// loaded settings), 241 gives the current map another tile set, 242 paints a rectangle of one
// layer with a chip and recomputes the shapes of the autotiles around it. The handlers change
// the current map directly.

#include <array>
#include <cstdint>

class Game_EventInterpreter;
struct MapData;

bool ChangeTilesetChip(Game_EventInterpreter& interpreter);  // 240
bool ChangeMapTileset(Game_EventInterpreter& interpreter);   // 241
bool SetMapChip(Game_EventInterpreter& interpreter);         // 242

// The shape digit of one quarter of an autotile cell: 0 no neighbour of the same autotile on
// either side, 1 only the vertical one, 2 only the horizontal one, 3 both sides but not the
// diagonal, 4 both sides and the diagonal.
int32_t AutotileQuarterShape(bool vertical, bool horizontal, bool diagonal);
// The four-digit shape code (top-left, top-right, bottom-left, bottom-right) of a cell from its
// 3 x 3 neighbourhood, row by row from the top-left (the centre is not read).
int32_t AutotileCode(const std::array<bool, 9>& same);

// Paints the rectangle of `layer` (0 to 2) with the tile-set index `chip` and recomputes the
// autotile shapes of the cells on and around its edge. False, with nothing changed, unless the
// layer, the chip (below `chip_count`) and the corner (x, y) are valid.
bool PaintChipRectangle(MapData& map, int32_t layer, int32_t x, int32_t y, int32_t width,
                        int32_t height, int32_t chip, int32_t chip_count);
