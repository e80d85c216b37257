#include "presentation/transition/screen_transition.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/backend/backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "presentation/services/presentation_services.h"

namespace {

constexpr int32_t kMaskType = 11;
constexpr int32_t kCounterFloor = -10;
constexpr int32_t kMaskEdgeRange = 64;
constexpr int32_t kReloadMask = -2;

// Field names of the control record as this module uses them.
struct TransitionFields {
    SystemControl& c;
    uint8_t& running() { return c.transfer_in_transition; }
    uint8_t& frozen() { return c.drawing_suspended; }
    uint8_t& blocks_game() { return c.transition_prepared; }
    uint8_t& type() { return c.transition_mode_flag; }
    int32_t& clock() { return c.transition_frames_1; }
    int32_t& length() { return c.transition_frames_2; }
    int32_t& mask_image() { return c.transition_mask_image; }
    int32_t& capture() { return c.transition_capture; }
    uint8_t& whole_screen() { return c.transition_running; }
    int32_t& active_type() { return c.transition_state[0]; }
    int32_t& active_mask() { return c.transition_state[1]; }
    int32_t& counter() { return c.transition_state[2]; }
    int32_t& total() { return c.transition_state[3]; }
};

TransitionFields Fields() {
    return TransitionFields{Game().control};
}

bool IsImage(int32_t handle) {
    return handle >= 0 && kit::Gfx().GetImageSize(handle, nullptr, nullptr);
}

// Deletes the running transition's mask unless the next transitions still use it.
void ReleaseActiveMask(TransitionFields& f) {
    if (f.active_mask() != f.mask_image()) {
        if (f.active_mask() > 0) kit::Gfx().DeleteImage(f.active_mask());
        f.active_mask() = -1;
    }
}

int32_t LoadMaskImage(const std::string& path) {
    const std::optional<std::string> bytes = kit::ReadWholeFile(path);
    if (!bytes) return -1;
    return kit::Gfx().LoadImageFromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
}

// Draws the capture through the mask: each pixel keeps the opacity MaskedAlpha gives it.
void DrawMasked(int32_t capture, int32_t mask, int32_t border) {
    kit::MaskLevels levels;
    for (int32_t grey = 0; grey < 256; ++grey)
        levels[size_t(grey)] = uint8_t(MaskedAlpha(grey, border, kMaskEdgeRange));
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBlendMode(kit::BlendMode::kAlpha, 255);
    gfx.DrawImageMasked(0, 0, capture, mask, levels);
}

// The pass starts with the settings of the next transition.
void StartPass(TransitionFields& f) {
    f.frozen() = 0;
    f.running() = 1;
    f.clock() = f.length();
    ReleaseActiveMask(f);
    f.active_type() = f.type();
    f.active_mask() = f.mask_image();
    f.total() = f.length();
    f.counter() = f.length();
}

}  // namespace

int32_t MaskedAlpha(int32_t mask, int32_t border, int32_t range) {
    range = std::max(1, range);
    // The threshold runs from below the darkest value (border 0) to above the lightest (255).
    const int32_t threshold = border * (256 + range) / 255 - range;
    return std::clamp((mask - threshold) * 255 / range, 0, 255);
}

void CaptureDrawScreen(int32_t image) {
    kit::Graphics& gfx = kit::Gfx();
    if (!IsImage(image)) return;
    const int source = gfx.DrawTarget();
    const kit::DrawState kept = gfx.State();
    gfx.SetDrawTarget(image);
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.SetBrightness(255, 255, 255);
    gfx.DrawImage(0, 0, source, false);
    gfx.SetDrawTarget(source);
    gfx.SetBlendMode(kept.blend, kept.blend_param);
    gfx.SetBrightness(kept.bright_r, kept.bright_g, kept.bright_b);
}

void CreateTransitionBuffers(int) {
    TransitionFields f = Fields();
    kit::Graphics& gfx = kit::Gfx();
    if (f.capture() > 0) gfx.DeleteImage(f.capture());
    if (f.c.held_screen > 0) gfx.DeleteImage(f.c.held_screen);
    f.capture() = 0;
    f.c.held_screen = 0;
    f.c.RequestedCommonEvent = -1;
    const RuntimeGlobals& g = Game().globals;
    const int32_t scale = std::max(1, g.WindowScale);
    const int32_t width = g.ScreenWidth / scale * scale;
    const int32_t height = g.ScreenHeight / scale * scale;
    f.capture() = gfx.CreateScreen(width, height, false);
    f.c.held_screen = gfx.CreateScreen(width, height, false);
}

bool PrepareTransition() {
    TransitionFields f = Fields();
    if (f.c.window_open != 0 || f.running() != 0) return false;
    f.frozen() = 1;
    CaptureDrawScreen(f.capture());
    return true;
}

bool ExecuteTransition() {
    TransitionFields f = Fields();
    if (f.frozen() == 0) PrepareTransition();
    if (f.running() != 0) return false;
    StartPass(f);
    return true;
}

void StartTransferTransition(int32_t kind) {
    if (kind != 1 && kind != 2) return;
    TransitionFields f = Fields();
    if (kind == 2) f.whole_screen() = 1;
    if (f.c.window_open != 0 || f.running() != 0) return;
    CaptureDrawScreen(f.capture());
    StartPass(f);
}

void UpdateSystemControl() {
    TransitionFields f = Fields();
    const int32_t ticks = Game().globals.TicksPerFrame;
    f.clock() = std::max(f.clock() - ticks, kCounterFloor);
    f.counter() = std::max(f.clock() - ticks, kCounterFloor);
    if (kit::CurrentBackend().IsWindowActive()) ConfineMouse(-1);
}

void DrawTransition() {
    TransitionFields f = Fields();
    if (f.running() == 0) return;
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBrightness(255, 255, 255);
    if (f.counter() >= 0 && f.total() > 0) {
        const int32_t level = f.counter() * 255 / f.total();
        if (f.active_type() == 0 && IsImage(f.active_mask()) && IsImage(f.capture())) {
            DrawMasked(f.capture(), f.active_mask(), 255 - level);
        } else {
            // A mask that could not be loaded fades plainly.
            gfx.SetBlendMode(kit::BlendMode::kAlpha, level);
            gfx.DrawImage(0, 0, f.capture(), false);
        }
        gfx.SetBlendMode(kit::BlendMode::kNone, 255);
        return;
    }
    if (f.whole_screen() != 0) {
        f.whole_screen() = 0;
        CaptureDrawScreen(f.capture());
        f.frozen() = 0;
        f.running() = 1;
        f.clock() = f.counter() = f.total();
        return;
    }
    f.running() = 0;
    f.active_type() = -1;
    ReleaseActiveMask(f);
}

void CancelTransition() {
    TransitionFields f = Fields();
    f.whole_screen() = 0;
    f.running() = 0;
    f.active_type() = -1;
    ReleaseActiveMask(f);
}

void LoadTransitionMask(int32_t n, int32_t length, int32_t block) {
    TransitionFields f = Fields();
    if (f.mask_image() != f.active_mask() && f.mask_image() >= 1)
        kit::Gfx().DeleteImage(f.mask_image());
    f.mask_image() = 0;
    if (n >= 0) {
        Database& db = SystemDB();
        const std::string name = DbDataCount(db, kMaskType) > n && DbItemCount(db, kMaskType) > 0
                                     ? DbGetString(db, kMaskType, n, 0)
                                     : std::string();
        f.c.transition_mask_name = Game().globals.DataFolderPath + name;
        f.mask_image() = name.empty() ? -1 : LoadMaskImage(f.c.transition_mask_name);
        f.type() = 0;
        f.length() = length;
        f.blocks_game() = uint8_t(block);
    } else if (n == kReloadMask) {
        if (!f.c.transition_mask_name.empty())
            f.mask_image() = LoadMaskImage(f.c.transition_mask_name);
    } else {
        f.c.transition_mask_name.clear();
        f.type() = 1;
        f.length() = length;
        f.blocks_game() = uint8_t(block);
    }
}

void DrawHeldScreen() {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    gfx.DrawImage(0, 0, Game().control.held_screen, false);
}

void ConfineMouse(int mode) {
    SystemControl& c = Game().control;
    if (mode != -1) c.mouse_confinement_player = std::clamp(mode, 0, 1);
    const RuntimeGlobals& g = Game().globals;
    kit::Backend& backend = kit::CurrentBackend();
    if (g.WindowMode != 0 && c.mouse_confinement_player == 1 && c.mouse_confinement_game != 0) {
        // The backend maps the drawing screen to the window's client area and its scale.
        const kit::DesktopRect area{0, 0, g.ScreenWidth, g.ScreenHeight};
        backend.ConfineMouse(&area);
    } else {
        backend.ConfineMouse(nullptr);
    }
}
