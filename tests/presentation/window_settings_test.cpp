// The system values and strings that reach the screen: font faces named by system strings, the
// mouse confinement switches, and the values the windows publish.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/variables/live_variable_host.h"
#include "interpreter/variables/live_world.h"
#include "interpreter/variables/system_values.h"
#include "interpreter/variables/variable_store.h"
#include "kit/backend/headless_backend.h"
#include "presentation/fonts/font_cache.h"
#include "runtime/wiring/game_live_world.h"
#include "text_fixture.h"

namespace {

class WindowSettings : public text_test::TextFixture {
  protected:
    void SetUp() override {
        TextFixture::SetUp();
        backend_ = &kit::UseHeadlessBackend();
        // The values act on the player's own font cache and mouse confinement.
        ConnectLiveWorld(&GameLiveWorld());
    }
    void TearDown() override {
        ConnectLiveWorld(nullptr);
        TextFixture::TearDown();
    }
    // The face the font cache makes a slot's fonts with.
    static std::string CacheFace(int32_t slot) {
        const FontCache& cache = SettledFontCache();
        return slot < 4 ? cache.SlotFaces[size_t(slot)] : cache.KeyInputFontFace;
    }
    // Whether a font made before is still in the cache.
    static bool FontKept() { return CachedFontHandle(0, 20, 0, 1) != 0; }
    kit::HeadlessBackend* backend_ = nullptr;
};

// Strings 62 to 65 and 67 name the faces of font slots 0 to 4: the font cache takes the face
// (an installed one) and makes its fonts afresh. String 66 names no slot.
TEST_F(WindowSettings, FontStringsNameTheFaceOfTheirSlot) {
    struct Case {
        int32_t x;
        int32_t slot;
        const char* face;
    };
    const Case cases[] = {{62, 0, "Arial"},
                          {63, 1, "Times New Roman"},
                          {64, 2, "Courier New"},
                          {65, 3, "Meiryo"},
                          {67, 4, "MS Gothic"}};
    VariableStore store;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ASSERT_NE(CacheFace(c.slot), c.face);
        GetFont(0, 20, 5, 0, 1);
        SetSystemString(store, c.face, c.x);
        EXPECT_EQ(CacheFace(c.slot), c.face);
        EXPECT_EQ(Game().state.FontList[size_t(c.slot)], 1);  // the face is installed
        EXPECT_FALSE(FontKept());
        EXPECT_EQ(GetSystemString(c.x), c.face);
    }
    GetFont(0, 20, 5, 0, 1);
    SetSystemString(store, "Arial", 66);
    for (const Case& c : cases) EXPECT_EQ(CacheFace(c.slot), c.face);
    EXPECT_TRUE(FontKept());
}

// A save snapshot's store keeps the face in the snapshot; the fonts shown stay as they are.
TEST_F(WindowSettings, ASnapshotsFontStringLeavesTheFontsShown) {
    SystemState snapshot;
    VariableStore copy(&LiveVariableHost(), &snapshot);
    const std::string shown = CacheFace(1);
    GetFont(0, 20, 5, 0, 1);
    SetSystemString(copy, "Courier New", 63);
    ASSERT_GE(snapshot.FontFaces.size(), 2u);
    EXPECT_EQ(snapshot.FontFaces[1], "Courier New");
    EXPECT_EQ(CacheFace(1), shown);
    EXPECT_TRUE(FontKept());
}

// Value 69 is the game's switch (stored, then applied), value 70 the player's (applied, which
// stores it clamped to 0 or 1); the pointer is kept in the window while both are on.
TEST_F(WindowSettings, ConfinementValuesStoreAndApply) {
    VariableStore store;
    ASSERT_FALSE(backend_->MouseConfinement().has_value());
    SetSystemValue(store, 69, 1);
    EXPECT_EQ(Game().control.MouseConfinementGame, 1);
    EXPECT_EQ(GetSystemValue(store, 69), 1);
    EXPECT_TRUE(backend_->MouseConfinement().has_value());
    SetSystemValue(store, 70, 0);
    EXPECT_EQ(GetSystemValue(store, 70), 0);
    EXPECT_FALSE(backend_->MouseConfinement().has_value());
    SetSystemValue(store, 70, 5);
    EXPECT_EQ(GetSystemValue(store, 70), 1);
    EXPECT_TRUE(backend_->MouseConfinement().has_value());
    SetSystemValue(store, 69, 0);
    EXPECT_FALSE(backend_->MouseConfinement().has_value());
    Game().control.MouseConfinementPlayer = 0;
    EXPECT_EQ(GetSystemValue(store, 70), 0);
}

TEST_F(WindowSettings, TheWindowsPublishTheirStateThroughValuesTwelveAndTwenty) {
    VariableStore store;
    Game().control.Windows.MessageShown = 1;
    Game().control.Windows.ChoiceResult = 2;
    EXPECT_EQ(GetSystemValue(store, 12), 1);
    EXPECT_EQ(GetSystemValue(store, 20), 2);
}

}  // namespace
