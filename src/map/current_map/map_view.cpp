// The view scroll, the map shake and the map zoom of the current map.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/game_state.h"
#include "map/character/character_context.h"
#include "map/character/character_rules.h"
#include "map/current_map/game_current_map.h"

using character_context::PositiveMod;

namespace {

// Largest scroll of a non-looping axis (quarter pixels); 0 when the map is smaller than the view.
int64_t ScrollLimit(int32_t tiles, int32_t view) {
    // Map size in pixels less the view size, in quarter pixels: 30 tiles of 16 pixels and a
    // 320-pixel view give (480 - 320) * 4 = 640.
    const int64_t m = (int64_t(tiles) * MapChipSize() - view) * 4;
    return m < 0 ? 0 : m;
}

// Clamps a 64-bit result into the int32 range, so overflowing sums stay at the limit instead of
// wrapping.
int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// One axis of the view moved by `amount` quarter pixels, forward (right, down) or back. A
// bounded axis stops at 0 going back and at its limit going forward; a looping axis wraps going
// back and leaves the forward wrap to the drawing.
int32_t ScrollAxis(int32_t scroll, int32_t amount, bool forward, bool loops, int32_t tiles,
                   int32_t view) {
    const int64_t from = scroll;
    if (forward) {
        return Saturate(loops ? from + amount : std::min(from + amount, ScrollLimit(tiles, view)));
    }
    if (loops) {
        // Adding the full map size before subtracting keeps the value positive, and PositiveMod
        // brings it back into 0..size. For example, size 1280, scroll 10 and amount 30 give 1260.
        const int64_t size = int64_t(tiles) * MapChipSize() * 4;
        return PositiveMod(from + size - amount, size);
    }
    return Saturate(std::max<int64_t>(0, from - amount));
}

// The exponent is clamped to 0..30, so the shift stays in the positive int32 range and a negative
// exponent gives 1.
int64_t PowerOfTwo(int32_t exponent) {
    return int64_t(1) << std::clamp(exponent, 0, 30);
}

}  // namespace

// Each directional wrapper passes the axis's loop flag, its size in tiles and the view size. Down
// and right are the forward directions.
void Game_CurrentMap::ScrollMapDown(int32_t a) {
    MapScrollY = ScrollAxis(MapScrollY, a, true, LoopVertical, MapHeight(), ViewHeight());
}

void Game_CurrentMap::ScrollMapUp(int32_t a) {
    MapScrollY = ScrollAxis(MapScrollY, a, false, LoopVertical, MapHeight(), ViewHeight());
}

void Game_CurrentMap::ScrollMapRight(int32_t a) {
    MapScrollX = ScrollAxis(MapScrollX, a, true, LoopHorizontal, MapWidth(), ViewWidth());
}

void Game_CurrentMap::ScrollMapLeft(int32_t a) {
    MapScrollX = ScrollAxis(MapScrollX, a, false, LoopHorizontal, MapWidth(), ViewWidth());
}

// Directions follow the numpad: 6 right, 4 left, 2 down, 8 up. A zero delta picks left or up, but
// that axis then has nothing remaining, so UpdateScroll skips it.
void Game_CurrentMap::StartMapScroll(int32_t dx, int32_t dy, int32_t speed) {
    ScrollDirectionX = dx > 0 ? 6 : 4;
    ScrollDirectionY = dy > 0 ? 2 : 8;
    // llabs works on int64, so the magnitude of INT32_MIN fits before Saturate.
    const int64_t ax = std::llabs(int64_t(dx));
    const int64_t ay = std::llabs(int64_t(dy));
    ScrollRemainingX = Saturate(ax);
    ScrollRemainingY = Saturate(ay);
    // Speed 8 covers the whole distance in a single step.
    if (speed == 8) {
        ScrollStepX = Saturate(ax);
        ScrollStepY = Saturate(ay);
        return;
    }
    // Below 8 the base is 2^(speed+1) and above 8 it is 2^speed. For example, speed 3 gives 16 and
    // speed 9 gives 512.
    const int64_t base = speed < 8 ? PowerOfTwo(speed + 1) : PowerOfTwo(speed);
    const double length = std::sqrt(double(ax) * double(ax) + double(ay) * double(ay));
    // Each axis gets its share of the base along the straight line, so both axes finish at about
    // the same time. For example, dx 300, dy 400 and base 16 give length 500 and steps 9 and 12,
    // both after about 34 calls. Steps are truncated and are at least 1.
    auto step = [&](int64_t d) {
        // A zero-length scroll gets step 1, but both remaining counts are 0, so nothing moves.
        if (length <= 0.0) return 1;
        return Saturate(std::max<int64_t>(1, static_cast<int64_t>(double(base * d) / length)));
    };
    ScrollStepX = step(ax);
    ScrollStepY = step(ay);
}

// Each call moves each axis by its step, trimmed so the last step lands exactly on the remaining
// distance.
void Game_CurrentMap::UpdateScroll() {
    if (ScrollRemainingX > 0) {
        const int32_t step = std::min(ScrollStepX, ScrollRemainingX);
        if (ScrollDirectionX == 4) {
            ScrollMapLeft(step);
        } else {
            ScrollMapRight(step);
        }
        ScrollRemainingX = std::max(0, ScrollRemainingX - step);
    }
    if (ScrollRemainingY > 0) {
        const int32_t step = std::min(ScrollStepY, ScrollRemainingY);
        if (ScrollDirectionY == 2) {
            ScrollMapDown(step);
        } else {
            ScrollMapUp(step);
        }
        ScrollRemainingY = std::max(0, ScrollRemainingY - step);
    }
}

void Game_CurrentMap::CenterViewOn(int32_t x, int32_t y) {
    const int64_t chip = MapChipSize();
    const auto& offsets = Game().state.ViewOffsets;
    // Everything here is in quarter pixels. The view is placed so that (2x+2)*chip sits half a
    // view (2*ViewWidth) plus four times the offset from its left edge. For example, x 40, chip
    // 16, view 320 and offset 0 give 1312 - 640 = 672.
    int64_t sx = (2 * int64_t(x) + 2) * chip - 2 * int64_t(ViewWidth()) - 4 * int64_t(offsets[0]);
    int64_t sy = (2 * int64_t(y) + 2) * chip - 2 * int64_t(ViewHeight()) - 4 * int64_t(offsets[1]);
    // Only bounded axes are clamped, so a looping axis can keep a negative scroll or one past its
    // limit.
    if (!LoopHorizontal) sx = std::clamp<int64_t>(sx, 0, ScrollLimit(MapWidth(), ViewWidth()));
    if (!LoopVertical) sy = std::clamp<int64_t>(sy, 0, ScrollLimit(MapHeight(), ViewHeight()));
    MapScrollX = Saturate(sx);
    MapScrollY = Saturate(sy);
}

void Game_CurrentMap::StartScreenShake(int32_t amplitude, int32_t speed, int32_t axis,
                                       int32_t frames) {
    // Amplitude and speed are exponents, so 3 gives 8. They are capped at 16 here, and PowerOfTwo
    // raises negatives to 0.
    const int32_t a = static_cast<int32_t>(PowerOfTwo(std::min(amplitude, 16)));
    const int32_t s = static_cast<int32_t>(PowerOfTwo(std::min(speed, 16)));
    // One extra frame is added, except to INT32_MAX, which would overflow.
    const int32_t f = frames == INT32_MAX ? frames : frames + 1;
    // Axis 1 shakes X and axis 0 shakes Y; any other value changes nothing. Setting the sign to 1
    // starts the motion in the positive direction.
    if (axis == 1) {
        MapShakeAmplitudeX = a;
        MapShakeSpeedX = s;
        MapShakeFramesX = f;
        MapShakeSignX = 1;
    } else if (axis == 0) {
        MapShakeAmplitudeY = a;
        MapShakeSpeedY = s;
        MapShakeFramesY = f;
        MapShakeSignY = 1;
    }
}

// Only the frame counts are cleared. StepShakeAxis keeps moving a nonzero value until the next
// step would reach or cross zero, then snaps it to 0.
void Game_CurrentMap::StopScreenShake() {
    MapShakeFramesX = 0;
    MapShakeFramesY = 0;
}

namespace {

void StepShakeAxis(int32_t amplitude, int32_t speed, int32_t& frames, int32_t& value,
                   int32_t& sign) {
    // Nothing happens once the frames have run out and the offset is at rest.
    if (frames <= 0 && value == 0) return;
    const int64_t tpf = character_context::TicksPerFrame();
    // Per tick the value changes by speed * amplitude * 64 / 10, divided by the ticks per frame.
    // For example, speed 2, amplitude 4 and 1 tick give 51.
    const int64_t delta = int64_t(speed) * amplitude * sign * 64 / tpf / 10;
    const int64_t v = value;
    // On the last frame and after it, the value moves on only while it stays on the same side of
    // zero; otherwise it snaps to 0.
    if (frames > 1 || v * (v + delta) > 0) {
        value = Saturate(v + delta);
    } else {
        value = 0;
    }
    // The direction reverses once the value passes plus or minus 128 times the amplitude.
    if (int64_t(value) > int64_t(amplitude) * 128) sign = -1;
    if (int64_t(value) < -int64_t(amplitude) * 128) sign = 1;
    // Counts above 99999 never go down, including INT32_MAX from StartScreenShake, so such a shake
    // runs until StopScreenShake.
    if (frames >= 1 && frames <= 99999) --frames;
}

}  // namespace

void Game_CurrentMap::UpdateShake() {
    StepShakeAxis(MapShakeAmplitudeX, MapShakeSpeedX, MapShakeFramesX, MapShakeValueX,
                  MapShakeSignX);
    StepShakeAxis(MapShakeAmplitudeY, MapShakeSpeedY, MapShakeFramesY, MapShakeValueY,
                  MapShakeSignY);
    const int64_t chip_setting = CharacterRulesOfGame().ChipSizeSetting;
    // For example, a chip-size setting of 16 and a value of 1024 give 8 pixels.
    ShakePixelsX = Saturate(chip_setting * MapShakeValueX / 2048);
    ShakePixelsY = Saturate(chip_setting * MapShakeValueY / 2048);
}

namespace {

// Linear from start toward target: target - remaining * (target - start) / total. For example,
// start 100, target 200 and 3 of 4 frames left give 125. A total below 1 counts as 1.
int32_t Interpolate(int32_t target, int32_t start, int32_t remaining, int32_t total) {
    const int64_t t = std::max(1, total);
    return Saturate(int64_t(target) - int64_t(remaining) * (int64_t(target) - start) / t);
}

}  // namespace

void Game_CurrentMap::StartMapZoom(int32_t x, int32_t y, int32_t percent, int32_t frames) {
    // A new zoom starts from the point the old one has reached, so a restart in mid-zoom does not
    // jump. When the old zoom has finished, that point is simply its target.
    const int32_t d = std::max(1, ZoomTotalFrames);
    const int32_t e = ZoomRemainingFrames;
    ZoomStartPercent = Interpolate(ZoomTargetPercent, ZoomStartPercent, e, d);
    // When starting from 100 percent, the start centre is the new centre, so only the percent
    // changes.
    if (ZoomStartPercent == 100) {
        ZoomStartX = x;
        ZoomStartY = y;
    } else {
        ZoomStartX = Interpolate(ZoomTargetX, ZoomStartX, e, d);
        ZoomStartY = Interpolate(ZoomTargetY, ZoomStartY, e, d);
    }
    ZoomTargetX = x;
    ZoomTargetY = y;
    ZoomTargetPercent = percent;
    ZoomTotalFrames = ZoomRemainingFrames = frames;
}

void Game_CurrentMap::UpdateZoom() {
    // With no frames left, the zoom sits exactly on its targets.
    if (ZoomRemainingFrames <= 0) {
        ZoomX = ZoomTargetX;
        ZoomY = ZoomTargetY;
        ZoomPercent = ZoomTargetPercent;
        return;
    }
    // Once the zoom finishes, the start percent holds the reached value.
    if (ZoomRemainingFrames == 1) ZoomStartPercent = ZoomTargetPercent;
    --ZoomRemainingFrames;
    ZoomX = Interpolate(ZoomTargetX, ZoomStartX, ZoomRemainingFrames, ZoomTotalFrames);
    ZoomY = Interpolate(ZoomTargetY, ZoomStartY, ZoomRemainingFrames, ZoomTotalFrames);
    ZoomPercent =
        Interpolate(ZoomTargetPercent, ZoomStartPercent, ZoomRemainingFrames, ZoomTotalFrames);
}
