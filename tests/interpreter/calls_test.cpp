// Calls (210), reservations (211) and calls by name (300) through the whole runtime: arguments by
// number and by text, the return slot, relative targets, the depth limit for calls of every kind,
// names that name nothing, and extra common-event files.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/datafile/message_format.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_support.h"
#include "messages/message_dictionary.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

// Bit 24 of a call's second word: only with it is the callee's return slot written to the operand
// after the arguments, as the cases with and without it show.
constexpr int32_t kReturnBit = 1 << 24;

// Builds a call command (210): the target, then the word, then the numeric arguments and any
// return operand. Texts go to its strings.
json Call(int32_t target, int32_t word = 0, std::vector<int32_t> rest = {},
          std::vector<std::string> texts = {}) {
    std::vector<int32_t> args{target, word};
    args.insert(args.end(), rest.begin(), rest.end());
    return Cmd(CommandCode::kCallEvent, args, 0, std::move(texts));
}

// Builds a call by name (300): 0 stands where a target would be, and the name is the first string,
// ahead of any text arguments.
json CallByName(const std::string& name, int32_t word = 0, std::vector<int32_t> rest = {},
                std::vector<std::string> more_texts = {}) {
    std::vector<int32_t> args{0, word};
    args.insert(args.end(), rest.begin(), rest.end());
    std::vector<std::string> texts{name};
    texts.insert(texts.end(), more_texts.begin(), more_texts.end());
    return Cmd(CommandCode::kCallCommonEventByName, args, 0, texts);
}

// return_variable is the callee's self index whose value goes back, or -1 for none; the cases set
// self 3 to 42 and name 3 here.
json Callee(json commands, int32_t return_variable = -1, const std::string& name = "") {
    json event = Event(std::move(commands), 0);
    event["return_variable"] = return_variable;
    event["name"] = name;
    return event;
}

// Self variables read back after the run: common event, index, value.
struct Expect {
    int32_t event;
    int32_t n;
    int32_t value;
};

// frames defaults to one, which is enough for direct calls; reservation cases run three.
struct CallCase {
    std::string name;
    json events;  // event 0 runs once; the others are called
    std::vector<Expect> expected;
    std::vector<std::string> errors = {};  // first lines of the error screens, in order
    int frames = 1;
};

// Passes a message as written in these tests through LookupMessageText, the form the error lines
// are compared in.
std::string Key(const char* japanese) {
    return LookupMessageText(japanese);
}

const char* const kDepthRefused =
    "【エラー】コモンイベント呼び出しが500階層を超えたため、以下のイベントは呼び出されませんで"
    "した。";
const char* const kNamedDepthWarning =
    "コモン挿入：500階層以上呼び出そうとしています！処理を見直してください。";

// Run must return 0 for every case. Each expected self variable is then read, and the first lines
// of all error screens must equal the expected list exactly and in order, so an extra or missing
// error fails.
void RunCase(const CallCase& c, const test_support::FrameDriverOptions& options) {
    SCOPED_TRACE(c.name);
    test_support::FrameDriver game(Game(c.events), options);
    ASSERT_EQ(game.Run(c.frames), 0);
    for (const Expect& e : c.expected) {
        EXPECT_EQ(game.Variable(SelfOf(e.event, e.n)), e.value)
            << "common event " << e.event << " self " << e.n;
    }
    std::vector<std::string> shown;
    for (const auto& error : game.Errors()) shown.push_back(error.line1);
    std::vector<std::string> expected;
    for (const std::string& key : c.errors) expected.push_back(Key(key.c_str()));
    EXPECT_EQ(shown, expected);
}

// Targets 500000 + n call common event n. In the first case the word's low bits count two numeric
// arguments, and self 10 = 7 + 9 = 16 shows both were in place before the callee's first command.
TEST(CallsTable, CommonEventCalls) {
    // Relative targets count from the caller. In event 7, 600100 is event 7 itself and 600095 is
    // event 2, five before. From event 1, 609999 lands on event 2, the last of three. The depth
    // case ends with self 0 at 501: 501 nested calls ran, one refusal was shown, and event 0 still
    // set its self 1.
    const std::vector<CallCase> cases = {
        {"two numeric arguments reach self variables 0 and 1 before the first command",
         json::array({RunOnce({Call(500001, 2, {7, 9})}),
                      Callee({Calc(Self(10), Self(0), Self(1), 0, 0)})}),
         {{1, 0, 7}, {1, 1, 9}, {1, 10, 16}}},
        {"numeric arguments are read as operands of the caller",
         json::array({RunOnce({Set(Self(4), 33), Call(500001, 1, {Self(4)})}), Callee({})}),
         {{1, 0, 33}}},
        {"a numeric return slot delivers a number into the caller's relative variable",
         json::array(
             {RunOnce({Call(500001, kReturnBit, {Self(20)})}), Callee({Set(Self(3), 42)}, 3)}),
         {{0, 20, 42}}},
        {"without the return bit nothing is delivered",
         json::array({RunOnce({Call(500001, 0, {Self(20)})}), Callee({Set(Self(3), 42)}, 3)}),
         {{0, 20, 0}}},
        {"a callee without a return slot delivers nothing",
         json::array(
             {RunOnce({Call(500001, kReturnBit, {Self(20)})}), Callee({Set(Self(3), 42)}, -1)}),
         {{0, 20, 0}}},
        {"the caller goes on in the same frame after the callee",
         json::array({RunOnce({Call(500001), Add(Self(21), 1)}), Callee({Add(Self(0), 5)})}),
         {{1, 0, 5}, {0, 21, 1}}},
        {"600,100 in common event 7 calls itself; 600,095 calls five before",
         json::array(
             {RunOnce({Call(500007)}), Callee({}), Callee({Set(Self(0), 2)}), Callee({}),
              Callee({}), Callee({}), Callee({}),
              Callee({Add(Self(0), 1), If({{Self(0), 2, 4 | 16}}), Case(1),
                      Cmd(CommandCode::kCallEvent, {600100, 0}, 1), EndIf(), Call(600095)})}),
         {{7, 0, 2}, {2, 0, 2}}},
        {"relative targets are limited to the list",
         json::array({RunOnce({Call(500001)}), Callee({Call(609999)}), Callee({Set(Self(0), 3)})}),
         {{2, 0, 3}}},
        {"a common event that does not exist is ignored outside test play",
         json::array({RunOnce({Call(500050), Set(Self(1), 1)})}),
         {{0, 1, 1}}},
        {"the 502nd nested call is refused and the callers go on",
         json::array(
             {RunOnce({Call(500001), Set(Self(1), 1)}), Callee({Add(Self(0), 1), Call(500001)})}),
         {{1, 0, 501}, {0, 1, 1}},
         {kDepthRefused}},
    };
    // Each case gets default options, so none of them runs as test play.
    for (const CallCase& c : cases) RunCase(c, {});
}

// The callee's self 5 receives the literal "hello". Its self 6 receives "abc", read from the
// caller's self 5, which the frame-1 callback stores before the call reads it. Return slot 6 then
// sends "abc" back into the caller's self 6.
TEST(CallsTable, TextArgumentsAndTextReturn) {
    // A literal text, a text read from the caller's text variable, and a text return slot.
    json events = json::array({RunOnce({Call(500001, (2 << 4) | (1 << 12) | kReturnBit,
                                             {0, SelfOf(0, 5), Self(6)}, {"", "hello"})}),
                               Callee({}, 6)});
    test_support::FrameDriver game(Game(events));
    ASSERT_EQ(game.Run(1, test_support::FrameCallbacks{[](int frame) {
                                                           if (frame == 1) {
                                                               GameVariables().StoreStringVariable(
                                                                   SelfOf(0, 5), nullptr, "abc");
                                                           }
                                                       },
                                                       {}}),
              0);
    EXPECT_EQ(game.StringVariable(SelfOf(1, 5)), "hello");
    EXPECT_EQ(game.StringVariable(SelfOf(1, 6)), "abc");
    EXPECT_EQ(game.StringVariable(SelfOf(0, 6)), "abc");
    EXPECT_TRUE(game.Errors().empty());
}

TEST(CallsTable, MissingCommonEventInTestPlay) {
    test_support::FrameDriverOptions options;
    // Test_Of_Main as a program argument turns on test play, where the same missing call yields
    // one error screen and the caller still goes on.
    options.arguments = {"Test_Of_Main"};
    RunCase({"reported in test play",
             json::array({RunOnce({Call(500050), Set(Self(1), 1)})}),
             {{0, 1, 1}},
             {"【テストプレイ専用エラー】"}},
            options);
}

// For adder, the one numeric argument 4 lands in self 0, and self 3 = 4 + 10 = 14 is returned into
// the caller's self 20. Of the twins only event 2 runs. An empty name does not reach event 1,
// although that event's name is empty too.
TEST(CallsTable, CallsByName) {
    const std::vector<CallCase> cases = {
        {"a name calls its common event with arguments",
         json::array({RunOnce({CallByName("adder", 1 | kReturnBit, {4, Self(20)})}),
                      Callee({Calc(Self(3), Self(0), 10, 0, 0, 0)}, 3, "adder")}),
         {{1, 3, 14}, {0, 20, 14}}},
        {"a name that names nothing does nothing and reports nothing",
         json::array({RunOnce({CallByName("nobody"), Set(Self(1), 1)})}),
         {{0, 1, 1}}},
        {"of two common events with one name the later one answers to it",
         json::array({RunOnce({CallByName("twin")}), Callee({Set(Self(0), 1)}, -1, "twin"),
                      Callee({Set(Self(0), 1)}, -1, "twin")}),
         {{1, 0, 0}, {2, 0, 1}}},
        {"an empty name calls no unnamed common event",
         json::array({RunOnce({CallByName(""), Set(Self(1), 1)}), Callee({Add(Self(0), 1)})}),
         {{0, 1, 1}, {1, 0, 0}}},
        {"past 500 levels a call by name warns and still calls, past 1000 it is refused",
         json::array({RunOnce({CallByName("deep"), Set(Self(1), 1)}),
                      Callee({Add(Self(0), 1), CallByName("deep")}, -1, "deep")}),
         {{1, 0, 1001}, {0, 1, 1}},
         [] {
             // One warning per call past level 500, then one refusal; self 0 at 1001 shows that
             // 1001 nested calls ran.
             std::vector<std::string> errors(500, kNamedDepthWarning);
             errors.push_back(kDepthRefused);
             return errors;
         }()},
    };
    for (const CallCase& c : cases) RunCase(c, {});
}

// Three frames let the main interpreter go idle so the reservation runs. The reserving event goes
// on at once and sets its self 1.
TEST(CallsTable, Reservations) {
    const std::vector<CallCase> cases = {
        {"a reserved common event runs when the main interpreter is idle",
         json::array({RunOnce({Cmd(CommandCode::kReserveEvent, {500001, 0}), Set(Self(1), 1)}),
                      Callee({Add(Self(0), 1)})}),
         {{1, 0, 1}, {0, 1, 1}},
         {},
         3},
        {"a later reservation replaces an earlier one",
         json::array({RunOnce({Cmd(CommandCode::kReserveEvent, {500001, 0}),
                               Cmd(CommandCode::kReserveEvent, {500002, 0})}),
                      Callee({Add(Self(0), 1)}), Callee({Add(Self(0), 1)})}),
         {{1, 0, 0}, {2, 0, 1}},
         {},
         3},
        {"a common event beyond the list is not reserved",
         json::array({RunOnce({Cmd(CommandCode::kReserveEvent, {500090, 0}), Set(Self(1), 1)})}),
         {{0, 1, 1}},
         {},
         3},
    };
    for (const CallCase& c : cases) RunCase(c, {});
}

// Map event 5 at (3, 3) of the start map, with one page that runs `page` (it starts when a
// command asks it to).
json GameWithMapEvent5(json common_events, json page) {
    // The game's map list is replaced by one 20 x 15 map under the start map's file, so the game
    // starts on the map that holds event 5.
    json game = Game(std::move(common_events));
    json event = {{"id", 5},
                  {"name", "five"},
                  {"x", 3},
                  {"y", 3},
                  {"pages", json::array({json::object({{"commands", std::move(page)}})})}};
    game["maps"] = json::array({{{"file", test_support::kStartMapFile},
                                 {"width", 20},
                                 {"height", 15},
                                 {"tileset", 0},
                                 {"events", json::array({std::move(event)})}}});
    return game;
}

// Targets 5 and -1 here name map events: Call(5, 0) runs event 5's page 0, and Call(-1, 0) in that
// page calls the running event again. The count stops at 501, the same depth as for common events,
// with one refusal error.
TEST(MapEventCalls, RecursionThroughMapEventCallsStopsAtTheDepthLimit) {
    // The page adds one to a self variable of common event 0 and calls its own event again.
    test_support::FrameDriver game(
        GameWithMapEvent5(json::array({RunOnce({Call(5, 0), Set(Self(1), 1)})}),
                          json::array({Add(SelfOf(0, 30), 1), Call(-1, 0)})));
    ASSERT_EQ(game.Run(1), 0);
    EXPECT_EQ(game.Variable(SelfOf(0, 30)), 501);
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1, Key(kDepthRefused));
}

// In test play, this calls page 1 of event 5 and event 6, neither of which exists, then the active
// page -1 and page 0.
TEST(MapEventCalls, PagesThatDoNotExist) {
    test_support::FrameDriverOptions options;
    options.arguments = {"Test_Of_Main"};
    test_support::FrameDriver game(
        GameWithMapEvent5(json::array({RunOnce({Call(5, 1), Call(6, 0), Call(5, -1), Call(5, 0)})}),
                          json::array({Add(SelfOf(0, 30), 1)})),
        options);
    ASSERT_EQ(game.Run(1), 0);
    // The active page (-1) and page 0 ran; page 1 and event 6 were reported.
    EXPECT_EQ(game.Variable(SelfOf(0, 30)), 2);
    ASSERT_EQ(game.Errors().size(), 2u);
    // The report for page index 1 shows the page as 2, one more than the index.
    EXPECT_EQ(
        game.Errors()[0].line2,
        FormatMessageText(Key("存在しないマップEv%d,ページ%dを呼び出そうとしました"), {5, 2}));
}

// Outside test play, a reservation of a missing page or event runs nothing and shows no error;
// four frames leave room for a valid reservation to start.
TEST(MapEventCalls, AReservationOfAPageTheEventHasStartsIt) {
    struct Case {
        const char* what;
        std::vector<int32_t> reservation;
        int32_t runs;
    };
    const Case cases[] = {
        {"its page", {5, 0}, 1},
        {"a page past its last", {5, 1}, 0},
        {"an event the map lacks", {6, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test_support::FrameDriver game(GameWithMapEvent5(
            json::array({RunOnce({Cmd(CommandCode::kReserveEvent, c.reservation)})}),
            json::array({Add(SelfOf(0, 31), 1)})));
        ASSERT_EQ(game.Run(4), 0);
        EXPECT_EQ(game.Variable(SelfOf(0, 31)), c.runs);
        EXPECT_TRUE(game.Errors().empty());
    }
}

}  // namespace

namespace {

TEST(CallsTable, ReturnValuesIntoRelativeVariablesOfTheCaller) {
    // Map event 12 on the start map calls common event 1, which returns 42 from slot 3 into the
    // map event's self variable 3 (1,100,003 for the caller: 1,000,123) and into variable 3 of
    // the event's map-event spare set (9,190,003 for the caller: 9,100,123).
    json page = json::array({Cmd(CommandCode::kCallEvent, {500001, kReturnBit, 1100003}),
                             Cmd(CommandCode::kCallEvent, {500001, kReturnBit, 9190003})});
    json event = {{"id", 12},
                  {"x", 1},
                  {"y", 1},
                  {"pages", json::array({json::object({{"commands", page}})})}};
    // Common event 0 reserves map event 12, whose page makes both returning calls. It also calls
    // event 1 itself with a map-event target, and that call has no caller map event.
    json game_description = Game(json::array(
        {RunOnce({Cmd(CommandCode::kReserveEvent, {12, 0}),
                  Cmd(CommandCode::kCallEvent, {500001, kReturnBit, 1100003}), Set(Self(1), 1)}),
         Callee({Set(Self(3), 42)}, 3)}));
    game_description["maps"] = json::array({{{"file", test_support::kStartMapFile},
                                             {"width", 20},
                                             {"height", 15},
                                             {"tileset", 0},
                                             {"events", json::array({event})}}});
    test_support::FrameDriver game(game_description);
    // Three frames let common event 0 finish and the reserved page run.
    ASSERT_EQ(game.Run(3), 0);
    EXPECT_EQ(game.Variable(1000123), 42);
    EXPECT_EQ(game.Variable(9100123), 42);
    // The common event has no map event to return into: reported, and the callee still ran.
    ASSERT_EQ(game.Errors().size(), 1u);
    EXPECT_EQ(game.Errors()[0].line1,
              FormatMessageText(Key("マップEvのセルフ変数に格納しようとしましたが、"
                                    "呼出元マップEvがありませんでした => %d"),
                                {1100003}));
    EXPECT_EQ(game.Variable(SelfOf(0, 1)), 1);
}

}  // namespace
