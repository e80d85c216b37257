#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/effect_spans.h"
#include "presentation/effects/screen_effects.h"
#include "presentation/effects/screen_filter_state.h"

namespace {

constexpr int kCurrent = 0;
constexpr int kTarget = 3;
constexpr int kStart = 6;
// frames + 1 is kept in 16 bits and used as a divisor: never 0, never past int16.
constexpr int32_t kMaxFrames = 32766;

int16_t ClampColour(int32_t v) {
    return int16_t(std::clamp(v, -255, 255));
}

int16_t TicksOfFrames(int32_t frames) {
    return int16_t(std::clamp(frames, 0, kMaxFrames) + 1);
}

// The passes over the drawing target within the screen, run as the renderer's pixel passes so
// that a recorded frame keeps them by their parameters. The last two parameters are the
// screen's width and height.
constexpr size_t kScreenWidthParam = 6;
constexpr size_t kScreenHeightParam = 7;

kit::WritablePixelRows WithinScreen(kit::WritablePixelRows rows,
                                    const kit::Graphics::PixelPassParams& params) {
    rows.width = std::min(rows.width, params[kScreenWidthParam]);
    rows.height = std::min(rows.height, params[kScreenHeightParam]);
    return rows;
}

void TonePass(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& params) {
    const uint32_t levels[3] = {uint32_t(params[0]), uint32_t(params[1]), uint32_t(params[2])};
    const uint32_t adds[3] = {uint32_t(params[3]), uint32_t(params[4]), uint32_t(params[5])};
    ToneOverRows(WithinScreen(rows, params), levels, adds);
}

void FlashPass(const kit::WritablePixelRows& rows, const kit::Graphics::PixelPassParams& params) {
    BlendColourOverRows(WithinScreen(rows, params), uint32_t(params[0]), uint32_t(params[1]));
}

void RunOverScreen(kit::Graphics::PixelPass pass, kit::Graphics::PixelPassParams params) {
    kit::Graphics& gfx = kit::Gfx();
    params[kScreenWidthParam] = gfx.ScreenWidth();
    params[kScreenHeightParam] = gfx.ScreenHeight();
    gfx.RunPixelPass(gfx.DrawTarget(), pass, params, kit::Graphics::PassReach::kOwnPixel);
}

int32_t TicksPerFrame() {
    return std::max(Game().globals.TicksPerFrame, 1);
}

}  // namespace

void StartScreenTone(int32_t r, int32_t g, int32_t b, int32_t frames) {
    SystemState& s = Game().state;
    s.ToneFramesLeft = s.ToneFramesTotal = TicksOfFrames(frames);
    const int16_t target[3] = {ClampColour(r), ClampColour(g), ClampColour(b)};
    for (int i = 0; i < 3; ++i) {
        s.Tone[size_t(kStart + i)] = s.Tone[size_t(kCurrent + i)];
        s.Tone[size_t(kTarget + i)] = target[i];
    }
}

void StartScreenFlash(int32_t r, int32_t g, int32_t b, int32_t frames) {
    SystemState& s = Game().state;
    s.FlashFramesLeft = s.FlashFramesTotal = TicksOfFrames(frames);
    s.FlashColour = {int16_t(ClampColour(r) + 255), int16_t(ClampColour(g) + 255),
                     int16_t(ClampColour(b) + 255)};
}

void ApplyScreenTone(bool after, bool reset) {
    kit::Graphics& gfx = kit::Gfx();
    if (reset || !after) {
        // The map scene is drawn at full brightness; the tone goes over it once it is drawn.
        gfx.SetBrightness(255, 255, 255);
        return;
    }
    const auto& tone = Game().state.Tone;
    const int r = tone[kCurrent], g = tone[kCurrent + 1], b = tone[kCurrent + 2];
    // The add blend stays set; the frame resets the draw state after the map scene.
    gfx.SetBlendMode(kit::BlendMode::kAdd, 255);
    gfx.SetBrightness(255, 255, 255);
    if (r == 0 && g == 0 && b == 0) return;
    // One pass over the screen: a negative component darkens its channel as drawing the scene
    // at that brightness would, a positive one adds as a box of that colour would.
    const auto level = [](int c) { return uint32_t(c >= 0 ? 255 : 255 + std::max(c, -255)); };
    const auto add = [](int c) { return uint32_t(std::clamp(c, 0, 255)); };
    RunOverScreen(TonePass, {int32_t(level(r)), int32_t(level(g)), int32_t(level(b)),
                             int32_t(add(r)), int32_t(add(g)), int32_t(add(b))});
}

void DrawScreenFlash() {
    const SystemState& s = Game().state;
    if (s.FlashFramesLeft <= 0) return;
    kit::Graphics& gfx = kit::Gfx();
    const int total = std::max<int>(s.FlashFramesTotal, 1);
    const int alpha = std::clamp(s.FlashFramesLeft * 255 / total, 0, 255);
    gfx.SetBlendMode(kit::BlendMode::kAlpha, alpha);
    gfx.SetBrightness(255, 255, 255);
    const auto& c = s.FlashColour;
    // The flash box, as one blended pass over the screen.
    RunOverScreen(FlashPass, {int32_t(kit::MakeColour(c[0], c[1], c[2])), alpha});
}

void UpdateScreenEffects() {
    SystemState& s = Game().state;
    const int32_t ticks = TicksPerFrame();
    if (s.ToneFramesLeft >= 0) {
        const int32_t left = s.ToneFramesLeft, total = std::max<int32_t>(s.ToneFramesTotal, 1);
        for (int i = 0; i < 3; ++i) {
            const int32_t target = s.Tone[size_t(kTarget + i)];
            const int32_t start = s.Tone[size_t(kStart + i)];
            s.Tone[size_t(kCurrent + i)] = int16_t(target + (start - target) * left / total);
        }
        s.ToneFramesLeft = left == 0 ? int16_t(-1) : int16_t(std::max(left - ticks, 0));
    }
    if (s.FlashFramesLeft > 0) s.FlashFramesLeft = int16_t(s.FlashFramesLeft - ticks);
    StepScreenFilterCounters();
}
