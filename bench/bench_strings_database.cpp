// The string command and the database command on large inputs: 10,000 appends of 100 bytes to
// one string variable, a replace over a 1 MB text, and a database cell read by a loop in its plain
// form beside the form the precompiler prepares (figure: "commands", per second).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "interpreter/commands/string_operation.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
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
    db.Types[0].DataNames.assign(100, "");
    db.TypeData[0].Rows.assign(100, DbRow{{0}, {}});
    for (int32_t d = 0; d < 100; ++d) db.TypeData[0].Rows[size_t(d)].Ints[0] = d;
}

// 200,000 passes of: s1 = pass % 100 (by a counter), s2 += the cell (type 0, data s1, item 0).
std::vector<EventCommand> CellLoop() {
    const int32_t add = 1 << 8, remainder = 4 << 12;
    return {
        Command(179, {200'000}, 0),
        Command(121, {kSelf + 3, 1, 0, add}, 1),
        Command(121, {kSelf + 1, kSelf + 3, 100, remainder}, 1),
        Command(250, {0, kSelf + 1, 0, (1 << 4) | (1 << 12), kSelf + 2}, 1),
        Command(498, {}, 0),
        Command(-1, {}, 0),
    };
}

void RunCellLoop(benchmark::State& state, bool precompiled) {
    Game().ResetAll();
    FillVariableDatabase();
    GameCommonEvents().Events.resize(1);
    GameCommonEvents().Events[0].Commands = CellLoop();
    ReplaceInterpreterRecords();
    if (precompiled) PrecompileCommonEvents(GameVariables());
    Game().control.RunState = 1;
    Game_EventInterpreter interpreter;
    interpreter.InitInterpreter(false);
    const std::vector<EventCommand>& commands = GameCommonEvents().Events[0].Commands;
    int64_t total = 0;
    for (auto _ : state) {
        if (!interpreter.IsInterpreterRunning()) interpreter.SetupInterpreter(&commands, -1, 0);
        Game().control.CommandCounter = 0;
        interpreter.RunInterpreter();
        total += Game().control.CommandCounter;
    }
    state.counters["commands"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    Game().ResetAll();
}

void BM_DatabaseCellLoopPlain(benchmark::State& state) {
    RunCellLoop(state, false);
}
BENCHMARK(BM_DatabaseCellLoopPlain)->Unit(benchmark::kMillisecond);

void BM_DatabaseCellLoopPrecompiled(benchmark::State& state) {
    RunCellLoop(state, true);
}
BENCHMARK(BM_DatabaseCellLoopPrecompiled)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
