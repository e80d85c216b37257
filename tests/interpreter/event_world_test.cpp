// What the interpreter asks of the world it runs in, and when: the waits it holds on the map,
// the routes and the downloads, the map number it records, the refresh each command asks for,
// the idle main interpreter's work, the end of the main event and the event turned back. A
// recording world stands in for the game's; the world without a map is what an interpreter
// alone runs in.

#include "interpreter/interpreter/event_world.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/events/command_code.h"
#include "interpreter/dispatch/handler_table.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/variables/variable_store.h"

namespace {

constexpr int32_t kMarker = 15'000'001;  // self variable 1 of common event 0, absolute

EventCommand Command(CommandCode code, std::vector<int32_t> args) {
    EventCommand command;
    command.IntArgs = {ToInt(code)};
    for (int32_t a : args) command.IntArgs.push_back(a);
    return command;
}
EventCommand SetVariable(int32_t id, int32_t value) {
    return Command(CommandCode::kVariableOperation, {id, value, 0, 4});
}
const std::vector<EventCommand> kMarkList = {SetVariable(kMarker, 1),
                                             Command(CommandCode::kEndOfList, {})};

// Answers as its fields say and counts what it was asked.
class RecordingWorld final : public EventWorld {
  public:
    int32_t map_number = 7;
    bool download_running = false;
    bool route_of_asked = false;
    bool any_route = false;
    bool scrolling = false;
    bool event_exists = true;
    const std::vector<EventCommand>* work = nullptr;  // handed to an idle main interpreter

    // The world's refresh request, which RequestEventRefresh sets.
    uint8_t refresh_requested = 0;
    int picks = 0;
    std::vector<int32_t> download_jobs_asked;
    std::vector<int32_t> routes_asked;
    std::vector<int32_t> turned_back;
    std::vector<std::pair<bool, bool>> break_offs;

    RecordingWorld() : EventWorld(refresh_requested) {}

    int32_t CurrentMapNumber() override { return map_number; }
    void PickNextEvent(Game_EventInterpreter& main) override {
        ++picks;
        if (work != nullptr) main.SetupInterpreter(work, 3, -1);
    }
    bool TurnMapEventBack(int32_t id) override {
        turned_back.push_back(id);
        return event_exists;
    }
    bool CopyMapEventPage(int32_t, int32_t, std::vector<EventCommand>&) override { return false; }
    void RequestMapEventStart(int32_t, int32_t) override {}
    void ForEachMapInterpreter(const std::function<void(Game_EventInterpreter&)>&) override {}
    bool IsDownloadRunning(int32_t job) override {
        download_jobs_asked.push_back(job);
        return download_running;
    }
    bool HasForcedRoute(int32_t id) override {
        routes_asked.push_back(id);
        return route_of_asked;
    }
    bool AnyForcedRoute() override { return any_route; }
    bool IsMapScrolling() override { return scrolling; }
    void BreakOffMainEvent(bool window, bool routes) override {
        break_offs.emplace_back(window, routes);
    }
};

class EventWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        Game().ResetAll();
        Game().control.RunState = 1;
        GameCommonEvents().Events.resize(1);
        GameVariables().InitVariableStore();
        ConnectEventWorld(&world);
    }
    void TearDown() override {
        UseCommandTable(CommandTable{});
        ConnectEventWorld(nullptr);
        Game().ResetAll();
    }

    int32_t Marker() { return GameVariables().ReadVariable(kMarker); }
    // One frame's run of `in`, as the frame loop starts it.
    static void RunFrame(Game_EventInterpreter& in) {
        Game().control.CommandCounter = 0;
        in.RunInterpreter();
    }

    RecordingWorld world;
};

TEST_F(EventWorldTest, TheInterpreterRecordsTheWorldsMapNumber) {
    Game_EventInterpreter in;
    world.map_number = 12;
    in.SetupInterpreter(&kMarkList, -1, 0);
    EXPECT_EQ(in.MapId, 12);
}

// Each wait holds while the world says it holds, and ends (the list goes on in that frame) once
// it says otherwise.
TEST_F(EventWorldTest, AWaitOnTheWorldHoldsUntilTheWorldLetsGo) {
    struct Row {
        std::string name;
        void (*arm)(Game_EventInterpreter&);
        bool RecordingWorld::*holds;
    };
    const std::vector<Row> rows = {
        {"download", [](Game_EventInterpreter& in) { in.WaitingForDownload = 4; },
         &RecordingWorld::download_running},
        {"all routes", [](Game_EventInterpreter& in) { in.WaitingForRoutes = 1; },
         &RecordingWorld::any_route},
        {"scroll", [](Game_EventInterpreter& in) { in.WaitingForScroll = 1; },
         &RecordingWorld::scrolling},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        GameVariables().StoreVariable(kMarker, 0);
        Game_EventInterpreter in;
        in.SetupInterpreter(&kMarkList, -1, 0);
        row.arm(in);
        world.*row.holds = true;
        RunFrame(in);
        RunFrame(in);
        EXPECT_EQ(Marker(), 0) << "held while the world says so";
        world.*row.holds = false;
        RunFrame(in);
        EXPECT_EQ(Marker(), 1) << "the list goes on in the frame the wait ends";
    }
    EXPECT_EQ(world.download_jobs_asked, (std::vector<int32_t>{4, 4, 4}));
}

// A wait on one character's route asks about the character the command's operand names: -1 is
// the event running the list.
TEST_F(EventWorldTest, AWaitOnACharacterAsksAboutTheCharacterTheOperandNames) {
    struct Row {
        int32_t operand;
        int32_t map_event;
        int32_t asked;
    };
    for (const Row& row : {Row{-1, 5, 5}, Row{-2, 5, -2}, Row{9, 5, 9}}) {
        SCOPED_TRACE(row.operand);
        world.routes_asked.clear();
        GameVariables().StoreVariable(kMarker, 0);
        // The route command (its character operand first) just ran and waits for its route.
        const std::vector<EventCommand> list = {Command(CommandCode::kMoveRoute, {row.operand}),
                                                SetVariable(kMarker, 1),
                                                Command(CommandCode::kEndOfList, {})};
        Game_EventInterpreter in;
        in.SetupInterpreter(&list, row.map_event, -1);
        in.CurrentCommand = &list[0];
        in.Line = 1;
        in.WaitCharacter = row.operand;
        world.route_of_asked = true;
        RunFrame(in);
        EXPECT_EQ(Marker(), 0);
        world.route_of_asked = false;
        RunFrame(in);
        EXPECT_EQ(Marker(), 1);
        EXPECT_EQ(in.WaitCharacter, InterpreterFields::kNoWaitCharacter);
        EXPECT_EQ(world.routes_asked, (std::vector<int32_t>{row.asked, row.asked}));
    }
}

// A transfer to another map holds the interpreters until the world is on the target map.
TEST_F(EventWorldTest, APendingTransferHoldsUntilTheWorldIsOnTheTargetMap) {
    Game_EventInterpreter in;
    in.SetupInterpreter(&kMarkList, -1, 0);
    Game().control.TransferPending = 1;
    Game().control.TargetMap = 3;
    RunFrame(in);
    EXPECT_EQ(Marker(), 0);
    world.map_number = 3;
    RunFrame(in);
    EXPECT_EQ(Marker(), 1);
}

// A command of the test table that takes back the world's refresh request, as a command that
// sets up a map does.
RecordingWorld* world_to_clear = nullptr;
bool ClearRefreshRequest(Game_EventInterpreter&) {
    world_to_clear->refresh_requested = 0;
    return true;
}
constexpr CommandHandlerEntry kClearEntries[] = {
    {CommandCode::kWait, HandlerKind::kRunsOn, ClearRefreshRequest}};
constexpr int16_t kClearIndex[] = {0};
constexpr CommandTable kClearTable{ToInt(CommandCode::kWait), kClearIndex, kClearEntries};

// A frame that runs commands asks for a refresh, and every variable operation asks again at once
// (after a command that took the request back); a frame spent waiting asks for nothing.
TEST_F(EventWorldTest, RunningCommandsAndEveryStoreAskForARefreshOfTheEventPages) {
    world_to_clear = &world;
    UseCommandTable(kClearTable);
    const EventCommand clear = Command(CommandCode::kWait, {});
    const EventCommand end = Command(CommandCode::kEndOfList, {});
    struct Row {
        std::string name;
        std::vector<EventCommand> list;
        uint8_t requested;
    };
    const std::vector<Row> rows = {
        {"a store", {SetVariable(kMarker, 1), end}, 1},
        {"a store after the request was taken back", {clear, SetVariable(kMarker, 1), end}, 1},
        {"a store, then the request taken back", {SetVariable(kMarker, 1), clear, end}, 0},
        {"no store after the request was taken back", {clear, clear, end}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Game_EventInterpreter in;
        in.SetupInterpreter(&row.list, -1, 0);
        world.refresh_requested = 0;
        RunFrame(in);
        EXPECT_EQ(world.refresh_requested, row.requested);
    }

    UseCommandTable(CommandTable{});
    const std::vector<EventCommand> waiting = {Command(CommandCode::kWait, {60}), end};
    Game_EventInterpreter in;
    in.SetupInterpreter(&waiting, -1, 0);
    in.WaitTicks = 60;
    world.refresh_requested = 0;
    RunFrame(in);
    EXPECT_EQ(world.refresh_requested, 0) << "a frame spent waiting runs no command";
    in.WaitTicks = 0;
    RunFrame(in);
    EXPECT_EQ(world.refresh_requested, 1) << "the frame the wait ended in runs the list on";
}

// Only the idle main interpreter asks for work, and runs what it is handed in the same frame;
// a parallel interpreter and a main interpreter with work ask nothing.
TEST_F(EventWorldTest, OnlyTheIdleMainInterpreterAsksTheWorldForWork) {
    Game_EventInterpreter parallel;
    parallel.InitInterpreter(false);
    RunFrame(parallel);
    EXPECT_EQ(world.picks, 0);

    Game_EventInterpreter& main = MainInterpreter();
    main.InitInterpreter(true);
    RunFrame(main);
    EXPECT_EQ(world.picks, 1) << "asked once, handed nothing";
    world.work = &kMarkList;
    RunFrame(main);
    EXPECT_EQ(world.picks, 2);
    EXPECT_EQ(Marker(), 1) << "the work handed over runs in the frame it was handed";
    EXPECT_EQ(main.ThisMapEventId, -1) << "its event was turned back at the end";
}

// The end of the main interpreter's list of a map event turns the event back; the interpreter
// forgets the event only when the world still has it.
TEST_F(EventWorldTest, TheEndOfTheMainEventsListTurnsItsMapEventBack) {
    for (const bool exists : {true, false}) {
        SCOPED_TRACE(exists);
        world.turned_back.clear();
        world.event_exists = exists;
        Game_EventInterpreter& main = MainInterpreter();
        main.InitInterpreter(true);
        main.SetupInterpreter(&kMarkList, 6, -1);
        RunFrame(main);
        EXPECT_EQ(world.turned_back, (std::vector<int32_t>{6}));
        EXPECT_EQ(main.ThisMapEventId, exists ? -1 : 6);
    }
    Game_EventInterpreter parallel;
    world.turned_back.clear();
    parallel.SetupInterpreter(&kMarkList, 6, -1);
    RunFrame(parallel);
    EXPECT_TRUE(world.turned_back.empty()) << "a parallel page turns nothing back";
}

// Ending the main event from outside breaks off what it waited for in the world: the windows
// only when it or its child waited for one, the routes only when it waited for them.
TEST_F(EventWorldTest, EndingTheMainEventBreaksOffWhatItWaitedFor) {
    struct Row {
        bool window;
        bool child_window;
        bool routes;
    };
    for (const Row& row : {Row{false, false, false}, Row{true, false, false},
                           Row{false, true, false}, Row{false, false, true}}) {
        SCOPED_TRACE(std::to_string(row.window) + std::to_string(row.child_window) +
                     std::to_string(row.routes));
        world.break_offs.clear();
        Game_EventInterpreter& main = MainInterpreter();
        main.InitInterpreter(true);
        main.SetupInterpreter(&kMarkList, -1, 0);
        main.WaitingForWindow = row.window ? 1 : 0;
        main.WaitingForRoutes = row.routes ? 1 : 0;
        world.any_route = true;
        if (row.child_window) {
            main.Children.emplace_back();
            main.Children.back().SetupInterpreter(&kMarkList, -1, 0);
            main.Children.back().WaitingForWindow = 1;
        }
        Interpreters().MainEventEndRequest = 1;
        RunFrame(main);
        ASSERT_EQ(world.break_offs.size(), 1u);
        EXPECT_EQ(world.break_offs[0].first, row.window || row.child_window);
        EXPECT_EQ(world.break_offs[0].second, row.routes);
        EXPECT_EQ(Interpreters().MainEventEndRequest, 0);
        EXPECT_EQ(Marker(), 0) << "the list ended before its next command";
        EXPECT_EQ(main.WaitingForWindow, 0);
        EXPECT_TRUE(main.Children.empty());
    }
}

// Without a connected world the interpreters run in one without a map: the idle main
// interpreter takes a requested common event, else an automatic one, and nothing on a map
// holds a wait.
class MaplessWorldTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ConnectEventWorld(nullptr);
        Game().ResetAll();
        Game().control.RunState = 1;
        CommonEventList& list = GameCommonEvents();
        list.Events.resize(3);
        list.Events[1].Commands = {SetVariable(kMarker, 1), Command(CommandCode::kEndOfList, {})};
        // Common event 2 runs automatically while variable 15'000'050 is 0.
        list.Events[2].Trigger = 0x21;
        list.Events[2].ConditionVariable = 15'000'050;
        list.Events[2].ConditionValue = 0;
        list.Events[2].Commands = {SetVariable(kMarker, 2), SetVariable(15'000'050, 1),
                                   Command(CommandCode::kEndOfList, {})};
        GameVariables().InitVariableStore();
    }
    void TearDown() override { Game().ResetAll(); }

    int32_t Marker() { return GameVariables().ReadVariable(kMarker); }
};

TEST_F(MaplessWorldTest, TheIdleMainInterpreterTakesTheRequestedThenTheAutomaticCommonEvent) {
    Game_EventInterpreter& main = MainInterpreter();
    main.InitInterpreter(true);
    Game().control.RequestedCommonEvent = 1;
    main.RunInterpreter();
    EXPECT_EQ(Marker(), 1);
    EXPECT_EQ(main.MapId, -1) << "no map is set up";
    main.RunInterpreter();
    EXPECT_EQ(Marker(), 2);
    main.RunInterpreter();
    EXPECT_FALSE(main.IsInterpreterRunning()) << "the automatic event's condition no longer holds";
}

TEST_F(MaplessWorldTest, NothingOnAMapHoldsAWait) {
    Game_EventInterpreter in;
    in.SetupInterpreter(&GameCommonEvents().Events[1].Commands, -1, 1);
    in.WaitingForRoutes = 1;
    in.WaitingForScroll = 1;
    in.WaitingForDownload = 3;
    in.RunInterpreter();
    EXPECT_EQ(Marker(), 1);
}

}  // namespace
