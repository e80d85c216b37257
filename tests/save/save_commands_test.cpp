// The save and load commands in running games: 220 saves into a numbered slot or a named file
// and refuses names outside the game folder and loads from parallel events; 221 and 222 read
// and write one variable of a slot that is not loaded, missing, or written and then flushed;
// system values 24 and 25 read through a slot.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "save/services/save_services.h"
#include "save_test_game.h"
#include "support/temp_dir.h"

namespace save_test {
namespace {

using namespace script;
using test_support::FrameCallbacks;
namespace fs = std::filesystem;

// kVar + n and kText + n name the numbered and the string variables the events use; the tests read
// them back with Variable and StringVariable.
constexpr int32_t kVar = 2'000'000;
constexpr int32_t kText = 3'000'000;
// Read through a slot with 221, kHoldsSave gives 1 for a slot holding a save and 0 for a missing
// one, and kLastSaveSlot gives the value saved with the slot; read live, kLastSaveSlot holds the
// slot of the last save.
constexpr int32_t kHoldsSave = 9'000'024;
constexpr int32_t kLastSaveSlot = 9'000'025;

// Operation 0 saves and 1 loads; target is a slot number, or a string variable such as kText + 0
// whose text names the file.
json SaveCmd(int32_t operation, int32_t target) {
    return Cmd(CommandCode::kSaveOrLoadSlot, {operation, target});
}
// 221: `receiver` takes variable `inner` of the target's save; 222: `giver` goes into it.
json ReadSave(int32_t receiver, int32_t target, int32_t inner) {
    return Cmd(CommandCode::kReadSaveVariable, {receiver, target, inner, 0});
}
json WriteSave(int32_t giver, int32_t target, int32_t inner) {
    return Cmd(CommandCode::kWriteSaveVariable, {giver, target, inner, 0});
}

// Replaces every common event of the base save game, so only the events a test passes run.
json GameWith(json events) {
    json game = SaveGame();
    game["common_events"] = {{"events", std::move(events)}};
    return game;
}

// The variable is 42 at the save and 7 afterwards, so reading 42 from slot 3 shows that 221 reads
// the slot and not the live game. Slot 3 was saved before the game recorded it as the last slot,
// so the slot holds -1 and the live value becomes 3. Slot 5 reads 0 for both values, and reading
// it creates no file.
TEST(SaveCommands, ASaveIntoANumberedSlotIsReadBackByTheVariableCommand) {
    test_support::FrameDriver game(GameWith(json::array({RunOnce({
        Set(kVar + 0, 42),
        SaveCmd(0, 3),
        Set(kVar + 0, 7),
        ReadSave(kVar + 1, 3, kVar + 0),
        ReadSave(kVar + 2, 3, kHoldsSave),
        ReadSave(kVar + 3, 3, kLastSaveSlot),
        ReadSave(kVar + 4, 5, kVar + 0),
        ReadSave(kVar + 5, 5, kHoldsSave),
        ReadSave(kText + 1, 3, kText + 0),
    })})));
    // The text is stored in frame 1 before the save command runs, so slot 3's copy holds it and
    // 221 copies it into kText + 1.
    ASSERT_EQ(game.Run(1, FrameCallbacks{[](int frame) {
                                             if (frame == 1)
                                                 GameVariables().StoreStringVariable(
                                                     kText + 0, nullptr, "kept text");
                                         },
                                         {}}),
              0);
    EXPECT_TRUE(fs::exists(game.PathOf("Save/SaveData03.sav")));
    EXPECT_EQ(game.Variable(kVar + 1), 42);
    EXPECT_EQ(game.Variable(kVar + 2), 1) << "a slot holding a save";
    EXPECT_EQ(game.Variable(kVar + 3), -1) << "the slot number the game had before the save";
    EXPECT_EQ(game.Variable(kVar + 4), 0) << "a missing slot";
    EXPECT_EQ(game.Variable(kVar + 5), 0) << "a missing slot holds no save";
    EXPECT_FALSE(fs::exists(game.PathOf("Save/SaveData05.sav")));
    EXPECT_EQ(game.StringVariable(kText + 1), "kept text");
    EXPECT_EQ(game.Variable(kLastSaveSlot), 3);
    EXPECT_TRUE(game.Errors().empty());
}

// A 222 into a slot that has no file creates an empty file at once. The written variable reads
// back as 5 in the same frame, but kHoldsSave stays 0 until the end of the frame writes the whole
// save.
TEST(SaveCommands, ASlotWrittenByVariablesExistsAtOnceAndHoldsASaveAfterTheFlush) {
    test_support::FrameDriver game(GameWith(json::array({
        RunOnce({Set(kVar + 0, 5), WriteSave(kVar + 0, 8, kVar + 10),
                 ReadSave(kVar + 1, 8, kHoldsSave), ReadSave(kVar + 2, 8, kVar + 10)}),
        // Runs in the next frame, after the end of the first frame wrote the slot.
        Event(
            {ReadSave(kVar + 3, 8, kHoldsSave), ReadSave(kVar + 4, 8, kVar + 10), Set(Self(99), 1)},
            0x21, kVar + 0, 5),
    })));
    // Starts at 1 so that a sample the callback never took cannot pass for the expected 0.
    std::uintmax_t size_in_frame = 1;
    ASSERT_EQ(game.Run(2,
                       [&](int frame) {
                           if (frame == 1)
                               size_in_frame = fs::file_size(game.PathOf("Save/SaveData08.sav"));
                       }),
              0);
    EXPECT_EQ(size_in_frame, 0u) << "made empty at once";
    EXPECT_GT(fs::file_size(game.PathOf("Save/SaveData08.sav")), 100u);
    EXPECT_EQ(game.Variable(kVar + 1), 0) << "not yet written by the flush";
    EXPECT_EQ(game.Variable(kVar + 2), 5);
    EXPECT_EQ(game.Variable(kVar + 3), 1);
    EXPECT_EQ(game.Variable(kVar + 4), 5);
}

// Slot 2 is saved with 1, then 99 goes only into its variable kVar + 6 by 222, so the file must
// change between the in-frame read and the end of frame 2.
TEST(SaveCommands, AWriteToALoadedSlotReachesTheFileAtTheFrameEnd) {
    test_support::FrameDriver game(GameWith(json::array({RunOnce({
        Set(kVar + 0, 1),
        SaveCmd(0, 2),
        Set(kVar + 0, 99),
        WriteSave(kVar + 0, 2, kVar + 6),
    })})));
    std::string in_frame;
    ASSERT_EQ(game.Run(2,
                       [&](int frame) {
                           if (frame == 1) in_frame = game.ReadFile("Save/SaveData02.sav");
                       }),
              0);
    EXPECT_NE(game.ReadFile("Save/SaveData02.sav"), in_frame);
    // A new manager (a new run) reads the slot from its file.
    ResetSaveManager();
    EXPECT_EQ(ReadSlotVariable(2, kVar + 6, kDefaultSavePrefix), 99);
    EXPECT_EQ(ReadSlotVariable(2, kVar + 0, kDefaultSavePrefix), 1);
    EXPECT_EQ(ReadSlotVariable(2, kLastSaveSlot, kDefaultSavePrefix), -1);
}

// The name climbs two folders above Save, which puts it outside the game folder; the expected
// result is exactly one refusal and no file in the game folder's parent.
TEST(SaveCommands, ANamedFileOutsideTheGameFolderIsRefused) {
    test_support::FrameDriver game(GameWith(json::array({RunOnce({SaveCmd(0, kText + 0)})})));
    ASSERT_EQ(game.Run(1, FrameCallbacks{[](int frame) {
                                             if (frame == 1)
                                                 GameVariables().StoreStringVariable(
                                                     kText + 0, nullptr, "Save/../../escape.sav");
                                         },
                                         {}}),
              0);
    EXPECT_FALSE(fs::exists(game.GameFolder().parent_path() / "escape.sav"));
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]"
                                "も使えません)"));
}

TEST(SaveCommands, ANamedFileThroughALinkOutOfTheGameFolderIsRefused) {
    // "Save" links to a folder outside the game folder: neither saving nor loading by a name
    // below it reaches that folder.
    test_support::TempDir outside;
    test_support::FrameDriver game(
        GameWith(json::array({RunOnce({SaveCmd(0, kText + 0), SaveCmd(1, kText + 0)})})));
    // The Save folder is replaced with a link to the temporary folder, so the name
    // "Save/escape.sav" looks inside the game folder but resolves outside it.
    fs::remove_all(game.PathOf("Save"));
    fs::create_directory_symlink(outside.path(), game.PathOf("Save"));
    ASSERT_EQ(game.Run(1, FrameCallbacks{[](int frame) {
                                             if (frame == 1)
                                                 GameVariables().StoreStringVariable(
                                                     kText + 0, nullptr, "Save/escape.sav");
                                         },
                                         {}}),
              0);
    EXPECT_TRUE(fs::is_empty(outside.path()));
    // One refusal each for the save and the load; the temporary folder staying empty shows that
    // neither reached it.
    ASSERT_EQ(game.Errors().size(), 2u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]"
                                "も使えません)"));
}

// The C++ literal holds two backslashes as the separator, and the file still lands at
// Save/Named.sav. The load in the same event brings back 17 over the later 3, and a named file
// sets kLastSaveSlot to 0.
TEST(SaveCommands, ANamedFileInsideTheGameFolderIsSavedAndLoaded) {
    test_support::FrameDriver game(GameWith(json::array({RunOnce({
        Set(kVar + 0, 17),
        SaveCmd(0, kText + 0),
        Set(kVar + 0, 3),
        SaveCmd(1, kText + 0),
    })})));
    ASSERT_EQ(game.Run(2, FrameCallbacks{[](int frame) {
                                             if (frame == 1)
                                                 GameVariables().StoreStringVariable(
                                                     kText + 0, nullptr, "Save\\\\Named.sav");
                                         },
                                         {}}),
              0);
    EXPECT_TRUE(fs::exists(game.PathOf("Save/Named.sav")));
    EXPECT_EQ(game.Variable(kVar + 0), 17);
    EXPECT_EQ(game.Variable(kLastSaveSlot), 0);
}

// The first event saves slot 1 and sets kVar to 1, which starts the parallel event; its load is
// refused, yet the command after it still sets kVar + 1.
TEST(SaveCommands, ALoadInAParallelEventIsRefused) {
    test_support::FrameDriver game(GameWith(json::array({
        RunOnce({Set(kVar + 0, 1), SaveCmd(0, 1)}),
        Event({SaveCmd(1, 1), Set(kVar + 1, 1)}, 0x23, kVar + 0, 1),
    })));
    ASSERT_EQ(game.Run(2), 0);
    EXPECT_EQ(game.Variable(kVar + 1), 1) << "the event goes on";
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("【エラー】クラッシュの危険があるため、並列実行イベント内でのロード"
                                "はできません！"));
}

// Slot 7 is saved, gets a pending write of 12, and loses its file before ForgetSlot. Afterwards
// the slot reads as missing (kHoldsSave 0), and the file does not come back at the frame end, so
// the pending write was dropped. ForgetSlot returns false for a name the manager never held.
TEST(SaveCommands, AForgottenSlotIsMissingAndItsPendingWriteIsDropped) {
    test_support::FrameDriver game(SaveGame());
    bool known = false;
    int32_t holds_save = -1;
    ASSERT_EQ(game.Run(2,
                       [&](int frame) {
                           if (frame != 1) return;
                           ASSERT_TRUE(SaveToSlot(7, kDefaultSavePrefix));
                           WriteSlotVariable(7, kVar + 3, 12, kDefaultSavePrefix);
                           std::filesystem::remove(game.PathOf("Save/SaveData07.sav"));
                           known = ForgetSlot("Save/SaveData07.sav");
                           holds_save = ReadSlotVariable(7, kHoldsSave, kDefaultSavePrefix);
                       }),
              0);
    EXPECT_TRUE(known);
    EXPECT_EQ(holds_save, 0);
    EXPECT_FALSE(fs::exists(game.PathOf("Save/SaveData07.sav")));
    EXPECT_FALSE(ForgetSlot("Save/Never.sav"));
}

}  // namespace
}  // namespace save_test
