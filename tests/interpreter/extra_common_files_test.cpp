// Extra common-event files (".common") called by name: the game folders are written by
// gamebuild, and the calls run through the whole runtime.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"

namespace {

using namespace script;

// Set in a call's second word, this bit makes the call return a value: with arguments {4,
// Self(20)}, the doubled 4 lands in self variable 20, so the test reads 8 there.
constexpr int32_t kReturnBit = 1 << 24;

// The call's integer arguments are 0, the word, then the called event's arguments; the file or
// event name goes in as its one text argument.
json CallByName(const std::string& name, int32_t word = 0, std::vector<int32_t> rest = {}) {
    std::vector<int32_t> args{0, word};
    args.insert(args.end(), rest.begin(), rest.end());
    return Cmd(CommandCode::kCallCommonEventByName, args, 0, {name});
}

// Return variable -1 is the default for an event that returns nothing; "first" passes 3, the self
// variable its Calc writes.
json Named(json commands, const std::string& name, int32_t return_variable = -1) {
    json event = Event(std::move(commands), 0);
    event["name"] = name;
    event["return_variable"] = return_variable;
    return event;
}

// "Extra.common": its first event adds its first argument to self variable 10 of common event
// 0 and returns its argument times two; its second, "helper", counts its calls in self
// variable 11 of common event 0.
json ExtraFile(bool utf8 = true) {
    // Self variable 3 takes self 0 (the first argument) times 2, and return variable 3 hands that
    // back to the caller.
    json first = Named(json::array({Add(SelfOf(0, 10), Self(0)), Calc(Self(3), Self(0), 2, 0, 2)}),
                       "first", 3);
    json helper = Named(json::array({Add(SelfOf(0, 11), 1)}), "helper");
    // With utf8 false the texts are in the game's code page, which TextsInTheGamesCodePage relies
    // on for a non-ASCII event name.
    return {{"file", "Extra.common"}, {"utf8", utf8}, {"events", json::array({first, helper})}};
}

// By default the game carries the one file ExtraFile builds.
json GameWith(json events, json files = json::array({ExtraFile()})) {
    json game = Game(std::move(events));
    game["extra_common_events"] = std::move(files);
    return game;
}

// Only each error's first line is compared, since the cases expect the message text without its
// detail line.
std::vector<std::string> FirstLines(const test_support::FrameDriver& game) {
    std::vector<std::string> lines;
    for (const auto& error : game.Errors()) lines.push_back(error.line1);
    return lines;
}

TEST(ExtraCommonFiles, LoadedOnceAndCalledByTheirNames) {
    test_support::FrameDriver game(GameWith(json::array({RunOnce(
        {CallByName("Extra.common", 1 | kReturnBit, {4, Self(20)}),
         CallByName("Extra.common", 1, {5}), CallByName("helper"), CallByName("helper")})})));
    // The four calls must all finish within this single frame.
    ASSERT_EQ(game.Run(1), 0);
    const CommonEventList& list = GameCommonEvents();
    // One event of the game, the two of the file once.
    ASSERT_EQ(list.Events.size(), 3u);
    // The file's name maps to its first event, so calling the file runs "first" at index 1.
    EXPECT_EQ(list.CommonEventNameIndex.at("Extra.common"), 1);
    EXPECT_EQ(list.CommonEventNameIndex.at("first"), 1);
    EXPECT_EQ(list.CommonEventNameIndex.at("helper"), 2);
    EXPECT_EQ(list.Events[2].Id, 2);
    // 4 from the first call plus 5 from the second gives 9; helper ran twice, so self 11 is 2.
    EXPECT_EQ(game.Variable(SelfOf(0, 10)), 9);
    EXPECT_EQ(game.Variable(SelfOf(0, 11)), 2);
    EXPECT_EQ(game.Variable(SelfOf(0, 20)), 8);
    // The new events have their self variables and run precompiled.
    EXPECT_EQ(game.Variable(SelfOf(1, 0)), 5);
    // The helper's add is stored already turned into its arithmetic form.
    EXPECT_EQ(list.Events[2].Commands.at(0).Code(), ToInt(ArithmeticForm(1, 0)));
    EXPECT_TRUE(game.Errors().empty());
}

TEST(ExtraCommonFiles, TextsInTheGamesCodePage) {
    json file = ExtraFile(false);
    file["events"][1]["name"] = "助手";
    test_support::FrameDriver game(
        GameWith(json::array({RunOnce({CallByName("Extra.common", 1, {1}), CallByName("助手")})}),
                 json::array({file})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 11)), 1);
}

TEST(ExtraCommonFiles, FilesThatCannotBeCalled) {
    struct Case {
        std::string name;
        json files;
        json caller;  // event 0
        std::vector<std::string> errors;
        std::vector<std::string> arguments = {};
    };
    json damaged = ExtraFile();
    // A file with this magic value is refused as damaged.
    damaged["magic"] = 0x12345678;
    // After the call, the parallel event sets the self variable its condition reads.
    json parallel = Event(json::array({CallByName("Extra.common", 1, {1}), Set(Self(99), 1)}), 0x23,
                          Self(99), 0);
    const std::vector<Case> cases = {
        {"a missing file does nothing and reports nothing",
         json::array(),
         RunOnce({CallByName("Missing.common", 1, {1})}),
         {}},
        {"a damaged file is reported and adds nothing",
         json::array({damaged}),
         RunOnce({CallByName("Extra.common", 1, {1})}),
         {"コモンイベントファイル \"%s\"が破損しています。"}},
        {"a name that leaves the game folder is refused",
         json::array(),
         RunOnce({CallByName("../Extra.common", 1, {1})}),
         {"エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"}},
        {"a parallel event may not load a file",
         json::array({ExtraFile()}),
         parallel,
         {"【エラー】並列イベント中では.commonファイルの読み込みはできません。"}},
        {"test play warns and still calls",
         json::array({ExtraFile()}),
         RunOnce({CallByName("Extra.common", 1, {1})}),
         {"【テストプレイ専用メッセージ】.commonファイル読み込み機能は2.00でサポート対象外になり"
          "ました。"},
         {"Test_Of_Main"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::FrameDriverOptions options;
        options.arguments = c.arguments;
        test_support::FrameDriver game(GameWith(json::array({c.caller}), c.files), options);
        ASSERT_EQ(game.Run(1), 0);
        std::vector<std::string> expected;
        // Keys are looked up in the message dictionary, and a "%s" is filled with the file name,
        // as the damaged-file message expects.
        for (const std::string& key : c.errors) {
            std::string line = LookupMessageText(key);
            const size_t at = line.find("%s");
            if (at != std::string::npos) line.replace(at, 2, "Extra.common");
            expected.push_back(line);
        }
        EXPECT_EQ(FirstLines(game), expected);
        // Only the test-play case passes an argument and still loads, giving 3 events and self 10
        // at 1; every other case leaves the game's one event and self 10 at 0.
        const bool called = c.arguments.size() == 1;
        EXPECT_EQ(GameCommonEvents().Events.size(), called ? 3u : 1u);
        EXPECT_EQ(game.Variable(SelfOf(0, 10)), called ? 1 : 0);
    }
}

}  // namespace
