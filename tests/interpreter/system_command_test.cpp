// The special command 10001 by sub-code, and 1001's restart request: the tile-image table, the
// folder, the screenshot, the copy with its format error, and the restarts.

#include "commands/system_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/game_state.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter_script_support.h"
#include "kit/gfx/image_codec.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"

namespace {

using namespace script;
namespace fs = std::filesystem;

// Builds a system command (10001) whose one number is the sub-code and whose one text is the
// folder, file pair or setting that sub-code works on.
json System(int32_t sub_code, std::string text) {
    return Cmd(CommandCode::kSystemCommand, {sub_code}, 0, {std::move(text)});
}

// One row of the tile-image table as compared here: the name from TileImageNames and the four
// numbers at the same index of TileLists 0 to 3; defaulted equality lets EXPECT_EQ compare whole
// rows.
struct TileEntry {
    std::string name;
    int32_t a, b, c, d;
    bool operator==(const TileEntry&) const = default;
};

// Lets gtest print a mismatched row as its name and its four numbers.
std::ostream& operator<<(std::ostream& out, const TileEntry& e) {
    return out << e.name << " " << e.a << " " << e.b << " " << e.c << " " << e.d;
}

TileEntry EntryAt(size_t i) {
    const SystemState& s = Game().state;
    if (i >= s.TileImageNames.size()) return {"<none>", 0, 0, 0, 0};
    return {s.TileImageNames[i], s.TileLists[0][i], s.TileLists[1][i], s.TileLists[2][i],
            s.TileLists[3][i]};
}

TEST(TileImageSetting, FillsTheEntryAfterItsNumber) {
    struct Case {
        const char* what;
        std::vector<std::string> texts;
        size_t entry;
        TileEntry expected;
        size_t size;
    };
    // Each case starts from an empty table; the cases show that the number after "=>" fills entry
    // number + 1 and grows the table to number + 2, e.g. "A=>3,…" fills entry 4 and leaves size 5.
    const Case cases[] = {
        {"a whole setting", {"A=>3,1,2/0,5"}, 4, {"A", 1, 2, 1, 5}, 5},
        {"counts below 1 read as 1", {"B=>1,-4,7/-2,0"}, 2, {"B", -4, 7, 1, 1}, 3},
        {"missing parts read as 0 and 1", {"C=>2,9"}, 3, {"C", 9, 0, 1, 1}, 4},
        {"k = 0 changes nothing", {"D=>0,1,2/3,4"}, 1, {"<none>", 0, 0, 0, 0}, 0},
        {"a later setting of a lower number keeps the length",
         {"A=>3,1,2/3,4", "E=>1,5,6/7,8"},
         2,
         {"E", 5, 6, 7, 8},
         5},
        {"RESET empties the table", {"A=>3,1,2/3,4", "RESET"}, 4, {"<none>", 0, 0, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Names and all four lists are emptied so no case sees an earlier case's entries.
        Game().state.TileImageNames.clear();
        for (auto& list : Game().state.TileLists) list.clear();
        // Every text in the cases holds "=>", so each must be accepted.
        for (const std::string& text : c.texts) EXPECT_TRUE(ApplyTileImageSetting(text));
        EXPECT_EQ(EntryAt(c.entry), c.expected);
        EXPECT_EQ(Game().state.TileImageNames.size(), c.size);
        for (const auto& list : Game().state.TileLists) EXPECT_EQ(list.size(), c.size);
    }
    // Without "=>" the setting is refused.
    EXPECT_FALSE(ApplyTileImageSetting("A,3,1,2/3,4"));
}

// Options for a driver whose game folder starts with these files, keyed by their path inside it.
test_support::FrameDriverOptions WithFiles(std::map<std::string, std::string> files) {
    test_support::FrameDriverOptions options;
    options.files = std::move(files);
    return options;
}

TEST(RunSystemCommand, RunsItsSubCodes) {
    int32_t tile_set_changed = 0;
    // Sub-code 16 makes a folder, 18 copies the part before ">>" over the part after, 17 writes a
    // screenshot and 20 sets a tile-image entry; 99 is not handled, and the closing Set shows the
    // list still runs to its end.
    test_support::FrameDriver game(Game(json::array({RunOnce({
                                       System(16, "Made"),
                                       System(16, "../Outside"),
                                       System(18, "src.txt>>old.txt"),
                                       System(18, "src.txt old.txt"),
                                       System(17, "shot.jpg"),
                                       System(20, "Sea=>3,1,2/0,5"),
                                       System(20, "Sea,3"),
                                       System(99, "nothing"),
                                       Set(Self(1), 1),
                                   })})),
                                   WithFiles({{"src.txt", "source"}, {"old.txt", "old"}}));
    ASSERT_EQ(game.Run(2,
                       test_support::FrameCallbacks{
                           {}, [&](int) { tile_set_changed |= Game().control.TileSetChanged; }}),
              0);
    EXPECT_TRUE(fs::is_directory(game.PathOf("Made")));
    // A path that climbs out of the game folder creates nothing beside it and gives the first
    // error.
    EXPECT_FALSE(fs::exists(game.GameFolder().parent_path() / "Outside"));
    // The copy replaces the existing target's text.
    EXPECT_EQ(game.ReadFile("old.txt"), "source");
    const std::string jpeg = game.ReadFile("shot.jpg");
    // The screenshot is checked by decoding the file as JPEG, not by its bytes.
    EXPECT_TRUE(kit::DecodeJpeg(std::span<const uint8_t>(
                                    reinterpret_cast<const uint8_t*>(jpeg.data()), jpeg.size()))
                    .has_value());
    // Sub-code 20 gives the same row as ApplyTileImageSetting with "A=>3,1,2/0,5".
    EXPECT_EQ(EntryAt(4), (TileEntry{"Sea", 1, 2, 1, 5}));
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    // Errors come in command order: the outside path, the copy without ">>", then "Sea,3" without
    // "=>"; sub-code 99 adds none.
    ASSERT_EQ(game.Errors().size(), 3u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません"
                                "([./]も使えません)"));
    EXPECT_EQ(game.Errors()[1].line1, "[Copy Error] Not found \">>\"");
    EXPECT_EQ(game.Errors()[1].line3, "");
    EXPECT_EQ(game.Errors()[2].line1, "[MapSetting Error] Not found \"=>\"");
}

// A slot saved in the first frame has one variable changed in the save manager just before the
// restart: 1001 writes that change to the file before the run ends, 10001 leaves it pending
// (the shut-down writes it later), so the file as the restarting frame leaves it tells them
// apart.
TEST(RestartCommands, EndTheRunAndAskForARestart) {
    // The variable the restarting event changes in slot 1's save.
    const int32_t kSaved = SelfOf(0, 1);
    struct Case {
        const char* what;
        json command;
        bool writes_pending_saves;
    };
    const Case cases[] = {
        {"1001 writes the pending saves first", Cmd(CommandCode::kRestartGame), true},
        {"10001's restart does not", System(14, ""), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const json saver = RunOnce({Cmd(CommandCode::kSaveOrLoadSlot, {0, 1})});
        // The wait lets the first frame's save reach the file before the variable is changed in
        // the save manager; the Set after the restart command must never run.
        const json restarter = Event(
            {Cmd(CommandCode::kWait, {2}), Cmd(CommandCode::kWriteSaveVariable, {7, 1, kSaved, 0}),
             c.command, Set(Self(1), 1)},
            3);
        bool requested = false;
        std::string saved;
        std::string at_restart;
        test_support::FrameDriver game(Game(json::array({saver, restarter})));
        // After each frame the save file is read: the first non-empty read is the save as made,
        // and the read on the frame RestartRequested first turns true is the file as the restart
        // leaves it.
        ASSERT_EQ(game.Run(6,
                           [&](int) {
                               const std::string file = game.ReadFile("Save/SaveData01.sav");
                               if (saved.empty()) saved = file;
                               if (!requested && Interpreters().RestartRequested) at_restart = file;
                               requested = Interpreters().RestartRequested;
                           }),
                  0);
        EXPECT_TRUE(requested);
        ASSERT_FALSE(saved.empty());
        // The file differs from the first save only when the pending change was written before the
        // run ended.
        EXPECT_EQ(at_restart != saved, c.writes_pending_saves);
        EXPECT_EQ(game.Variable(SelfOf(1, 1)), 0) << "nothing after the restart runs";
        // Ending on the restart stops the driver before the six frames asked for.
        EXPECT_LT(game.FramesRun(), 6) << "the run ends";
    }
}

TEST(VoiceCommand, OnlyReportsThatTheVoiceIsRetired) {
    // The voice command's only effect is an error of two lines; the Set after it still runs.
    test_support::FrameDriver game(
        Game(json::array({RunOnce({Cmd(CommandCode::kVoice, {1, 2}), Set(Self(1), 1)})})));
    ASSERT_EQ(game.Run(2), 0);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText("【合成音声】＜エラー＞ ZORV RPGエディターVer2.00より、合成音声"
                                "機能は使用できなくなりました。"));
    EXPECT_EQ(game.Errors()[0].line2, LookupMessageText("この処理は実行されません。"));
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
}

}  // namespace
