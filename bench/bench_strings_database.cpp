// The string command and the database command: 10,000 appends of 100 bytes to one string
// variable, a replace over a 1 MB text, and 100,000 reads of a database cell by command 250 in
// its plain form beside the form the precompiler prepares from the same command.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "commands/command_table.h"
#include "commands/database_commands.h"
#include "commands/string_operation.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "interpreter/precompiler/database_cell_forms.h"
#include "interpreter/variables/variable_store.h"

namespace {

constexpr int32_t kSelf = 1'600'000;
constexpr int32_t kStringVariable = 3'000'000;

EventCommand Command(int32_t code, std::vector<int32_t> args, int8_t indent = 0,
                     std::vector<std::string> texts = {}) {
    EventCommand command;
    command.IntArgs = {code};
    command.IntArgs.insert(command.IntArgs.end(), args.begin(), args.end());
    command.Indent = indent;
    for (std::string& text : texts) command.StringArgs.push_back(std::move(text));
    return command;
}

// Runs `command` (a 122) through the string command's handler.
struct StringBench {
    StringBench() {
        Game().ResetAll();
        ReplaceInterpreterRecords();
        Game().control.RunState = 1;
        interpreter.InitInterpreter(false);
    }
    ~StringBench() { Game().ResetAll(); }
    void Run(const EventCommand& command) {
        interpreter.CurrentCommand = &command;
        StringOperationCommand(interpreter);
    }
    Game_EventInterpreter interpreter;
};

void BM_TenThousandAppends(benchmark::State& state) {
    StringBench bench;
    const EventCommand append =
        Command(122, {kStringVariable, 1 << 8, 0}, 0, {std::string(100, 'a')});
    for (auto _ : state) {
        GameVariables().StoreStringVariable(kStringVariable, nullptr, "");
        for (int i = 0; i < 10'000; ++i) bench.Run(append);
        benchmark::DoNotOptimize(GameVariables().StringVariables[0].size());
    }
}
BENCHMARK(BM_TenThousandAppends)->Unit(benchmark::kMillisecond);

void BM_ReplaceOverOneMegabyte(benchmark::State& state) {
    StringBench bench;
    std::string text;
    while (text.size() < 1'000'000) text += "the quick brown fox jumps over the lazy dog\n";
    const EventCommand replace = Command(122, {kStringVariable, 9 << 8, 0}, 0, {"fox", "cat!"});
    for (auto _ : state) {
        state.PauseTiming();
        GameVariables().StoreStringVariable(kStringVariable, nullptr, text);
        state.ResumeTiming();
        bench.Run(replace);
    }
}
BENCHMARK(BM_ReplaceOverOneMegabyte)->Unit(benchmark::kMillisecond);

// A variable-database type of 100 rows with one number item.
void FillVariableDatabase() {
    Database& db = VariableDB();
    SetDbTypeCount(db, 1);
    db.TypeData[0].ItemCodes = {1000};
    db.Types[0].ItemNames = {"n"};
    db.Types[0].ItemDefaults = {0};
    db.Types[0].DataNames = TextList(100);
    db.TypeData[0].Rows.assign(100, DbRow{{0}, {}});
    for (int32_t d = 0; d < 100; ++d) db.TypeData[0].Rows[size_t(d)].Ints[0] = d;
}

// Command 250 reading the cell (type 0, data s1, item 0) into s2 of common event 0, 100,000
// times: the plain handler, or the form the precompiler prepared from the same command.
void RunCellRead(benchmark::State& state, bool precompiled) {
    Game().ResetAll();
    // A game of the current editor (older games grow types on reads past their rows).
    Game().globals.DataVersion = 320;
    FillVariableDatabase();
    GameCommonEvents().Events.resize(1);
    GameCommonEvents().Events[0].Commands = {Command(250, {0, kSelf + 1, 0, 1 << 12, kSelf + 2}),
                                             Command(-1, {})};
    ReplaceInterpreterRecords();
    if (precompiled) PrecompileCommonEvents(GameVariables());
    Game().control.RunState = 1;
    Game_EventInterpreter interpreter;
    interpreter.InitInterpreter(false);
    const std::vector<EventCommand>& commands = GameCommonEvents().Events[0].Commands;
    interpreter.SetupInterpreter(&commands, -1, 0);
    interpreter.CurrentCommand = &commands[0];
    if (precompiled && commands[0].Code() != 250101) state.SkipWithError("not precompiled");
    interpreter.SetVariableNumber(kSelf + 1, 42);
    for (auto _ : state) {
        for (int i = 0; i < 100'000; ++i) {
            if (precompiled) {
                RunDatabaseCellForm(interpreter, commands[0]);
            } else {
                DatabaseCommand(interpreter);
            }
        }
    }
    if (interpreter.GetOperandValue(kSelf + 2) != 42) state.SkipWithError("wrong cell");
    Game().ResetAll();
}

void BM_DatabaseCellReadPlain(benchmark::State& state) {
    RunCellRead(state, false);
}
BENCHMARK(BM_DatabaseCellReadPlain)->Unit(benchmark::kMillisecond);

void BM_DatabaseCellReadPrecompiled(benchmark::State& state) {
    RunCellRead(state, true);
}
BENCHMARK(BM_DatabaseCellReadPrecompiled)->Unit(benchmark::kMillisecond);

// The same read inside a running list: a counted loop of 100,000 passes over the one command,
// the loop precompiled in both runs and only the 250 left in its plain form or prepared.
void RunCellReadLoop(benchmark::State& state, bool prepared) {
    Game().ResetAll();
    Game().globals.DataVersion = 320;
    FillVariableDatabase();
    const EventCommand read = Command(250, {0, kSelf + 1, 0, 1 << 12, kSelf + 2}, 1);
    GameCommonEvents().Events.resize(1);
    GameCommonEvents().Events[0].Commands = {Command(179, {100'000}, 0), read, Command(498, {}, 0),
                                             Command(-1, {}, 0)};
    ReplaceInterpreterRecords();
    PrecompileCommonEvents(GameVariables());
    std::vector<EventCommand>& commands = GameCommonEvents().Events[0].Commands;
    if (commands[1].Code() != 250101) state.SkipWithError("not precompiled");
    if (!prepared) commands[1] = read;
    UseCommandTable(WorldCommandTable());
    Game().control.RunState = 1;
    Game_EventInterpreter interpreter;
    interpreter.InitInterpreter(false);
    interpreter.SetupInterpreter(&commands, -1, 0);
    interpreter.SetVariableNumber(kSelf + 1, 42);
    for (auto _ : state) {
        if (!interpreter.IsInterpreterRunning()) interpreter.SetupInterpreter(&commands, -1, 0);
        Game().control.CommandCounter = 0;
        interpreter.RunInterpreter();
    }
    if (interpreter.GetOperandValue(kSelf + 2) != 42) state.SkipWithError("wrong cell");
    Game().ResetAll();
}

void BM_DatabaseCellReadLoopPlain(benchmark::State& state) {
    RunCellReadLoop(state, false);
}
BENCHMARK(BM_DatabaseCellReadLoopPlain)->Unit(benchmark::kMillisecond);

void BM_DatabaseCellReadLoopPrecompiled(benchmark::State& state) {
    RunCellReadLoop(state, true);
}
BENCHMARK(BM_DatabaseCellReadLoopPrecompiled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
