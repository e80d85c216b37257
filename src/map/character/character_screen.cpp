// Where a character appears in the view: pixel coordinates from the real position and the map
// scroll, with the jump arc, the lift, the shake and the wrap of looping maps.

#include <algorithm>
#include <cstdlib>

#include "core/game_state.h"
#include "map/character/game_character.h"
#include "map/current_map/game_current_map.h"

namespace {

// Quarter pixels to pixels, rounding away from the scroll origin as the view does.
int64_t ToPixels(int64_t s) {
    return s >= 0 ? (s + 3) / 4 : (s + 1) / 4;
}

// Adds `period` until value is at least `floor` (period > 0).
int64_t RaiseTo(int64_t value, int64_t floor, int64_t period) {
    if (period <= 0 || value >= floor) return value;
    const int64_t steps = (floor - value + period - 1) / period;
    return value + steps * period;
}

// The lowest screen row that sprites of an extended, zoomed-out view may use.
int64_t ViewFloor() {
    if (Game().state.ZoomedOutMapDisplay <= 0) return 0;
    const int64_t m = Game().control.DrawMarkers[1];
    return std::min<int64_t>(0, int64_t(MapChipSize()) * (m + 1) * 4);
}

}  // namespace

int32_t Game_Character::CharacterScreenX(bool wrap) const {
    const Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    int64_t x = ToPixels(int64_t(RealX) - map.MapScrollX) + chip / 2;
    const int64_t width = int64_t(map.MapWidth()) * chip;
    if (wrap && map.LoopHorizontal && width > 0) {
        // While negative: add map widths.
        if (x < 0) x = RaiseTo(x, 0, width);
        const int64_t view = ViewWidth();
        if (x > view + std::max<int64_t>(0, (width - view) / 2)) x -= width;
    }
    return static_cast<int32_t>(x + ShakeOffsetX);
}

int32_t Game_Character::CharacterScreenY(bool wrap) const {
    const Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    const int64_t jump_distance = std::llabs(int64_t(JumpTicks) - JumpHalf);
    const int64_t arc = (jump_distance * jump_distance - int64_t(JumpHalf) * JumpHalf) * 3 /
                        std::max<int64_t>(1, 160 / chip);
    int64_t g = ToPixels(int64_t(RealY) - map.MapScrollY) + chip - Height + arc;
    const int64_t f = ViewFloor();
    const int64_t height = int64_t(map.MapHeight()) * chip;
    if (map.LoopVertical && height > 0) {
        if (wrap && g < f) g = RaiseTo(g, f, height);
        if (g > height) g -= height;
        if (f >= g) g += height;
    }
    return static_cast<int32_t>(g + ShakeOffsetY);
}

int32_t Game_Character::CharacterBaseScreenY() const {
    const Game_CurrentMap& map = CurrentMap();
    const int64_t chip = MapChipSize();
    int64_t b = ToPixels(int64_t(RealY) - map.MapScrollY) + chip;
    const int64_t f = ViewFloor();
    const int64_t height = int64_t(map.MapHeight()) * chip;
    if (map.LoopVertical && height > 0) {
        if (b < f) b = RaiseTo(b, f, height);
        if (b > height - map.MapScrollY / 4) b -= height;
        if (b <= f) b += height;
        if (b > height) b -= height;
    }
    return static_cast<int32_t>(b + ShakeOffsetY);
}
