// The system values and strings that reach the screen: font faces named by system strings, the
// mouse confinement switches, and the values the windows publish.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/variables/system_values.h"
#include "interpreter/variables/variable_store.h"

namespace {

class WindowSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        ResetLinks();
    }
    void TearDown() override { ResetLinks(); }
};

TEST_F(WindowSettings, FontStringsNameTheFaceOfTheirSlot) {
    std::vector<std::pair<int32_t, std::string>> faces;
    Links().SetFontFace = [&](int32_t slot, const std::string& face) {
        faces.push_back({slot, face});
    };
    VariableStore store;
    const std::pair<int32_t, int32_t> strings[] = {{62, 0}, {63, 1}, {64, 2}, {65, 3}, {67, 4}};
    for (const auto& [x, slot] : strings) {
        SetSystemString(store, "Face" + std::to_string(x), x);
        ASSERT_FALSE(faces.empty());
        EXPECT_EQ(faces.back(), std::make_pair(slot, "Face" + std::to_string(x)));
        EXPECT_EQ(GetSystemString(x), "Face" + std::to_string(x));
    }
    EXPECT_EQ(faces.size(), 5u);
    SetSystemString(store, "Other", 66);
    EXPECT_EQ(faces.size(), 5u);
}

TEST_F(WindowSettings, ConfinementValuesStoreAndApply) {
    std::vector<int32_t> calls;
    Links().ConfineMouse = [&](int32_t mode) { calls.push_back(mode); };
    VariableStore store;
    SetSystemValue(store, 69, 1);
    EXPECT_EQ(Game().control.MouseConfinementGame, 1);
    EXPECT_EQ(GetSystemValue(store, 69), 1);
    SetSystemValue(store, 70, 5);
    EXPECT_EQ(calls, (std::vector<int32_t>{-1, 5}));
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
