/*
 * Switches drawing through the screen mask on and off by opening and closing a masked span on the
 * current draw target, and reopens the span each frame while the mask is on.
 */
#include "core/screen/screen_mask_record.h"

#include "core/game_state.h"
#include "kit/gfx/graphics.h"

ScreenMask& TheScreenMask() {
    return Game().Part<ScreenMask>();
}

void SetMaskEnabled(int flag) {
    ScreenMask& mask = TheScreenMask();
    // The switch acts only when the made value is exactly 1.
    if (mask.MaskScreenMade != 1) return;
    if (flag == 1) {
        if (mask.Enabled) return;
        mask.Enabled = true;
        OpenMaskedSpan(mask.Span, mask.Pixels, kit::Gfx().DrawTarget());
    } else if (flag == 0 || flag == -1) {
        if (!mask.Enabled) return;
        mask.Enabled = false;
        CloseMaskedSpan(mask.Span, mask.Pixels);
    }
}

void ResumeMaskedDrawing() {
    ScreenMask& mask = TheScreenMask();
    if (!mask.Enabled) return;
    // What the last frame drew through the mask was shown already; this frame starts afresh.
    OpenMaskedSpan(mask.Span, mask.Pixels, kit::Gfx().DrawTarget());
}
