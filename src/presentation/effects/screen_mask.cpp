/*
 * Keeps the screen mask together with a log of what was drawn into it, so the mask can be rebuilt.
 * Each fill empties the log and records itself, and each stamp of a mask image appends its
 * position, mode and name. Mask images are loaded by name on first use and cached with their
 * index, failures included. RebuildScreenMask drops the cached images, turns logging off, replays
 * the log into a fresh mask and turns logging back on.
 */
#include "presentation/effects/screen_mask.h"

#include <algorithm>

#include "core/errors/error_screen.h"
#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/owned_image.h"
#include "messages/message_dictionary.h"
#include "presentation/services/presentation_services.h"

namespace {

// Marks a fill entry in the log in place of an x position; kLeftmostDraw keeps every logged stamp
// x above it.
constexpr int32_t kFillMark = -9999;
constexpr int32_t kLeftmostDraw = -9998;

// The mask image of `name`, loaded on first use; -1 after a failed load (reported once).
int32_t MaskImageOf(ScreenMask& mask, const std::string& name) {
    if (auto found = mask.MaskImages.find(name); found != mask.MaskImages.end())
        return found->second;
    kit::Graphics& gfx = kit::Gfx();
    int32_t index = -1;
    // Only its pixels are kept.
    if (const kit::OwnedImage image(gfx.LoadImage(Game().globals.DataFolderPath + name));
        image.has_image()) {
        mask.Images.push_back(MaskImageFromPixels(gfx.Pixels(image.get())));
        index = int32_t(mask.Images.size() - 1);
    }
    // A failure is cached as -1 too, so the error shows once per name and later draws of that name
    // stamp nothing.
    mask.MaskImages[name] = index;
    if (index == -1)
        ShowErrorScreen(
            true, LookupMessageText("■LoadGraphic error:以下のファイルが見つかりません"), name,
            LookupMessageText("ファイル読み込みエラー　※このままプレイを続行すると強制"
                              "終了の恐れがあります"));
    return index;
}

void StampImage(ScreenMask& mask, int32_t index, int32_t px, int32_t py, int32_t mode) {
    // Negative or out-of-range indexes, such as the -1 of a failed load, stamp nothing.
    if (index < 0 || size_t(index) >= mask.Images.size()) return;
    mask.Pixels.Stamp(mask.Images[size_t(index)], px, py, mode);
}

void DropMaskImages(ScreenMask& mask) {
    mask.MaskImages.clear();
    mask.Images.clear();
}

}  // namespace

void LogMaskOperation(int kind, int32_t a, int32_t b, int32_t c, const std::string& name) {
    ScreenMask& mask = TheScreenMask();
    if (mask.MaskLogging <= 0) return;
    if (kind == 1) {
        mask.MaskOpLog.push_back({a, b, c});
        mask.MaskOpNames.push_back(name);
    } else if (kind == -1) {
        mask.MaskOpLog.clear();
        mask.MaskOpNames.clear();
        // The fill entry starts the new log, so a replay begins from that fill; replay reads only
        // its value, not its -1.
        mask.MaskOpLog.push_back({kFillMark, -1, c});
        mask.MaskOpNames.emplace_back();
    }
}

void CreateMaskScreen() {
    ScreenMask& mask = TheScreenMask();
    kit::Graphics& gfx = kit::Gfx();
    if (mask.Pixels.width != gfx.ScreenWidth() || mask.Pixels.height != gfx.ScreenHeight())
        mask.Pixels.Resize(gfx.ScreenWidth(), gfx.ScreenHeight());
}

void EnsureMaskScreen() {
    ScreenMask& mask = TheScreenMask();
    kit::Graphics& gfx = kit::Gfx();
    mask.Pixels.Resize(gfx.ScreenWidth(), gfx.ScreenHeight());
    mask.MaskScreenMade = 1;
    LogMaskOperation(-1, 0, 0, 0, "");
}

void FillScreenMask(int value) {
    ScreenMask& mask = TheScreenMask();
    if (mask.MaskScreenMade == 0) EnsureMaskScreen();
    mask.Pixels.Fill(value);
    LogMaskOperation(-1, 0, 0, value, "");
}

void ClearScreenMask() {
    ScreenMask& mask = TheScreenMask();
    DropMaskImages(mask);
    // A mask never made is left unfilled and unlogged; the cached images are dropped either way.
    if (mask.MaskScreenMade != 1) return;
    mask.Pixels.Fill(0);
    LogMaskOperation(-1, 0, 0, 0, "");
}

void DrawMaskImage(int32_t x, int32_t y, int32_t mode, int32_t centre, const std::string& name) {
    ScreenMask& mask = TheScreenMask();
    if (mask.MaskScreenMade == 0) EnsureMaskScreen();
    const int32_t index = MaskImageOf(mask, name);
    const int32_t scale = Game().globals.WindowScale;
    // Game pixels become screen pixels by the window scale: with scale 2, x 10 stamps at 20, or at
    // 20 minus half the image width when centred.
    int64_t px = int64_t(x) * scale, py = int64_t(y) * scale;
    if (centre == 1 && index >= 0) {
        px -= mask.Images[size_t(index)].width / 2;
        py -= mask.Images[size_t(index)].height / 2;
    }
    // The clamp keeps x off the fill mark, and the clamped values are also what gets logged.
    const int32_t left = int32_t(std::clamp<int64_t>(px, kLeftmostDraw, INT32_MAX));
    const int32_t top = int32_t(std::clamp<int64_t>(py, INT32_MIN, INT32_MAX));
    if (mode != 0 && mode != 1) return;
    StampImage(mask, index, left, top, mode);
    LogMaskOperation(1, left, top, mode, name);
}

void RebuildScreenMask() {
    ScreenMask& mask = TheScreenMask();
    // With logging off, the fills and stamps made during replay do not write over the log being
    // read.
    mask.MaskLogging = 0;
    DropMaskImages(mask);
    mask.Span = MaskedSpan{};
    mask.Enabled = false;
    mask.MaskScreenMade = 0;
    EnsureMaskScreen();
    for (size_t i = 0; i < mask.MaskOpLog.size(); ++i) {
        const std::array<int32_t, 3>& op = mask.MaskOpLog[i];
        if (op[0] == kFillMark) {
            FillScreenMask(op[2]);
            continue;
        }
        // A log entry without a name replays with an empty name.
        const std::string& name = i < mask.MaskOpNames.size() ? mask.MaskOpNames[i] : "";
        StampImage(mask, MaskImageOf(mask, name), op[0], op[1], op[2]);
    }
    mask.MaskLogging = 1;
}
