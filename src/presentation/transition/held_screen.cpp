#include "presentation/transition/held_screen.h"

#include "core/game_state.h"
#include "kit/gfx/graphics.h"
#include "kit/gfx/scoped_draw_state.h"
#include "presentation/transition/screen_transition.h"

void HoldScreen() {
    kit::Graphics& g = kit::Gfx();
    const int held = TransitionScreen(Game().control.HeldScreen);
    const int source = g.DrawTarget();
    if (held < 0 || source < 0 || held == source) return;
    // The draw state of the frame (blend, brightness, sampling) must not tint the copy, and is
    // given back afterwards.
    const kit::ScopedDrawState keep;
    if (!g.SetDrawTarget(held)) return;
    g.SetBlendMode(kit::BlendMode::kNone, 255);
    g.SetBrightness(255, 255, 255);
    g.SetSampling(kit::Sampling::kNearest);
    g.DrawImage(0, 0, source, false);
}
