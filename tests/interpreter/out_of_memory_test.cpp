// Memory running out while the game runs, in a command or elsewhere in a frame: the error
// screen says so, the save slot written just before reaches its file, and the run ends as a
// failure. The failure is injected; nothing here exhausts the machine's memory.

#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "runtime/startup/run_game.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "save/save_test_game.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

constexpr int32_t kVar = 2'000'000;
constexpr const char* kOutOfMemory = "メモリが不足したため、ゲームを続けられません";

// 222: variable `giver` goes into variable `inner` of save slot `slot`, written at the flush.
json WriteSave(int32_t giver, int32_t slot, int32_t inner) {
    return Cmd(CommandCode::kWriteSaveVariable, {giver, slot, inner, 0});
}

json GameWith(json commands) {
    json game = save_test::SaveGame();
    game["common_events"] = {{"events", json::array({RunOnce(std::move(commands))})}};
    return game;
}

TEST(OutOfMemory, ACommandThatRunsOutEndsTheGameAfterItsMessage) {
    test_support::FrameDriver game(GameWith(
        {Set(kVar + 0, 5), WriteSave(kVar + 0, 8, kVar + 10), Set(kVar + 1, 1), Set(kVar + 2, 1)}));
    Links().WatchNumberStore = [](Game_EventInterpreter&, int32_t id, int32_t) {
        if (id == kVar + 1) throw std::bad_alloc();
    };
    EXPECT_EQ(game.Run(3), -1);
    EXPECT_EQ(ShutdownGame(-1), 1);
    EXPECT_EQ(game.Variable(kVar + 2), 0) << "nothing after the failed command runs";
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(kOutOfMemory));
    EXPECT_NE(game.Errors()[0].line2.find("2]"), std::string::npos)
        << "the line that failed: " << game.Errors()[0].line2;
    EXPECT_GT(fs::file_size(game.PathOf("Save/SaveData08.sav")), 100u) << "the pending save";
}

TEST(OutOfMemory, AFrameThatRunsOutEndsTheGameAfterItsMessage) {
    test_support::FrameDriver game(GameWith({Set(kVar + 0, 5), WriteSave(kVar + 0, 8, kVar + 10)}));
    EXPECT_EQ(game.Run(3,
                       [](int frame) {
                           if (frame == 1) throw std::bad_alloc();
                       }),
              -1);
    EXPECT_EQ(game.FramesRun(), 1);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, LookupMessageText(kOutOfMemory));
    EXPECT_GT(fs::file_size(game.PathOf("Save/SaveData08.sav")), 100u) << "the pending save";
}

}  // namespace
