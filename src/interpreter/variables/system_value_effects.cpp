/*
 * Reads and writes the system values whose effect goes beyond one stored field: the map view's
 * scroll, the window's magnification and screen mode, the cursor's visibility and position, the
 * clock parts and the play clock's milliseconds. Scroll values pass through TheLiveWorld, whose
 * view keeps its origin in quarter pixels. Reads divide by 4 and fold the result into one span of
 * the map. Writes clamp in pixels and multiply by 4 again. Magnification and screen-mode writes
 * both end in SetBorderedWindowRate on the kit backend.
 */
#include "interpreter/variables/system_value_effects.h"

#include <algorithm>
#include <cmath>

#include "core/frame/kit_link.h"
#include "core/frame/window_modes.h"
#include "core/game_state.h"
#include "core/input/input_state.h"
#include "interpreter/variables/live_world.h"
#include "kit/backend/backend.h"
#include "kit/gfx/device_events.h"
#include "kit/gfx/graphics.h"
#include "kit/input/input.h"
#include "kit/system/clock.h"

namespace {

int32_t Chip() {
    return Game().globals.ChipSize;
}

// s mod span (the remainder takes the sign of s), then one span less for every span the
// result lies beyond `last`.
int32_t WithinOneTurn(int32_t s, int32_t span, double last) {
    // A map of width or height 0 gives a span of 0, which would divide by zero, so the scroll
    // comes back unchanged.
    if (span == 0) return s;
    // Example with span 320 and last 160: s 400 gives r 80, which is kept; s 300 gives r 300,
    // which lies beyond 160 and becomes -20.
    int32_t r = s % span;
    while (r > last) r -= span;
    return r;
}

// A scroll limited to low..high as the view is: raised to low first, then a value not below
// high becomes high; a non-looping view never goes below 0.
int32_t LimitScroll(int32_t value, int32_t low, int32_t high, bool looping) {
    // The order decides ties: when low exceeds high, high wins. Example: a non-looping map 15
    // tiles wide with chip 16 has high -80 and low 0, so 50 becomes -80 and then 0.
    value = std::max(value, low);
    if (value >= high) value = high;
    if (!looping && value < 0) value = 0;
    return value;
}

// The bordered window at a size rate, set twice as the window system needs to see a change.
void SetBorderedWindowRate(double rate) {
    kit::Backend& backend = kit::CurrentBackend();
    backend.SetBorderless(false);
    backend.SetWindowScale(rate + 0.01);
    backend.SetBorderless(false);
    backend.SetWindowScale(rate);
}

void ShowCursorByFlag() {
    kit::SetMouseCursorShown(Game().state.MouseCursorShown != 0);
}

void DrawToBackBuffer() {
    kit::Gfx().SetDrawTarget(kit::Gfx().BackBuffer());
}

}  // namespace

int32_t ReadMapViewScrollX() {
    MapViewExtent view;
    if (!TheLiveWorld().CurrentMapView(view)) return 0;
    // Example: a map 20 tiles wide with chip 16 gives a span of 320 and a last of 160. A stored
    // scroll_x of 1600 is 400 pixels and reads back as 80.
    return WithinOneTurn(view.scroll_x / 4, view.width * Chip(), double(view.width - 10) * Chip());
}

int32_t ReadMapViewScrollY() {
    MapViewExtent view;
    if (!TheLiveWorld().CurrentMapView(view)) return 0;
    // The vertical last lies 7.5 tiles short of the map's height. Example: height 15 with chip 16
    // gives a span of 240 and a last of 120.
    return WithinOneTurn(view.scroll_y / 4, view.height * Chip(), (view.height - 7.5) * Chip());
}

void WriteMapViewScrollX(int32_t value) {
    MapViewExtent view;
    if (!TheLiveWorld().CurrentMapView(view)) return;
    const int32_t chip = Chip();
    // A looping map allows from 1 - 10 chips up to width - 10 chips. A fixed map allows 0 to width
    // - 20 chips. Example: width 30 with chip 16 gives a fixed range of 0 to 160.
    const int32_t x = view.loop_horizontal
                          ? LimitScroll(value, 1 - 10 * chip, (view.width - 10) * chip, true)
                          : LimitScroll(value, 0, (view.width - 20) * chip, false);
    // The clamped pixels go back as quarter pixels, and the other axis keeps the value just read.
    TheLiveWorld().SetMapViewScroll(x * 4, view.scroll_y);
}

void WriteMapViewScrollY(int32_t value) {
    MapViewExtent view;
    if (!TheLiveWorld().CurrentMapView(view)) return;
    const int32_t chip = Chip();
    // With chip 16 the looping range is -121 up to trunc((height - 7.5) * 16 + 1). The fixed range
    // stops at (height - 15) * 16 + 1.
    const int32_t y = view.loop_vertical
                          ? LimitScroll(value, -int32_t(std::trunc(7.5 * chip)) - 1,
                                        int32_t(std::trunc((view.height - 7.5) * chip + 1.0)), true)
                          : LimitScroll(value, 0, (view.height - 15) * chip + 1, false);
    TheLiveWorld().SetMapViewScroll(view.scroll_x, y * 4);
}

int32_t ReadWindowMagnification() {
    // The 0.001 stops a scale held as 1.4999… from truncating to 149 instead of 150.
    return int32_t((kit::CurrentBackend().GetWindowScale() + 0.001) * 100);
}

void WriteWindowMagnification(int32_t percent) {
    const RuntimeGlobals& g = Game().globals;
    int width = 0, height = 0;
    DisplayClientSize(width, height);
    // mx and my are the largest percents the display's client area can hold. Example: a 1920x1080
    // client with a 640x480 screen gives 300 and 225, so a request of 400 becomes 225 and 10
    // becomes 25.
    const int32_t mx = width * 100 / std::max(1, g.ScreenWidth);
    const int32_t my = height * 100 / std::max(1, g.ScreenHeight);
    const int32_t r = std::min({std::max(percent, 25), my, mx});
    // The window leaves the maximised state first, so the new scale applies to a normal window.
    RestoreWindowFromMaximised();
    SetBorderedWindowRate(r / 100.0);
}

int32_t ReadScreenMode() {
    // WindowMode 0 is full screen and reads as mode 2. Otherwise mode 1 means maximised and mode 0
    // means a plain window.
    if (Game().globals.WindowMode == 0) return 2;
    return WindowIsMaximised() ? 1 : 0;
}

void WriteScreenMode(int32_t mode) {
    RuntimeGlobals& g = Game().globals;
    kit::Backend& backend = kit::CurrentBackend();
    const int32_t previous = g.WindowMode;
    switch (mode) {
        case 0: {
            g.WindowMode = 1;
            double rate = backend.GetWindowScale();
            // The old scale is replaced by 1.0 when it is near zero, when the game comes out of
            // full screen, or when the window was maximised.
            if (rate <= 0.01 || previous == 0 || WindowIsMaximised()) rate = 1.0;
            backend.SetFullscreen(false);
            DrawToBackBuffer();
            RestoreWindowFromMaximised();
            ShowCursorByFlag();
            // The change is announced only when leaving full screen (previous 0 or less).
            if (previous <= 0) kit::NotifyScreenModeChanged();
            SetBorderedWindowRate(rate);
            const kit::DesktopRect rect = backend.GetWindowRect();
            // A window whose top ended above the desktop is moved down to y 0, keeping its x.
            if (rect.y < 0) backend.MoveWindow(rect.x, 0);
            break;
        }
        case 1:
            g.WindowMode = 1;
            backend.SetFullscreen(false);
            DrawToBackBuffer();
            MaximiseWindow();
            ShowCursorByFlag();
            if (previous <= 0) kit::NotifyScreenModeChanged();
            break;
        case 2:
            g.WindowMode = 0;
            backend.SetFullscreen(true);
            DrawToBackBuffer();
            kit::NotifyScreenModeChanged();
            ShowCursorByFlag();
            break;
        default:
            break;
    }
}

void ApplyMouseCursorSetting() {
    // A negative raw y counts as the pointer being off the screen; then, or while the window is
    // inactive, the cursor is always shown.
    const bool pointer_on_screen = Input().RawMouseY >= 0;
    if (pointer_on_screen && kit::CurrentBackend().IsWindowActive())
        ShowCursorByFlag();
    else
        kit::SetMouseCursorShown(true);
}

void MoveMouseTo(bool vertical, int32_t value) {
    InputState& input = Input();
    const int32_t scale = Game().globals.WindowScale;
    const int32_t x = vertical ? input.MouseX : value;
    const int32_t y = vertical ? value : input.MouseY;
    // The kit is given window pixels, which are game pixels times WindowScale. The input state's
    // current and previous positions on that axis both take the game-pixel value.
    kit::SetMousePosition(x * scale, y * scale);
    if (vertical)
        input.MouseY = input.PreviousMouseY = value;
    else
        input.MouseX = input.PreviousMouseX = value;
}

int32_t ReadClockPart(int part) {
    const SystemControl& control = Game().control;
    // ClockOffset is added in seconds, and a ClockMode of 1 alone sets the flag passed to
    // BreakDownTime.
    const int64_t now = kit::CurrentBackend().WallClockSeconds() + control.ClockOffset;
    const kit::DateTime t = kit::BreakDownTime(now, control.ClockMode == 1);
    const int32_t parts[] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
    // A part outside 0 to 5 reads 0.
    return part >= 0 && part < 6 ? parts[part] : 0;
}

int32_t ReadDaylightSaving() {
    return kit::LocalNow().daylight_saving ? 1 : 0;
}

int32_t ReadPlayClockMilliseconds() {
    const int64_t since_base = NowMilliseconds() - Game().control.PlayClockBase;
    // Only the upper end is capped; a base later than now gives a negative result.
    return int32_t(std::min<int64_t>(since_base, 1999));
}

void RequestWindowTitleUpdate() {
    // Only marks the request by storing -10; nothing is redrawn here.
    Game().control.TitleInfoMode = -10;
}
