// Plain and precompiled common events compute the same variables. Every script of the
// interpreter's table and of the call, debug and event-control commands runs twice through the
// whole runtime, once with the common events as loaded and once precompiled as the player runs
// them, and the two variable stores, error screens and debug logs must match. The differences
// the two forms keep on purpose each get their own case below.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/debug/debug_watch.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"
#include "interpreter_script_cases.h"
#include "interpreter_script_support.h"
#include "support/frame_driver.h"
#include "support/game_fixture.h"

namespace {

using namespace script;

constexpr int32_t kLit = 16;
constexpr int32_t kReturnBit = 1 << 24;

// Everything a script can leave behind that the two forms could disagree on.
struct Outcome {
    std::vector<std::vector<int32_t>> number_sets;
    std::vector<std::string> strings;
    std::vector<std::vector<std::vector<int32_t>>> map_self;
    std::vector<std::vector<int32_t>> common_numbers;
    std::vector<std::vector<std::string>> common_texts;
    // The integer cells of the user and variable databases, row by row.
    std::vector<std::vector<int32_t>> user_cells;
    std::vector<std::vector<int32_t>> variable_cells;
    std::vector<std::string> errors;
    std::string log;
    // Commands that carry an optimised code after the run (0 for the plain form).
    int optimised = 0;
};

struct Mode {
    bool plain = false;
    bool test_play = false;
    bool debug_window = false;
};

int CountOptimised() {
    int count = 0;
    for (const CommonEvent& event : GameCommonEvents().Events) {
        for (const EventCommand& command : event.Commands) {
            if (command.Code() >= ToInt(CommandCode::kFirstPrecompiled) ||
                !command.OptimisedTargets().empty())
                ++count;
        }
    }
    return count;
}

// `events` is the list of common events, or a whole game description.
Outcome Play(const json& events, Mode mode, int frames) {
    test_support::FrameDriverOptions options;
    options.plain_common_events = mode.plain;
    if (mode.test_play) options.arguments = {"Test_Of_Main"};
    if (mode.debug_window) options.arguments.push_back("Use_Debug_Window");
    test_support::FrameDriver game(events.is_object() ? events : Game(events), options);
    EXPECT_EQ(game.Run(frames), 0);
    const VariableStore& store = GameVariables();
    Outcome out;
    out.number_sets = store.NumberSets;
    out.strings = store.StringVariables;
    out.map_self = store.MapSelfTable;
    // A table not made yet stands for a new one; the precompiled form makes the tables its
    // cached cells point into before the plain form would.
    out.common_numbers = store.CommonSelfNumbers;
    for (auto& numbers : out.common_numbers)
        if (numbers.empty()) numbers.assign(VariableStore::kCommonSelfNumberCount, 0);
    out.common_texts = store.CommonSelfStrings;
    for (const DbTypeData& type : UserDB().TypeData) {
        for (const DbRow& row : type.Rows)
            out.user_cells.emplace_back(row.Ints.begin(), row.Ints.end());
    }
    for (const DbTypeData& type : VariableDB().TypeData) {
        for (const DbRow& row : type.Rows)
            out.variable_cells.emplace_back(row.Ints.begin(), row.Ints.end());
    }
    for (const auto& error : game.Errors()) {
        out.errors.push_back(error.line1 + "|" + error.line2 + "|" + error.line3);
    }
    out.log = Game().globals.DebugLogText;
    out.optimised = CountOptimised();
    return out;
}

// One script for both forms: the events (event 0 runs once, the others are called).
struct Script {
    std::string name;
    json events;
    int frames = 1;
    bool test_play = false;
    // Whether the script shows error screens (the same ones in both forms).
    bool reports = false;
    // Plays with the debug window open ("Use_Debug_Window").
    bool debug_window = false;
};

// Returns how many commands the precompiled run found optimised.
int ExpectSameOutcome(const Script& script) {
    SCOPED_TRACE(script.name);
    const Outcome plain =
        Play(script.events, {true, script.test_play, script.debug_window}, script.frames);
    const Outcome fast =
        Play(script.events, {false, script.test_play, script.debug_window}, script.frames);
    EXPECT_EQ(plain.optimised, 0);
    EXPECT_EQ(plain.number_sets, fast.number_sets);
    EXPECT_EQ(plain.strings, fast.strings);
    EXPECT_EQ(plain.map_self, fast.map_self);
    EXPECT_EQ(plain.common_numbers, fast.common_numbers);
    EXPECT_EQ(plain.common_texts, fast.common_texts);
    EXPECT_EQ(plain.user_cells, fast.user_cells);
    EXPECT_EQ(plain.variable_cells, fast.variable_cells);
    EXPECT_EQ(plain.errors, fast.errors);
    EXPECT_EQ(plain.log, fast.log);
    EXPECT_EQ(fast.errors.empty(), !script.reports);
    return fast.optimised;
}

json Loop(json body, int32_t count = -1) {
    json commands = json::array(
        {count < 0 ? Cmd(CommandCode::kLoopStart) : Cmd(CommandCode::kLoopCount, {count})});
    for (json& command : body) {
        command["indent"] = command.value("indent", 0) + 1;
        commands.push_back(command);
    }
    commands.push_back(Cmd(CommandCode::kLoopEnd));
    return commands;
}

json Concat(std::initializer_list<json> parts) {
    json all = json::array();
    for (const json& part : parts) {
        for (const json& command : part) all.push_back(command);
    }
    return all;
}

json Callee(json commands, int32_t return_variable = -1, const std::string& name = "") {
    json event = Event(std::move(commands), 0);
    event["return_variable"] = return_variable;
    event["name"] = name;
    return event;
}

Script Once(std::string name, json commands, json more = json::array(), int frames = 1) {
    json events = json::array({RunOnce(std::move(commands))});
    for (json& event : more) events.push_back(event);
    return {std::move(name), std::move(events), frames};
}

Script Reporting(Script script) {
    script.reports = true;
    return script;
}

TEST(PrecompilerDifferential, TheInterpreterScriptTable) {
    // The table's branches compare literals on the left, which stay plain; the same branches on
    // variables follow in the next test.
    for (const ScriptCase& c : AllScriptCases()) {
        ExpectSameOutcome(Once(c.name, c.commands, json::array(), c.frames));
    }
}

TEST(PrecompilerDifferential, ScriptsThatTakeTheOptimisedForms) {
    std::vector<Script> scripts;
    // Branches on variables: every comparator the fast form runs, one to four conditions.
    for (int32_t comparator = 0; comparator <= 6; ++comparator) {
        for (int32_t left : {3, 4, 5}) {
            scripts.push_back(
                Once("comparator " + std::to_string(comparator) + " left " + std::to_string(left),
                     json::array({Set(Self(1), left), If({{Self(1), 4, comparator | kLit}}),
                                  Case(1), Set(Self(10), 1, 1), Else(), Set(Self(10), 2, 1),
                                  EndIf(), Add(Self(11), 1)})));
        }
    }
    scripts.push_back(Once("four conditions with variables on both sides",
                           json::array({Set(Self(1), 7), Set(Self(2), 7),
                                        If({{Self(1), Self(2), 0},
                                            {Self(1), Self(2), 4},
                                            {Self(1), Self(2), 2},
                                            {Self(1), Self(2), 5}}),
                                        Case(1), Set(Self(10), 1, 1), Case(2), Set(Self(10), 2, 1),
                                        Case(3), Set(Self(10), 3, 1), Case(4), Set(Self(10), 4, 1),
                                        Else(), Set(Self(10), 9, 1), EndIf()})));
    {
        // Cells of the user database: a branch on one and an addition into another.
        Script cells = Once("user database cells",
                            json::array({If({{1000000000, 4, 0 | kLit}}), Case(1),
                                         Add(1000000001, 3, 1), EndIf(), Add(Self(1), 1)}));
        const json items = json::array({json::object({{"name", "a"}, {"kind", "int"}}),
                                        json::object({{"name", "b"}, {"kind", "int"}})});
        const json rows = json::array({json::object({{"cells", {5, 1}}})});
        const json user = json::object(
            {{"types",
              json::array({json::object({{"name", "T"}, {"items", items}, {"rows", rows}})})}});
        cells.events = Game(cells.events);
        cells.events["user_database"] = user;
        scripts.push_back(cells);
        // The branch held and the cell grew by 3 in the precompiled run.
        EXPECT_EQ(Play(cells.events, {}, 1).user_cells,
                  (std::vector<std::vector<int32_t>>{{5, 4}}));
    }
    scripts.push_back(
        Once("nested branches", json::array({Set(Self(1), 2), If({{Self(1), 1, 0 | kLit}}), Case(1),
                                             If({{Self(1), 2, 2 | kLit}}, 1), Case(1, 1),
                                             Set(Self(10), 5, 2), EndIf(1), EndIf()})));
    // Loops: counted, endless with a break, continue, zero passes, nesting, comments.
    scripts.push_back(Once("counted loop", Loop(json::array({Add(Self(1), 2)}), 4)));
    scripts.push_back(Once("loop of zero passes", Concat({Loop(json::array({Add(Self(1), 2)}), 0),
                                                          json::array({Set(Self(2), 1)})})));
    scripts.push_back(Once("endless loop with a break",
                           Loop(json::array({Add(Self(1), 1), If({{Self(1), 5, 1 | kLit}}), Case(1),
                                             Cmd(CommandCode::kBreakLoop, {}, 2), EndIf()}))));
    scripts.push_back(
        Once("continue skips the rest of a pass",
             Loop(json::array({Add(Self(1), 1), If({{Self(1), 3, 3 | kLit}}), Case(1),
                               Cmd(CommandCode::kContinueLoop, {}, 2), EndIf(), Add(Self(2), 1)}),
                  5)));
    scripts.push_back(Once("nested counted loops",
                           Loop(json::array({Add(Self(1), 1), Cmd(CommandCode::kLoopCount, {3}, 0),
                                             Add(Self(2), 1, 1), Cmd(CommandCode::kLoopEnd)}),
                                3)));
    scripts.push_back(Once("comments inside a loop",
                           Loop(json::array({Cmd(CommandCode::kComment), Cmd(CommandCode::kComment),
                                             Cmd(CommandCode::kComment), Add(Self(1), 1)}),
                                3)));
    // Labels: out of two loops, backward as a loop, a label with a value code.
    scripts.push_back(Once(
        "jump out of two loops",
        Concat({Loop(Loop(
                    json::array({Add(Self(1), 1), Cmd(CommandCode::kJumpToLabel, {}, 0, {"out"})}),
                    3)),
                json::array({Cmd(CommandCode::kLabel, {}, 0, {"out"}), Add(Self(2), 1)})})));
    scripts.push_back(Once("jump back as a loop",
                           json::array({Cmd(CommandCode::kLabel, {}, 0, {"top"}), Add(Self(1), 1),
                                        If({{Self(1), 4, 4 | kLit}}), Case(1),
                                        Cmd(CommandCode::kJumpToLabel, {}, 1, {"top"}), EndIf()})));
    scripts.push_back(Once(
        "a label with a value code",
        json::array({Set(Self(3), 1), Cmd(CommandCode::kJumpToLabel, {}, 0, {"L\\cself[3]"}),
                     Set(Self(1), 9), Cmd(CommandCode::kLabel, {}, 0, {"L1"}), Add(Self(2), 1)})));
    // Every assignment and operator on variables within the limits (random numbers aside).
    for (int32_t a = 0; a <= 11; ++a) {
        for (int32_t c = 0; c <= 5; ++c) {
            scripts.push_back(
                Once("operation a " + std::to_string(a) + " c " + std::to_string(c),
                     json::array({Set(Self(1), 700), Set(Self(2), 30), Set(Self(3), 7),
                                  Calc(Self(1), Self(2), Self(3), a, c)})));
        }
    }
    scripts.push_back(Once("division by literals",
                           json::array({Set(Self(1), 100), Calc(Self(1), 3, 2, 4, 0),
                                        Calc(Self(2), 5, 5, 4, 1), Calc(Self(3), 9, 0, 4, 0)})));
    scripts.push_back(Once("remainder by zero",
                           json::array({Set(Self(1), 100), Calc(Self(1), Self(2), 0, 5, 0)})));
    for (const Script& script : scripts) {
        EXPECT_GT(ExpectSameOutcome(script), 0) << script.name << ": nothing was precompiled";
    }
}

TEST(PrecompilerDifferential, CallDebugAndControlCommands) {
    const std::vector<Script> scripts = {
        Once("a call with numeric arguments and a return value",
             json::array({Cmd(CommandCode::kCallEvent, {500001, 2 | kReturnBit, 6, 7, Self(20)}),
                          Add(Self(20), 1)}),
             json::array({Callee({Calc(Self(3), Self(0), Self(1), 0, 2)}, 3)})),
        Once("a text argument and a text return",
             json::array(
                 {Cmd(CommandCode::kCallEvent, {500001, (1 << 4) | (1 << 12) | kReturnBit, Self(6)},
                      0, {"", "word"})}),
             json::array({Callee({}, 5)})),
        Once("relative targets", json::array({Cmd(CommandCode::kCallEvent, {500001, 0})}),
             json::array({Callee({Add(Self(0), 1), Cmd(CommandCode::kCallEvent, {600101, 0})}),
                          Callee({Add(Self(0), 2)})})),
        Reporting(Once(
            "the depth limit",
            json::array({Cmd(CommandCode::kCallEvent, {500001, 0}), Set(Self(1), 1)}),
            json::array({Callee({Add(Self(0), 1), Cmd(CommandCode::kCallEvent, {500001, 0})})}))),
        Once("a call by name and a name that names nothing",
             json::array({Cmd(CommandCode::kCallCommonEventByName, {0, 1 | kReturnBit, 4, Self(20)},
                              0, {"adder"}),
                          Cmd(CommandCode::kCallCommonEventByName, {0, 0}, 0, {"nobody"}),
                          Add(Self(21), 1)}),
             json::array({Callee({Calc(Self(3), Self(0), 10, 0, 0, 0)}, 3, "adder")})),
        Once("a reservation",
             json::array({Cmd(CommandCode::kReserveEvent, {500001, 0}), Add(Self(1), 1)}),
             json::array({Callee({Add(Self(0), 1)})}), 3),
        Once("stop, wait and the map display",
             json::array({Cmd(CommandCode::kHideMap), Cmd(CommandCode::kEnableMoveDuringEvent),
                          Cmd(CommandCode::kWait, {2}), Add(Self(1), 1), Cmd(CommandCode::kShowMap),
                          Cmd(CommandCode::kDisableMoveDuringEvent), Cmd(CommandCode::kStopEvent),
                          Add(Self(2), 1)}),
             json::array(), 4),
        Reporting(Once("erasing events",
                       json::array({Cmd(CommandCode::kEraseEvent, {3, 0}), Add(Self(1), 1),
                                    Cmd(CommandCode::kEraseEvent, {-1, 0}), Add(Self(1), 1)}),
                       json::array(), 3)),
    };
    for (const Script& script : scripts) ExpectSameOutcome(script);

    // In test play with the debug window open, where debug texts run in both forms and watches
    // switch precompiling off.
    const std::vector<Script> debug = {
        {"debug texts and the clear command",
         json::array({RunOnce({Cmd(CommandCode::kDebugText, {}, 0, {"a\nb"}),
                               Cmd(CommandCode::kDebugText, {}, 0, {"gone"}),
                               Cmd(CommandCode::kClearDebugText), Set(Self(2), 3),
                               Cmd(CommandCode::kDebugText, {}, 0, {"v=\\cself[2]"})})}),
         1, true, false, true},
        {"a value watch",
         json::array({RunOnce({Cmd(CommandCode::kDebugText, {}, 0, {"ValWatch:ON=1600003"}),
                               Set(Self(3), 5), Add(Self(3), 1)})}),
         1, true, false, true},
    };
    for (const Script& script : debug) ExpectSameOutcome(script);
}

TEST(PrecompilerDifferential, DatabaseCellsInBothForms) {
    // Cells of the variable and user databases read and written by number, by name and through
    // variables, inside and beyond the rows, with every operator the prepared form runs.
    const json items =
        json::array({json::object({{"name", "a"}, {"kind", "int"}}),
                     json::object({{"name", "b"}, {"kind", "int"}, {"default", 4}})});
    const json rows = json::array({json::object({{"name", "r0"}, {"cells", {5, 1}}}),
                                   json::object({{"name", "r1"}, {"cells", {-7, 30}}})});
    const json database = json::object(
        {{"types",
          json::array({json::object({{"name", "T"}, {"items", items}, {"rows", rows}})})}});
    const auto db = [](int32_t data, int32_t item, int32_t word, int32_t value,
                       std::vector<std::string> texts = {}) {
        return Cmd(CommandCode::kDatabase, {0, data, item, word, value}, 0, std::move(texts));
    };
    const int32_t read = 1 << 12;
    const int32_t user = 2 << 8;
    std::vector<Script> scripts;
    for (int32_t op = 0; op < 8; ++op) {
        scripts.push_back(Once(
            "read and write with operator " + std::to_string(op),
            json::array({Set(Self(1), 9), db(1, 1, read | (op << 4), Self(1)), Set(Self(2), 3),
                         db(0, 0, op << 4, Self(2)), db(1, 0, user | read | (op << 4), Self(1))})));
    }
    scripts.push_back(Once("data from a variable, beyond the rows and growing",
                           json::array({Set(Self(1), 5), db(Self(1), 1, read, Self(2)),
                                        db(Self(1), 0, 0, Self(1)), db(4, 1, read, Self(3)),
                                        Set(Self(1), 1), db(Self(1), 0, user | read, Self(4))})));
    scripts.push_back(
        Once("names turned into numbers",
             json::array({db(0, 0, read | (7 << 16), Self(1), {"", "T", "r1", "b"}),
                          db(0, 0, user | read | (7 << 16), Self(2), {"", "T", "r0", "a"})})));
    scripts.push_back(
        Once("rows removed and inserted after the precompiler counted them",
             json::array({Cmd(CommandCode::kDatabaseInsertRemove, {0, 0, 0, 1 << 12, 9}),
                          db(1, 0, 0, 44), db(1, 1, read, Self(1)),
                          Cmd(CommandCode::kDatabaseInsertRemove, {0, 0, 0, 0, 3}),
                          db(4, 0, read, Self(2))})));
    scripts.push_back(
        Reporting(Once("a type name that is not there is reported by the plain form",
                       json::array({db(0, 0, read | (1 << 16), Self(1), {"", "Nope", "", ""}),
                                    db(1, 1, read, Self(2))}))));
    scripts.push_back(
        Once("a loop of reads",
             Loop(json::array({Add(Self(2), 1), db(1, 1, read | (1 << 4), Self(1))}), 5)));
    for (Script& script : scripts) {
        script.events = Game(script.events);
        script.events["variable_database"] = database;
        script.events["user_database"] = database;
        EXPECT_GT(ExpectSameOutcome(script), 0) << script.name << ": nothing was precompiled";
    }
}

// The differences between the two forms, each shown by its own case.
struct Difference {
    std::string name;
    json events;
    bool test_play;
    int32_t self;  // common self variable of event 0 compared
    int32_t plain;
    int32_t precompiled;
};

TEST(PrecompilerDifferential, DifferencesTheFormsKeep) {
    const json clamped_sum = json::array(
        {Set(Self(2), 2000000000), Set(Self(3), 999999999), Calc(Self(1), Self(2), Self(3), 0, 0)});
    const json valwatch_elsewhere =
        Callee({Cmd(CommandCode::kDebugText, {}, 0, {"ValWatch:ON=2000000"})});
    const std::vector<Difference> cases = {
        {"the plain operation clamps, the fast one wraps", json::array({RunOnce(clamped_sum)}),
         false, 1, 2000000000, int32_t(uint32_t(2999999999u))},
        {"adding past the limit: clamped, or kept while it fits in 32 bits",
         json::array({RunOnce({Set(Self(1), 2000000000), Add(Self(1), 500000)})}), false, 1,
         2000000000, 2000500000},
        {"a single condition with comparator 7 enters the else case only when plain",
         json::array({RunOnce({If({{Self(2), 0, 7 | kLit}}), Case(1), Set(Self(1), 1, 1), Else(),
                               Set(Self(1), 2, 1), EndIf()})}),
         false, 1, 2, 0},
        {"in test play without a value watch the fast form runs",
         json::array({RunOnce(clamped_sum)}), true, 1, 2000000000, int32_t(uint32_t(2999999999u))},
        // A value watch in any common event leaves every list as loaded: both forms clamp.
        {"in test play a value watch anywhere switches precompiling off",
         json::array({RunOnce(clamped_sum), valwatch_elsewhere}), true, 1, 2000000000, 2000000000},
    };
    for (const Difference& d : cases) {
        SCOPED_TRACE(d.name);
        const Outcome plain = Play(d.events, {true, d.test_play}, 1);
        const Outcome fast = Play(d.events, {false, d.test_play}, 1);
        EXPECT_EQ(plain.common_numbers.at(0).at(size_t(d.self)), d.plain);
        EXPECT_EQ(fast.common_numbers.at(0).at(size_t(d.self)), d.precompiled);
    }
}

TEST(PrecompilerDifferential, DebugTextsOfCommonEventsAreCommentsOutsideTestPlay) {
    // With the debug window open outside test play, a debug text of a common event writes its
    // line only in the plain form; a message box text still shows its box in both.
    const json events = json::array(
        {RunOnce({Cmd(CommandCode::kComment), Cmd(CommandCode::kDebugText, {}, 0, {"seen"}),
                  Cmd(CommandCode::kDebugText, {}, 0, {"MessageBox:box"})})});
    for (const bool plain : {true, false}) {
        SCOPED_TRACE(plain ? "plain" : "precompiled");
        test_support::FrameDriverOptions options;
        options.plain_common_events = plain;
        options.arguments = {"Use_Debug_Window"};
        test_support::FrameDriver game(Game(events), options);
        ASSERT_EQ(game.Run(1), 0);
        EXPECT_EQ(Game().globals.DebugLogText.find("seen") != std::string::npos, plain);
        EXPECT_EQ(game.Backend().MessageBoxes().size(), 1u);
    }
}

// A start map whose event 12 holds `page`; common event 0 calls the page, then runs `after`.
json AfterMapEventPage(json page, json after) {
    json commands = json::array({Cmd(CommandCode::kCallEvent, {12, 0})});
    for (json& command : after) commands.push_back(std::move(command));
    json event = {{"id", 12},
                  {"x", 1},
                  {"y", 1},
                  {"pages", json::array({json::object({{"commands", std::move(page)}})})}};
    json game = Game(json::array({RunOnce(std::move(commands))}));
    game["maps"] = json::array({{{"file", test_support::kStartMapFile},
                                 {"width", 20},
                                 {"height", 15},
                                 {"tileset", 0},
                                 {"events", json::array({event})}}});
    return game;
}

TEST(PrecompilerDifferential, DebugLogDifferencesOutsideTestPlay) {
    // Map events always run their debug texts; the common event after the call differs.
    struct Case {
        std::string name;
        json game;
        bool plain_logs;  // the marker text of the map event is in the log after a plain run
        bool fast_logs;
    };
    const std::vector<Case> cases = {
        {"a clear inside a comment run is jumped over when precompiled",
         AfterMapEventPage(
             json::array({Cmd(CommandCode::kDebugText, {}, 0, {"marker"})}),
             json::array({Cmd(CommandCode::kComment), Cmd(CommandCode::kClearDebugText)})),
         false, true},
        {"a clear on its own runs in both forms",
         AfterMapEventPage(json::array({Cmd(CommandCode::kDebugText, {}, 0, {"marker"})}),
                           json::array({Set(Self(1), 1), Cmd(CommandCode::kClearDebugText)})),
         false, false},
        {"a fast store into a watched variable writes no watch line",
         AfterMapEventPage(
             json::array({Cmd(CommandCode::kDebugText, {}, 0, {"ValWatch:ON=15000003"})}),
             json::array({Add(Self(3), 1)})),
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool plain : {true, false}) {
            SCOPED_TRACE(plain ? "plain" : "precompiled");
            test_support::FrameDriverOptions options;
            options.plain_common_events = plain;
            options.arguments = {"Use_Debug_Window"};
            test_support::FrameDriver game(c.game, options);
            ASSERT_EQ(game.Run(1), 0);
            const std::string& log = Game().globals.DebugLogText;
            const bool logged = log.find("marker") != std::string::npos ||
                                log.find("ValWatch=>") != std::string::npos;
            EXPECT_EQ(logged, plain ? c.plain_logs : c.fast_logs) << log;
            EXPECT_TRUE(game.Errors().empty());
        }
    }
}

}  // namespace
