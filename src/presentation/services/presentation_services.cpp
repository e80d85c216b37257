#include "presentation/services/presentation_services.h"

#include <algorithm>

#include "core/game_state.h"
#include "kit/gfx/graphics.h"

void ClearPictures(bool) {}
void UpdatePictures() {}
void DrawPictureLayer(int) {}

// The message and choice windows: presentation/windows.
// ChooseDefaultFonts, ClearFontCache and LoadIconList: presentation/fonts/font_cache.cpp.

void ApplyScreenTone(bool, bool) {}
void DrawScreenFlash() {}
void UpdateScreenEffects() {}
void StartScreenFilter(int, int, int, int, int) {}
void ApplyScreenFilters(int) {}
void EnsureEffectScreen() {}
int CaptureScreenshotImage(int) {
    return 0;
}

void CreateTransitionBuffers(int) {
    Game().control.RequestedCommonEvent = -1;
}
void DrawTransition() {}
void DrawHeldScreen() {}

void UpdateSystemControl() {
    SystemControl& control = Game().control;
    // The transition counters fall by the frame's ticks, not below -10.
    for (int32_t& counter : control.transition_state)
        counter = std::max(-10, counter - Game().globals.TicksPerFrame);
}

void ConfineMouse(int mode) {
    if (mode == 0 || mode == 1) Game().control.mouse_confinement_player = mode;
}

void SetMaskEnabled(int) {}
void ClearScreenMask() {}
void FillScreenMask(int) {}
