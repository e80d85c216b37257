#pragma once

// Keeps the kit's drawing target and draw state as they were: the test-play tools draw in between
// the game's own drawing and must leave nothing changed behind them.

#include "kit/gfx/graphics.h"

class ScopedDrawState {
  public:
    ScopedDrawState() : target_(kit::Gfx().DrawTarget()), state_(kit::Gfx().State()) {}
    ~ScopedDrawState() {
        kit::Graphics& gfx = kit::Gfx();
        gfx.SetDrawTarget(target_);
        gfx.SetBlendMode(state_.blend, state_.blend_param);
        gfx.SetBrightness(state_.bright_r, state_.bright_g, state_.bright_b);
        gfx.SetSampling(state_.sampling);
    }
    ScopedDrawState(const ScopedDrawState&) = delete;
    ScopedDrawState& operator=(const ScopedDrawState&) = delete;

  private:
    int target_;
    kit::DrawState state_;
};
