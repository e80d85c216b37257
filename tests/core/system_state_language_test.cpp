// The message language a saved game brings back: a language that a script chose is taken over
// when the save is loaded; a save that follows the game's settings leaves the language alone.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "core/system/system_state.h"
#include "messages/message_language.h"
#include "support/system_state_section.h"

namespace {

TEST(SystemStateLanguage, ALoadTakesOverTheLanguageAScriptChose) {
    struct Case {
        int16_t save_version;
        int32_t stored;
        int before;
        int after;
    };
    const Case cases[] = {
        {142, -1, 0, 0},
        {142, -1, 1, 1},
        {142, -1, 4, 4},
        {142, 0, 1, 0},
        {142, -2, 1, 0},
        {142, 1, 0, 1},
        {142, 9, 0, 1},
        // Saves older than the choice do not hold it: the language stays.
        {137, 0, 1, 1},
    };
    Game().ResetAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.save_version << ": " << c.stored << "/" << c.before);
        SystemState saved;
        saved.MessageLanguageSetting = c.stored;
        SaveStream in;
        in.BeginRead(test_support::SystemStateSection(saved), c.save_version, true);
        SetMessageLanguage(c.before);
        SystemState loaded;
        loaded.LoadSystemState(in);
        EXPECT_EQ(MessageLanguage(), c.after);
    }
    SetMessageLanguage(1);
    Game().ResetAll();
}

}  // namespace
