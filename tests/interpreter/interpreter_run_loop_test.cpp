// The run loop over frames: waits, the main interpreter's choice of work, the parallel common
// events, the per-frame command limit, the text form of 121 and damaged command lists.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "core/text/text_encoding.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// Self variable 10 of event 0 after each frame.
std::vector<int32_t> SampleFrames(test_support::FrameDriver& game, int frames, int32_t id) {
    std::vector<int32_t> seen;
    game.Run(frames, [&](int) { seen.push_back(game.Variable(id)); });
    return seen;
}

TEST(InterpreterRunLoop, WaitsCountTicksByTheFrameLength) {
    struct Row {
        int frame_rate;
        int32_t ticks;
        std::vector<int32_t> expected;
    };
    const std::vector<Row> rows = {
        {60, 1, {1, 2, 2}}, {60, 2, {1, 1, 2}}, {60, 0, {2, 2, 2}}, {60, -5, {2, 2, 2}},
        {30, 1, {1, 2, 2}}, {30, 2, {1, 2, 2}}, {30, 3, {1, 1, 2}}, {30, 4, {1, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE("rate " + std::to_string(row.frame_rate) + " ticks " +
                     std::to_string(row.ticks));
        test_support::FrameDriver game(
            Game(json::array({RunOnce(json::array(
                {Set(Self(10), 1), Cmd(CommandCode::kWait, {row.ticks}), Set(Self(10), 2)}))})),
            {row.frame_rate, {}});
        EXPECT_EQ(SampleFrames(game, 3, SelfOf(0, 10)), row.expected);
    }
}

TEST(InterpreterRunLoop, AnEndedListLetsTheMainInterpreterPickInTheNextFrame) {
    // An auto-run event that stays on runs once per frame.
    test_support::FrameDriver game(
        Game(json::array({Event(json::array({Add(Self(10), 1)}), 0x21, 0, 0)})));
    EXPECT_EQ(SampleFrames(game, 3, SelfOf(0, 10)), (std::vector<int32_t>{1, 2, 3}));
}

TEST(InterpreterRunLoop, ReservedThenStartedThenAutomatic) {
    // Each event appends its digit to self variable 10 of common event 0.
    auto append = [](int32_t digit) {
        return json::array(
            {Calc(SelfOf(0, 10), SelfOf(0, 10), 10, 0, 2), Add(SelfOf(0, 10), digit)});
    };
    json automatic = append(3);
    automatic.push_back(Set(Self(99), 1));
    json description = Game(json::array({Event(append(1)), Event(automatic, 0x21, Self(99), 0)}));
    // Map event 1 of the start map runs automatically (it asks to start in every frame) until its
    // own self variable 0 turns its second page, which starts on the action key, on.
    constexpr int32_t kStartedOnce = 1'000'010;
    json started = append(2);
    started.push_back(Set(kStartedOnce, 1));
    const json running = {{"conditions", {{"start_type", 1}}}, {"commands", started}};
    const json resting = {{"conditions",
                           {{"start_type", 0},
                            {"operators", {0x11, 0x20, 0x20, 0x20}},  // used, ">="
                            {"left", {kStartedOnce, 0, 0, 0}},
                            {"right", {1, 0, 0, 0}}}}};
    json map = test_support::SmallGame()["maps"][0];
    map["events"] = json::array(
        {{{"id", 1}, {"name", "Auto"}, {"x", 3}, {"y", 3}, {"pages", {running, resting}}}});
    description["maps"] = json::array({map});
    test_support::FrameDriver game(description);
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame == 1) Game().control.RequestedCommonEvent = 0;
    };
    std::vector<int32_t> seen;
    callbacks.after_frame = [&](int) { seen.push_back(game.Variable(SelfOf(0, 10))); };
    ASSERT_EQ(game.Run(4, callbacks), 0);
    EXPECT_EQ(seen, (std::vector<int32_t>{1, 12, 123, 123}));
}

TEST(InterpreterRunLoop, ParallelCommonEvents) {
    // Event 1 runs while self variable 50 of event 0 is 0 (comparison 2: equal); it turns its
    // own condition off and waits; the refresh after that frame drops it mid-list.
    json switching_off = Event(json::array({Add(SelfOf(0, 51), 1), Set(SelfOf(0, 50), 1),
                                            Cmd(CommandCode::kWait, {1}), Set(SelfOf(0, 52), 1)}),
                               0x22, SelfOf(0, 50), 0);
    // Event 2 (parallel while its own self variable 3 is 0, named relatively) starts over every
    // frame.
    json repeating = Event(json::array({Add(SelfOf(0, 53), 1)}), 0x22, Self(3), 0);
    // Event 3 runs always; event 4 has a comparison that never holds.
    json always = Event(json::array({Add(SelfOf(0, 54), 1)}), 0x03);
    json never = Event(json::array({Add(SelfOf(0, 55), 1)}), 0x72, 0, 0);
    test_support::FrameDriver game(
        Game(json::array({Event(json::array()), switching_off, repeating, always, never})));
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 51)), 1);
    EXPECT_EQ(game.Variable(SelfOf(0, 52)), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 53)), 3);
    EXPECT_EQ(game.Variable(SelfOf(0, 54)), 3);
    EXPECT_EQ(game.Variable(SelfOf(0, 55)), 0);
}

TEST(InterpreterRunLoop, EndlessLoopIsCutAtTheCommandLimitAndTheGameGoesOn) {
    test_support::FrameDriver game(Game(json::array({RunOnce(json::array(
        {Cmd(CommandCode::kLoopStart), Add(Self(10), 1, 1), Cmd(CommandCode::kLoopEnd)}))})));
    std::vector<int32_t> seen;
    std::vector<size_t> errors;
    game.Run(5, [&](int) {
        seen.push_back(game.Variable(SelfOf(0, 10)));
        errors.push_back(game.Errors().size());
    });
    ASSERT_EQ(seen.size(), 5u);
    // Two commands per pass (the operation and the loop end), 5,000,000 a frame.
    EXPECT_GT(seen[0], 2'000'000);
    EXPECT_LE(seen[0], 2'500'000);
    EXPECT_EQ(errors[0], 1u);
    // The interpreter that ran over pauses three ticks, then goes on where it was.
    EXPECT_EQ(seen[1], seen[0]);
    EXPECT_EQ(seen[2], seen[0]);
    EXPECT_GT(seen[3], seen[0]);
    ASSERT_FALSE(game.Errors().empty());
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText(
                  "1フレームあたりの処理が500万回を越えました！ 無限ループに入った疑いがあります"));
    EXPECT_NE(game.Errors()[0].line3.find("0"), std::string::npos);
}

// Commands that end the dispatch hand back to the run loop, which reports a read of a missing
// database place at the command that ended it: the two force-close commands are such
// commands, so the report names their line and not a later one.
TEST(InterpreterRunLoop, TheForceCloseCommandsEndTheDispatch) {
    for (const CommandCode code :
         {CommandCode::kForceCloseChoices, CommandCode::kForceCloseMessage}) {
        SCOPED_TRACE(ToInt(code));
        // Line 0 reads type 99 of the user database, which does not exist.
        test_support::FrameDriver game(
            Game(json::array({RunOnce({Calc(Self(1), 1'099'000'000, 0, 0, 0, 8), Cmd(code),
                                       Set(Self(2), 1), Cmd(CommandCode::kWait, {1})})})));
        ASSERT_EQ(game.Run(1), 0);
        ASSERT_EQ(game.Errors().size(), 2u);
        EXPECT_EQ(
            game.Errors()[1].line1,
            ReplaceAll(ReplaceAll(ReplaceAll(LookupMessageText(
                                                 "Ev%d Common%d Line%d "
                                                 "DBの存在しない部分を読みに行こうとしました"),
                                             "Ev%d", "Ev-1"),
                                  "Common%d", "Common0"),
                       "Line%d", "Line1"));
    }
}

TEST(InterpreterRunLoop, TextFormOfTheVariableOperation) {
    test_support::FrameDriver game(Game(json::array({RunOnce(json::array({
        // String variable 0 = string variable 1; then string variable 0 += string variable 2.
        Calc(3'000'000, 3'000'001, 0, 0),
        Calc(3'000'002, 3'000'001, 3'000'003, 0),
        Calc(3'000'000, 3'000'003, 0, 1),
        // Common self text 5 of event 0 = the text of string variable 1 with its codes expanded.
        Calc(Self(5), 3'000'004, 0, 0),
        // A number into a text place is refused.
        Calc(3'000'006, 5, 0, 0),
    }))})));
    test_support::FrameCallbacks callbacks;
    callbacks.before_frame = [](int frame) {
        if (frame != 1) return;
        VariableStore& store = GameVariables();
        store.StoreStringVariable(3'000'001, nullptr, "ab");
        store.StoreStringVariable(3'000'003, nullptr, "cd");
        store.StoreStringVariable(3'000'004, nullptr, "v=\\cself[10]");
        store.StoreStringVariable(3'000'006, nullptr, "kept");
        store.StoreVariable(SelfOf(0, 10), 42);
    };
    ASSERT_EQ(game.Run(1, callbacks), 0);
    EXPECT_EQ(game.StringVariable(3'000'000), "abcd");
    EXPECT_EQ(game.StringVariable(3'000'002), "abcd");
    EXPECT_EQ(game.StringVariable(SelfOf(0, 5)), "v=42");
    EXPECT_EQ(game.StringVariable(3'000'006), "kept");
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              LookupMessageText(
                  "エラー：[変数操作] 格納先の内容が文字列なのに数値を格納しようとしました"));
}

TEST(InterpreterRunLoop, OperationErrorsEndTheCommandAndTheEventGoesOn) {
    struct Row {
        json command;
        const char* message;
    };
    const std::vector<Row> rows = {
        {Calc(Self(20), 5, 0, 0, 0, 32),
         "変数操作エラー：右辺１に999999以下の場所を読み込もうとしました > %d"},
        {Calc(Self(20), 0, 5, 0, 0, 64),
         "変数操作エラー：右辺２に999999以下の場所を読み込もうとしました > %d"},
        {Calc(Self(21), 5, 0, 0, 0, 16),
         "変数操作エラーD：999999以下の場所に格納しようとしました > %d"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        test_support::FrameDriver game(Game(json::array(
            {RunOnce(json::array({Set(Self(20), 3), row.command, Set(Self(22), 1)}))})));
        ASSERT_EQ(game.Run(1), 0);
        ASSERT_EQ(game.Errors().size(), 1u);
        EXPECT_EQ(game.Errors()[0].line1.substr(0, 20),
                  LookupMessageText(row.message).substr(0, 20));
        EXPECT_EQ(game.Variable(SelfOf(0, 20)), 3);
        EXPECT_EQ(game.Variable(SelfOf(0, 22)), 1);
    }
}

TEST(InterpreterRunLoop, DamagedListsEndWithoutRunningAway) {
    std::vector<std::pair<std::string, json>> cases = {
        {"a branch without its end",
         json::array({If({{1, 2, 2 | 16}}), Case(1), Set(Self(11), 1, 1)})},
        {"a loop without its end",
         json::array({Cmd(CommandCode::kLoopCount, {0}), Set(Self(11), 1, 1)})},
        {"loop ends and continues without a loop",
         json::array({Cmd(CommandCode::kLoopEnd), Cmd(CommandCode::kContinueLoop),
                      Cmd(CommandCode::kBreakLoop), Cmd(CommandCode::kCountedLoopEnd),
                      Cmd(CommandCode::kContinueLoopLinked)})},
        {"indents out of range",
         json::array({If({{1, 1, 2 | 16}}, -100), Cmd(CommandCode::kBranchCase, {1}, -100),
                      Set(Self(10), 1, 127), Cmd(CommandCode::kBranchEnd, {}, -100)})},
        {"optimised codes without their targets",
         json::array({Cmd(CompareForm(3)), Cmd(CommandCode::kCommentRun), Cmd(ArithmeticForm(1, 1)),
                      Cmd(CommandCode::kElseCaseLinked), Cmd(CommandCode::kDatabaseCellWrite)})},
        {"unknown and later codes", json::array({Cmd(CommandCode::kBlank), Cmd(CommandCode{99999}),
                                                 Cmd(CommandCode{5000}), Cmd(CommandCode{4000})})},
    };
    for (const auto& [name, commands] : cases) {
        SCOPED_TRACE(name);
        json list = commands;
        list.push_back(Set(Self(12), 1));
        test_support::FrameDriver game(Game(json::array({RunOnce(list)})));
        ASSERT_EQ(game.Run(2), 0);
        EXPECT_TRUE(game.Errors().empty());
        EXPECT_EQ(game.Variable(SelfOf(0, 99)), 1);
    }
}

}  // namespace
