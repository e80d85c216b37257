// The interpreter's speed on a common event that loops over variable operations and branches,
// beside the same computation written in plain C++, and on a loop of commands that the dispatch
// finds in the command table. The figure to read is "commands" (event commands per second).

#include <benchmark/benchmark.h>

#include <vector>

#include "commands/command_table.h"
#include "core/game_state.h"
#include "data/common/common_event.h"
#include "interpreter/interpreter/event_world.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/precompiler/common_event_accelerator.h"
#include "runtime/wiring/game_event_world.h"

namespace {

constexpr int32_t kSelf = 1'600'000;

EventCommand Command(int32_t code, std::vector<int32_t> args, int8_t indent) {
    EventCommand command;
    command.IntArgs = {code};
    command.IntArgs.insert(command.IntArgs.end(), args.begin(), args.end());
    command.Indent = indent;
    return command;
}

int32_t Flags(int32_t a, int32_t c, int32_t bits = 0) {
    return (a << 8) | (c << 12) | bits;
}

// for 200,000 passes (about 2,000,000 commands, within one frame's limit): s10 += 1; s11 = s10 x 3;
// if s11 % 7 > 3 then s12 += s10 else s12 -= 1; s13 = s12 & 1023.
std::vector<EventCommand> LoopScript() {
    return {
        Command(179, {200'000}, 0),
        Command(121, {kSelf + 10, 1, 0, Flags(1, 0)}, 1),
        Command(121, {kSelf + 11, kSelf + 10, 3, Flags(0, 2)}, 1),
        Command(121, {kSelf + 14, kSelf + 11, 7, Flags(0, 4)}, 1),
        Command(111, {1, kSelf + 14, 3, 0 | 16}, 1),
        Command(401, {1}, 1),
        Command(121, {kSelf + 12, kSelf + 10, 0, Flags(1, 0)}, 2),
        Command(420, {0}, 1),
        Command(121, {kSelf + 12, 1, 0, Flags(2, 0)}, 2),
        Command(499, {}, 1),
        Command(121, {kSelf + 13, kSelf + 12, 1023, Flags(0, 5)}, 1),
        Command(498, {}, 0),
        Command(-1, {}, 0),
    };
}

// for 200,000 passes: eight input enables (126, the mouse switched on: one of the lightest
// commands the table holds), so that the lookup in the table weighs in the figure.
std::vector<EventCommand> TableLoopScript() {
    constexpr int32_t kEnableMouse = (1 << 28) | 1;
    std::vector<EventCommand> script = {Command(179, {200'000}, 0)};
    for (int i = 0; i < 8; ++i) script.push_back(Command(126, {kEnableMouse}, 1));
    script.push_back(Command(498, {}, 0));
    script.push_back(Command(-1, {}, 0));
    return script;
}

// `precompiled`: the common event as the player runs it, rewritten by the precompiler.
void RunInterpreterLoop(benchmark::State& state, bool precompiled,
                        std::vector<EventCommand> (*script)() = LoopScript) {
    Game().ResetAll();
    UseCommandTable(WorldCommandTable());
    GameCommonEvents().Events.resize(1);
    GameCommonEvents().Events[0].Commands = script();
    ReplaceInterpreterRecords();
    if (precompiled) PrecompileCommonEvents(GameVariables());
    Game().control.RunState = 1;
    // Every command asks the game's world for a refresh of the event pages, as in the player.
    ConnectEventWorld(&GameEventWorld());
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

void BM_InterpreterLoop(benchmark::State& state) {
    RunInterpreterLoop(state, false);
}
BENCHMARK(BM_InterpreterLoop)->Unit(benchmark::kMillisecond);

void BM_InterpreterLoopPrecompiled(benchmark::State& state) {
    RunInterpreterLoop(state, true);
}
BENCHMARK(BM_InterpreterLoopPrecompiled)->Unit(benchmark::kMillisecond);

void BM_InterpreterTableLoop(benchmark::State& state) {
    RunInterpreterLoop(state, true, TableLoopScript);
}
BENCHMARK(BM_InterpreterTableLoop)->Unit(benchmark::kMillisecond);

// The precompiler's pass at a load: 1,000 common events of the loop above (13 commands each).
void BM_PrecompileCommonEvents(benchmark::State& state) {
    Game().ResetAll();
    GameCommonEvents().Events.resize(1000);
    for (CommonEvent& event : GameCommonEvents().Events) event.Commands = LoopScript();
    ReplaceInterpreterRecords();
    for (auto _ : state) PrecompileCommonEvents(GameVariables());
    state.counters["events"] =
        benchmark::Counter(double(state.iterations()) * 1000.0, benchmark::Counter::kIsRate);
    Game().ResetAll();
}
BENCHMARK(BM_PrecompileCommonEvents)->Unit(benchmark::kMillisecond);

// The same loop in C++; "commands" counts the event commands it stands for (10 per pass of the
// taken branch, 11 with the other).
void BM_PlainLoop(benchmark::State& state) {
    int64_t total = 0;
    for (auto _ : state) {
        int32_t s10 = 0, s11 = 0, s12 = 0, s13 = 0, s14 = 0;
        for (int32_t pass = 0; pass < 200'000; ++pass) {
            s10 += 1;
            s11 = s10 * 3;
            s14 = s11 % 7;
            if (s14 > 3) {
                s12 += s10;
                total += 9;
            } else {
                s12 -= 1;
                total += 10;
            }
            s13 = s12 & 1023;
            benchmark::DoNotOptimize(s13);
            benchmark::DoNotOptimize(s12);
        }
        benchmark::DoNotOptimize(s14);
    }
    state.counters["commands"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
