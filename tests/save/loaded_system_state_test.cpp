// What a SystemState read from a save brings about above the core, by the save's format: the old
// display codes of saves before 125 converted, the mouse cursor as saved from 109 on, and the
// effect screen for the saved filters from 137 on. Each gate is taken on both sides.

#include "save/snapshot/loaded_system_state.h"

#include <gtest/gtest.h>

#include <string>

#include "core/game_state.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "presentation/effects/effects_state.h"
#include "presentation/effects/screen_filter_state.h"

namespace {

// An old display code (lead byte 1, code 21) and its current form.
const std::string kOldCode = std::string("\x01\x15", 2) + "x";
const std::string kCurrentCode = std::string("\x01\x02\x15", 3) + "x";

TEST(LoadedSystemState, EachEffectFromTheFormatThatHoldsIt) {
    struct Case {
        int format;
        bool converted;
        bool cursor_set;
        bool effect_screen;
    };
    const Case cases[] = {
        {108, true, false, false}, {109, true, true, false},  {124, true, true, false},
        {125, false, true, false}, {136, false, true, false}, {137, false, true, true},
    };
    kit::HeadlessBackend& backend = kit::UseHeadlessBackend();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        Game().ResetAll();
        kit::ResetGfx(64, 48);
        backend.ShowCursor(true);
        SystemState& state = Game().state;
        state.PanoramaFile = kOldCode;
        state.FogFile = kOldCode;
        state.SaveOnlyTexts[1] = kOldCode;
        state.MouseCursorShown = 0;
        FiltersActive(state) = 1;
        ApplyLoadedSystemState(state, c.format);
        const std::string& expected = c.converted ? kCurrentCode : kOldCode;
        EXPECT_EQ(state.PanoramaFile, expected);
        EXPECT_EQ(state.FogFile, expected);
        EXPECT_EQ(state.SaveOnlyTexts[1], expected);
        EXPECT_EQ(backend.IsCursorShown(), !c.cursor_set);
        EXPECT_EQ(LiveEffects().EffectScreen != -1, c.effect_screen);
    }
    Game().ResetAll();
    kit::ResetGfx(640, 480);
}

}  // namespace
