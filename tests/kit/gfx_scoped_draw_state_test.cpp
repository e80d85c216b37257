// The scoped drawing setup: what each form puts in place when its scope is left.

#include <gtest/gtest.h>

#include "kit/backend/headless_backend.h"
#include "kit/gfx/scoped_draw_state.h"

namespace {

using OnLeave = kit::ScopedDrawState::OnLeave;

// One draw state the tests put in place and then check; brightness is a single value set on all
// three channels.
struct DrawSetup {
    int target;
    kit::BlendMode blend;
    int blend_param;
    int bright;  // every channel
    kit::Sampling sampling;
};

// A failed target switch ends only this helper, skipping the other three settings; the test goes
// on and the later checks report the mismatch.
void Apply(const DrawSetup& s) {
    kit::Graphics& gfx = kit::Gfx();
    ASSERT_TRUE(gfx.SetDrawTarget(s.target));
    gfx.SetBlendMode(s.blend, s.blend_param);
    gfx.SetBrightness(s.bright, s.bright, s.bright);
    gfx.SetSampling(s.sampling);
}

// EXPECT rather than ASSERT, so every field that differs is reported, each tagged with the case
// name.
void ExpectSetup(const DrawSetup& s, const std::string& what) {
    const kit::Graphics& gfx = kit::Gfx();
    EXPECT_EQ(gfx.DrawTarget(), s.target) << what;
    EXPECT_EQ(gfx.State().blend, s.blend) << what;
    EXPECT_EQ(gfx.State().blend_param, s.blend_param) << what;
    EXPECT_EQ(gfx.State().bright_r, s.bright) << what;
    EXPECT_EQ(gfx.State().bright_g, s.bright) << what;
    EXPECT_EQ(gfx.State().bright_b, s.bright) << what;
    EXPECT_EQ(gfx.State().sampling, s.sampling) << what;
}

TEST(ScopedDrawStateTest, EachFormLeavesWhatItNames) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(32, 24);
    kit::Graphics& gfx = kit::Gfx();
    // Two separate screens, so a form that puts the target back is told apart from one that keeps
    // the scope's target.
    const int found_screen = gfx.CreateScreen(8, 8, false);
    const int scope_screen = gfx.CreateScreen(8, 8, false);
    // The found and in-scope setups differ in every field, so each case shows exactly which fields
    // its form restored, reset or kept.
    const DrawSetup found{found_screen, kit::BlendMode::kAdd, 100, 40, kit::Sampling::kBilinear};
    const DrawSetup in_scope{scope_screen, kit::BlendMode::kSubtract, 50, 90,
                             kit::Sampling::kNearest};
    // For example, the plain-blend form leaves kNone at 255 but keeps the scope's screen,
    // brightness 90 and nearest sampling.
    struct Case {
        const char* name;
        OnLeave on_leave;
        DrawSetup left;
    };
    const Case cases[] = {
        {"restore all", OnLeave::kRestoreAll, found},
        {"restore brightness",
         OnLeave::kRestoreBrightness,
         {scope_screen, kit::BlendMode::kSubtract, 50, 40, kit::Sampling::kNearest}},
        {"plain blend",
         OnLeave::kPlainBlend,
         {scope_screen, kit::BlendMode::kNone, 255, 90, kit::Sampling::kNearest}},
        {"plain blend and brightness",
         OnLeave::kPlainBlendAndBrightness,
         {scope_screen, kit::BlendMode::kNone, 255, 255, kit::Sampling::kNearest}},
        {"nothing else", OnLeave::kNothingElse, in_scope},
    };
    for (const Case& c : cases) {
        // Each case starts from the found setup again, because the case before it left a different
        // one.
        Apply(found);
        {
            // Built after the found setup is in place, so that setup is what the form restores
            // when the closing brace runs the destructor.
            const kit::ScopedDrawState guard(c.on_leave);
            Apply(in_scope);
        }
        ExpectSetup(c.left, c.name);
    }
}

// An asked-for sampling is put in place on leaving whatever the form, and whatever the sampling
// was on entering.
TEST(ScopedDrawStateTest, AnAskedForSamplingIsLeftBehind) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(32, 24);
    kit::Graphics& gfx = kit::Gfx();
    for (OnLeave on_leave : {OnLeave::kRestoreAll, OnLeave::kPlainBlend, OnLeave::kNothingElse}) {
        // Nearest both on entering and inside the scope, so only LeaveSampling can account for the
        // bilinear sampling found afterwards.
        gfx.SetSampling(kit::Sampling::kNearest);
        {
            kit::ScopedDrawState guard(on_leave);
            gfx.SetSampling(kit::Sampling::kNearest);
            guard.LeaveSampling(kit::Sampling::kBilinear);
        }
        EXPECT_EQ(gfx.State().sampling, kit::Sampling::kBilinear) << int(on_leave);
    }
}

// A scope left early (a return in the middle of its drawing) leaves the same.
TEST(ScopedDrawStateTest, AnEarlyReturnLeavesTheSame) {
    kit::UseHeadlessBackend();
    kit::ResetGfx(32, 24);
    kit::Graphics& gfx = kit::Gfx();
    gfx.SetBlendMode(kit::BlendMode::kAdd, 10);
    const auto draw = [&](bool stop_early) {
        // Destroyed on both return paths, so the early return and the full run must leave the same
        // plain blend.
        const kit::ScopedDrawState plain(OnLeave::kPlainBlend);
        gfx.SetBlendMode(kit::BlendMode::kAlpha, 120);
        if (stop_early) return;
        gfx.SetBlendMode(kit::BlendMode::kMultiply, 255);
    };
    // The second run starts from what the first left behind, while the first starts from kAdd at
    // 10.
    for (bool stop_early : {true, false}) {
        draw(stop_early);
        EXPECT_EQ(gfx.State().blend, kit::BlendMode::kNone) << stop_early;
        EXPECT_EQ(gfx.State().blend_param, 255) << stop_early;
    }
}

}  // namespace
