/*
 * Runs the screen transitions, the held screen and mouse confinement, with their state kept in the
 * game's control record. LoadTransitionMask fills the Next settings, PrepareTransition or
 * StartTransferTransition captures the drawing target into a screen made at first use, and
 * StartPass copies the Next settings into the active ones. Each frame UpdateSystemControl counts
 * the clock and counter down. DrawTransition draws the capture faded by Counter/Total, either
 * plainly or through a mask. After that it restarts once for a whole-screen cover and then clears
 * the active state.
 */
#include "presentation/transition/screen_transition.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/backend/backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "kit/gfx/scoped_draw_state.h"
#include "presentation/services/presentation_services.h"

namespace {

constexpr int32_t kMaskType = 11;
// Lowest value the clock and counter run down to, so they stay bounded while no transition runs.
constexpr int32_t kCounterFloor = -10;
// Width, in mask grey levels, of the soft edge between shown and vanished pixels.
constexpr int32_t kMaskEdgeRange = 64;
// Value of n that reloads the mask from the stored path and keeps the other Next settings.
constexpr int32_t kReloadMask = -2;

ScreenTransitionState& Transition() {
    return Game().control.Transition;
}

// A negative handle, or one whose image no longer answers a size query, counts as no image.
bool IsImage(int32_t handle) {
    return handle >= 0 && kit::Gfx().GetImageSize(handle, nullptr, nullptr);
}

// None when the file cannot be read as an image.
SharedMaskImage LoadMaskImage(const std::string& path) {
    const std::optional<std::string> bytes = kit::ReadWholeFile(path);
    if (!bytes) return nullptr;
    const int32_t handle = kit::Gfx().LoadImageFromMemory(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    if (handle == kit::kNoImage) return nullptr;
    return std::make_shared<const kit::OwnedImage>(handle);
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
void StartPass(ScreenTransitionState& f) {
    f.DrawingSuspended = 0;
    f.Active = 1;
    // Clock and Counter both start at the full length, so a pass starts fully shown: level =
    // Counter*255/Total = 255.
    f.Clock = f.NextLength;
    f.ActiveType = f.NextType;
    f.ActiveMask = f.NextMask;
    f.Total = f.NextLength;
    f.Counter = f.NextLength;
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
    gfx.CopyImage(image, gfx.DrawTarget());
}

void CreateTransitionBuffers(int) {
    SystemControl& control = Game().control;
    control.Transition.Capture.Reset();
    control.HeldScreen.Reset();
    control.RequestedCommonEvent = -1;
}

int32_t TransitionScreen(kit::OwnedImage& buffer) {
    kit::Graphics& gfx = kit::Gfx();
    if (buffer.has_image() && gfx.GetImageSize(buffer.get(), nullptr, nullptr)) return buffer.get();
    const RuntimeGlobals& g = Game().globals;
    const int32_t scale = std::max(1, g.WindowScale);
    // Rounded down to the window scale: a width of 641 at scale 2 gives 320*2 = 640.
    const int32_t width = g.ScreenWidth / scale * scale;
    const int32_t height = g.ScreenHeight / scale * scale;
    buffer.Reset(gfx.CreateScreen(width, height, false));
    return buffer.get();
}

bool PrepareTransition() {
    ScreenTransitionState& f = Transition();
    if (Game().control.Windows.AnyOpen() || f.Running()) return false;
    f.DrawingSuspended = 1;
    CaptureDrawScreen(TransitionScreen(f.Capture));
    return true;
}

bool ExecuteTransition() {
    ScreenTransitionState& f = Transition();
    if (f.DrawingSuspended == 0) PrepareTransition();
    if (f.Running()) return false;
    StartPass(f);
    return true;
}

void StartTransferTransition(int32_t kind) {
    if (kind != 1 && kind != 2) return;
    ScreenTransitionState& f = Transition();
    // The cover mark is set before the window and running checks, so it stays set even when the
    // start is skipped.
    if (kind == 2) f.CoversWholeScreen = 1;
    if (Game().control.Windows.AnyOpen() || f.Running()) return;
    CaptureDrawScreen(TransitionScreen(f.Capture));
    StartPass(f);
}

void UpdateSystemControl() {
    ScreenTransitionState& f = Transition();
    const int32_t ticks = Game().globals.TicksPerFrame;
    // The counter trails the clock by one frame step: with a length of 30 and 1 tick per frame,
    // the first update gives clock 29 and counter 28.
    f.Clock = std::max(f.Clock - ticks, kCounterFloor);
    f.Counter = std::max(f.Clock - ticks, kCounterFloor);
    // Reapplies the stored confinement every frame while the window is active, without changing
    // the player's setting.
    if (kit::CurrentBackend().IsWindowActive()) ConfineMouse(-1);
}

void DrawTransition() {
    ScreenTransitionState& f = Transition();
    if (!f.Running()) return;
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBrightness(255, 255, 255);
    if (f.Counter >= 0 && f.Total > 0) {
        const kit::ScopedDrawState plain(kit::ScopedDrawState::OnLeave::kPlainBlend);
        // Runs from 255 at the start of a pass down to 0; counter 15 of 30 gives 127.
        const int32_t level = f.Counter * 255 / f.Total;
        // A capture the buffers' renewal took from a running pass fades as a black screen.
        const int32_t capture = TransitionScreen(f.Capture);
        // Type 0 is the mask type LoadTransitionMask sets for n >= 0; the border is 255 - level,
        // so it rises from 0 as the pass runs.
        if (f.ActiveType == 0 && IsImage(f.ActiveMaskHandle()) && IsImage(capture)) {
            DrawMasked(capture, f.ActiveMaskHandle(), 255 - level);
        } else {
            // A mask that could not be loaded fades plainly.
            gfx.SetBlendMode(kit::BlendMode::kAlpha, level);
            gfx.DrawImage(0, 0, capture, false);
        }
        return;
    }
    // Once the first pass has run out, the freshly drawn scene is captured and a second pass of
    // the same Total starts; the mark is cleared first so this happens only once.
    if (f.CoversWholeScreen != 0) {
        f.CoversWholeScreen = 0;
        CaptureDrawScreen(TransitionScreen(f.Capture));
        f.DrawingSuspended = 0;
        f.Active = 1;
        f.Clock = f.Counter = f.Total;
        return;
    }
    // A Total of 0 also ends here on the first draw, as the fade branch needs Total > 0.
    f.Active = 0;
    f.ActiveType = -1;
    f.ActiveMask.reset();
}

void CancelTransition() {
    ScreenTransitionState& f = Transition();
    f.CoversWholeScreen = 0;
    f.Active = 0;
    f.ActiveType = -1;
    f.ActiveMask.reset();
}

void LoadTransitionMask(int32_t n, int32_t length, int32_t block) {
    ScreenTransitionState& f = Transition();
    // A running pass keeps its share of the mask it took.
    f.NextMask.reset();
    if (n >= 0) {
        Database& db = SystemDB();
        // The name is read only when the type has more than n data entries and at least one item.
        // Otherwise it is empty, no mask loads and the type stays 0, so DrawTransition falls back
        // to a plain fade.
        const std::string name = DbDataCount(db, kMaskType) > n && DbItemCount(db, kMaskType) > 0
                                     ? DbGetString(db, kMaskType, n, 0)
                                     : std::string();
        f.MaskPath = Game().globals.DataFolderPath + name;
        if (!name.empty()) f.NextMask = LoadMaskImage(f.MaskPath);
        f.NextType = 0;
        f.NextLength = length;
        f.Blocking = uint8_t(block);
    } else if (n == kReloadMask) {
        // Reload keeps NextType, NextLength and Blocking as the last call set them.
        if (!f.MaskPath.empty()) f.NextMask = LoadMaskImage(f.MaskPath);
    } else {
        // Any other negative n clears the path, so a later reload loads nothing.
        f.MaskPath.clear();
        f.NextType = 1;
        f.NextLength = length;
        f.Blocking = uint8_t(block);
    }
}

void DrawHeldScreen() {
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBlendMode(kit::BlendMode::kNone, 255);
    // Black while nothing was held.
    gfx.DrawImage(0, 0, TransitionScreen(Game().control.HeldScreen), false);
}

void ConfineMouse(int mode) {
    SystemControl& c = Game().control;
    if (mode != -1) c.MouseConfinementPlayer = std::clamp(mode, 0, 1);
    const RuntimeGlobals& g = Game().globals;
    kit::Backend& backend = kit::CurrentBackend();
    // Confines only when window mode is nonzero, the player setting is 1 and the game's setting is
    // nonzero; otherwise the mouse is released.
    if (g.WindowMode != 0 && c.MouseConfinementPlayer == 1 && c.MouseConfinementGame != 0) {
        // The backend maps the drawing screen to the window's client area and its scale.
        const kit::DesktopRect area{0, 0, g.ScreenWidth, g.ScreenHeight};
        backend.ConfineMouse(&area);
    } else {
        backend.ConfineMouse(nullptr);
    }
}
