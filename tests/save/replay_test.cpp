// A replay through the whole runtime: a game is played with scripted keys and recorded in
// memory; gamebuild writes a save whose recording section holds that recording; replaying the
// save restarts the game from the recorded random state and gives the same variables and
// positions frame for frame, ends with the end-of-replay notice, and a save during the replay
// writes nothing.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/game_state.h"
#include "core/input/input_recorder.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/interpreter_script_support.h"
#include "map/player/game_player.h"
#include "messages/message_dictionary.h"
#include "save/services/save_services.h"
#include "save_test_game.h"

namespace save_test {
namespace {

using namespace script;

constexpr int kKeyRight = 79;
constexpr int kKeyDown = 81;
constexpr int kFrames = 40;

// What a frame leaves: the counter, the sum of random draws and the player's position.
struct FrameState {
    int32_t counter = 0;
    int32_t randoms = 0;
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const FrameState&) const = default;
};

FrameState Now() {
    return {GameVariables().ReadVariable(2'000'000), GameVariables().ReadVariable(2'000'001),
            Player().X, Player().Y};
}

// A walkable start map; a parallel event counts frames, adds a random number each frame and
// saves into slot 5 in its third frame.
json ReplayGame() {
    json game = SaveGame();
    game["maps"][0]["tiles"] = json::array({{{"layer", 0}, {"x", 0}, {"y", 0}, {"code", 0}}});
    game["tilesets"]["tilesets"][0]["flags"] = std::vector<int>(48, 0);
    game["tilesets"]["tilesets"][0]["tags"] = std::vector<int>(48, 0);
    game["common_events"] = {
        {"events",
         json::array({Event({Add(2'000'000, 1), Calc(2'000'001, 2'000'001, 8'000'099, 1, 0, 0),
                             If({{2'000'000, 3, 2 | 16}}), Case(1),
                             Cmd(CommandCode::kSaveOrLoadSlot, {0, 5}, 1), EndIf()},
                            0x03)})}};
    return game;
}

// Keys held from the frame after `frame`.
void HoldKeys(test_support::FrameDriver& game, int frame) {
    game.Backend().SetKey(kKeyRight, frame >= 3 && frame < 12);
    game.Backend().SetKey(kKeyDown, (frame >= 8 && frame < 20) || frame >= 30);
}

TEST(Replay, ARecordedPlayReplaysFrameForFrameAndEnds) {
    // The play, recorded.
    std::vector<FrameState> played;
    json recording = json::array();
    {
        test_support::FrameDriver game(ReplayGame());
        ASSERT_EQ(game.Run(kFrames,
                           [&](int frame) {
                               played.push_back(Now());
                               HoldKeys(game, frame);
                           }),
                  0);
        ASSERT_TRUE(std::filesystem::exists(game.PathOf("Save/SaveData05.sav")));
        InputRecorder recorder = LiveInputRecorder();
        recorder.FlushInputRun();
        for (size_t i = 0; i < recorder.EntryCodes.size(); ++i)
            recording.push_back({recorder.EntryCodes[i], recorder.EntryValues[i]});
    }
    ASSERT_GE(recording.size(), 4u);
    ASSERT_EQ(recording[0][0], kSeedCheckpoint);
    ASSERT_NE(played.front(), played.back()) << "the play moved and counted";

    // Its replay from a save that gamebuild wrote.
    json description = ReplayGame();
    description["saves"] =
        json::array({{{"file", "Save/SaveData01.sav"}, {"key_seed", 3}, {"recording", recording}}});
    test_support::FrameDriver game(description);
    std::vector<FrameState> replayed;
    bool replay_seen = false;
    bool written_in_replay = false;
    ASSERT_EQ(game.Run(kFrames + 4,
                       [&](int frame) {
                           if (frame == 1) {
                               ASSERT_TRUE(LoadSlot(1, false, true, kDefaultSavePrefix));
                               return;
                           }
                           if (ReplayMode()) {
                               replay_seen = true;
                               replayed.push_back(Now());
                               written_in_replay |=
                                   std::filesystem::exists(game.PathOf("Save/SaveData05.sav"));
                           }
                       }),
              0);
    ASSERT_TRUE(replay_seen);
    ASSERT_GE(replayed.size(), played.size());
    for (size_t i = 0; i < played.size(); ++i) {
        EXPECT_EQ(replayed[i], played[i]) << "frame " << i + 1;
    }
    EXPECT_FALSE(written_in_replay) << "a save during a replay writes nothing";
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_EQ(game.Errors().back().line1, LookupMessageText("リプレイデータが終了しました"));
    EXPECT_FALSE(ReplayMode()) << "the replay ended and the game went back to the title";
}

}  // namespace
}  // namespace save_test
