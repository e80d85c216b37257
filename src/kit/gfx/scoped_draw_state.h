#pragma once

// The renderer's drawing setup (the target, the blend mode, the brightness, the sampling) stays
// set until it is changed, so drawing code that changes it for its own draws must leave behind
// what the code after it expects. Made before the first change, a ScopedDrawState puts that in
// place however the scope is left.

#include <optional>

#include "kit/gfx/graphics.h"

namespace kit {

class ScopedDrawState {
  public:
    // What is put in place on leaving; "the rest" stays as the scope left it.
    enum class OnLeave {
        // The target and every setting as found on entering: for code that draws in between
        // other drawing (an off-screen copy, a tool's window).
        kRestoreAll,
        // The brightness as found on entering; the rest as the scope left it.
        kRestoreBrightness,
        // The plain blend (kNone at 255).
        kPlainBlend,
        // The plain blend and full brightness.
        kPlainBlendAndBrightness,
        // Only what LeaveSampling asks for.
        kNothingElse,
    };

    explicit ScopedDrawState(OnLeave on_leave = OnLeave::kRestoreAll)
        : on_leave_(on_leave), target_(Gfx().DrawTarget()), found_(Gfx().State()) {}
    ~ScopedDrawState() {
        Graphics& gfx = Gfx();
        switch (on_leave_) {
            case OnLeave::kRestoreAll:
                gfx.SetDrawTarget(target_);
                gfx.SetBlendMode(found_.blend, found_.blend_param);
                gfx.SetBrightness(found_.bright_r, found_.bright_g, found_.bright_b);
                gfx.SetSampling(found_.sampling);
                break;
            case OnLeave::kRestoreBrightness:
                gfx.SetBrightness(found_.bright_r, found_.bright_g, found_.bright_b);
                break;
            case OnLeave::kPlainBlend:
                gfx.SetBlendMode(BlendMode::kNone, 255);
                break;
            case OnLeave::kPlainBlendAndBrightness:
                gfx.SetBlendMode(BlendMode::kNone, 255);
                gfx.SetBrightness(255, 255, 255);
                break;
            case OnLeave::kNothingElse:
                break;
        }
        if (leave_sampling_) gfx.SetSampling(*leave_sampling_);
    }
    ScopedDrawState(const ScopedDrawState&) = delete;
    ScopedDrawState& operator=(const ScopedDrawState&) = delete;

    // Puts `sampling` in place on leaving as well: for code that changed the sampling for its
    // own draws and hands the game's sampling back, whatever it was on entering.
    void LeaveSampling(Sampling sampling) { leave_sampling_ = sampling; }

  private:
    OnLeave on_leave_;
    int target_;
    DrawState found_;
    std::optional<Sampling> leave_sampling_;
};

}  // namespace kit
