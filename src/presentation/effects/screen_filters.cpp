/*
 * Starts screen filter changes from event commands and runs them while the frame draws. A start
 * saves the value reached so far as the new start value, sets the target and the frame count, and
 * marks filters active. Each frame calls ApplyScreenFilters in stage order: stage 0 sends drawing
 * into the effect screen, stage 1 filters the map scene there, and stage 2 filters the whole
 * screen and copies it to the back buffer. The effect screen is made only while filters are on,
 * and only when it is missing or its size cannot be read.
 */
#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/effects_state.h"
#include "presentation/effects/pixel_filters.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_filter_state.h"
#include "presentation/effects/screen_filter_values.h"
#include "presentation/effects/screen_mask.h"

EffectsState& LiveEffects() {
    return Game().Part<EffectsState>();
}

namespace {

// The value a change has reached, given its start, target and frames left of total.
int32_t Reached(int32_t start, int32_t target, int32_t left, int32_t total) {
    // Example: start 0, target 60 and 2 frames left of 3 give 60 + (-60) * 2 / 3 = 20; a total of
    // 0 is divided as 1.
    return int32_t(target + int64_t(start - target) * left / std::max(total, 1));
}

void StartHsb(SystemState& s, FilterSet set, int32_t mode, int a, int b, int c, int frames) {
    ScreenFilterSlots f = FilterSlots(s, set);
    // Taking the reached value first lets a new change begin from where an unfinished one stands,
    // not from that change's old start.
    for (int i = 0; i < 3; ++i)
        f.HsbStart(i) = Reached(f.HsbStart(i), f.HsbTarget(i), f.HsbLeft(), f.HsbTotal());
    f.HsbMode() = mode;
    f.HsbTarget(0) = a, f.HsbTarget(1) = b, f.HsbTarget(2) = c;
    // Left equals total until the per-frame step counts it down, so a frame count of 0 applies the
    // target at once.
    f.HsbTotal() = f.HsbLeft() = frames;
}

void StartBlur(SystemState& s, FilterSet set, int a, int frames) {
    ScreenFilterSlots f = FilterSlots(s, set);
    f.BlurStart() = Reached(f.BlurStart(), f.BlurTarget(), f.BlurLeft(), f.BlurTotal());
    f.BlurTarget() = a;
    f.BlurTotal() = f.BlurLeft() = frames;
}

void ClearFilters(SystemState& s) {
    // Zeroing FilterValues also turns FiltersActive off, so later frames draw straight to the back
    // buffer.
    s.FilterValues = {};
    s.FilterV = {};
    s.FilterW = {};
    s.FilterX = {};
    s.FilterY = {};
}

// The filters run as the renderer's pixel passes, so that a recorded frame keeps them by their
// values.
void HsbPass(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& values) {
    FilterHsb(rows, HueType(values[0]), values[1], values[2], values[3]);
}

void BlurPass(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& values) {
    FilterGaussianBlur(rows, values[0], values[1]);
}

void ApplyFilterSet(SystemState& s, FilterSet set, int screen) {
    ScreenFilterSlots f = FilterSlots(s, set);
    kit::Graphics& gfx = kit::Gfx();
    // HSB runs before blur, so the blur spreads the recoloured pixels.
    if (const std::optional<HsbValues> hsb = HsbInEffect(f))
        gfx.RunPixelPass(screen, HsbPass,
                         {int32_t(hsb->type), hsb->hue, hsb->saturation, hsb->brightness});
    if (const std::optional<BlurValues> blur = BlurInEffect(f))
        gfx.RunPixelPass(screen, BlurPass, {blur->pixel_width, blur->strength});
}

}  // namespace

void EnsureEffectScreen() {
    // Only a frame drawn through filters needs the screen (a load asks after every read).
    if (FiltersActive(Game().state) == 0) return;
    EffectsState& fx = LiveEffects();
    kit::Graphics& gfx = kit::Gfx();
    int w = 0, h = 0;
    // A screen from an earlier renderer (a reset of the kit) is made again.
    if (fx.EffectScreen != -1 && gfx.GetImageSize(fx.EffectScreen, &w, &h)) return;
    fx.EffectScreen = gfx.CreateScreen(gfx.ScreenWidth(), gfx.ScreenHeight(), false);
}

void StartScreenFilter(int kind, int a, int b, int c, int frames) {
    SystemState& s = Game().state;
    switch (kind) {
        case -1:
            ClearFilters(s);
            return;
        case 1:
        case 2:
            StartHsb(s, FilterSet::kMap, kind - 1, a, b, c, frames);
            break;
        case 3:
            StartBlur(s, FilterSet::kMap, a, frames);
            break;
        case 6:
        case 7:
            StartHsb(s, FilterSet::kScreen, kind - 6, a, b, c, frames);
            break;
        case 8:
            StartBlur(s, FilterSet::kScreen, a, frames);
            break;
        default:
            break;
    }
    // Every code but -1 marks filters on, including codes that change no filter.
    FiltersActive(s) = 1;
    EnsureEffectScreen();
}

void ApplyScreenFilters(int stage) {
    SystemState& s = Game().state;
    kit::Graphics& gfx = kit::Gfx();
    const bool active = FiltersActive(s) != 0;
    if (stage == 0) {
        if (active) EnsureEffectScreen();
        const int screen = LiveEffects().EffectScreen;
        // When the effect screen cannot be made the target, the frame falls back to the back
        // buffer, and stages 1 and 2 then do nothing.
        if (!active || !gfx.SetDrawTarget(screen)) gfx.SetDrawTarget(gfx.BackBuffer());
        ResumeMaskedDrawing();
        return;
    }
    const int screen = LiveEffects().EffectScreen;
    // The frame was drawn into the effect screen only when it is the target now.
    if (!active || screen == -1 || gfx.DrawTarget() != screen) return;
    if (stage == 1) {
        ApplyFilterSet(s, FilterSet::kMap, screen);
        return;
    }
    if (stage != 2) return;
    ApplyFilterSet(s, FilterSet::kScreen, screen);
    // The filtered screen is copied at 0, 0 without blending and at full brightness.
    gfx.SetDrawTarget(gfx.BackBuffer());
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    gfx.DrawImage(0, 0, screen, false);
}
