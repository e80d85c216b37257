// Reading and writing variables through their numbers, and expanding a message text.

#include <benchmark/benchmark.h>

#include <string>

#include "interpreter/text/message_text.h"
#include "interpreter/variables/variable_store.h"

namespace {

// Each benchmark builds its own store from this, so no run sees values written by another.
VariableStore MakeStore() {
    VariableStore store(&NeutralVariableHost());  // the ranges timed here need nothing else
    store.NumberSets[0].assign(1000, 7);
    store.NumberSets[3].assign(1000, 3);
    store.CommonSelfNumbers.assign(10, std::vector<int32_t>(100, 5));
    store.StringVariables.assign(100, "a string variable of some length");
    return store;
}

// Times ReadVariable over ids 0 to 1023 in turn; the mask wraps 1024 back to 0, so the id never
// leaves that range however long the loop runs.
void BM_ReadLiteral(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t id = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ReadVariable(id));
        id = (id + 1) & 1023;
    }
}
BENCHMARK(BM_ReadLiteral);

// Same cycle from 2'000'000: the mask keeps the offset in 0..511, so ids run 2'000'000 to
// 2'000'511 and repeat.
void BM_ReadNormalVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ReadVariable(2'000'000 + i));
        i = (i + 1) & 511;
    }
}
BENCHMARK(BM_ReadNormalVariable);

void BM_StoreNormalVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t i = 0;
    for (auto _ : state) {
        store.StoreVariable(2'000'000 + i, i);
        i = (i + 1) & 511;
    }
    // The loop's stores have no result of their own; reading a value of the store once afterwards
    // gives them a use the compiler must keep.
    benchmark::DoNotOptimize(store.NumberSets[0][3]);
}
BENCHMARK(BM_StoreNormalVariable);

void BM_ReadSpareVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store.ReadVariable(2'300'000 + i));
        i = (i + 1) & 511;
    }
}
BENCHMARK(BM_ReadSpareVariable);

void BM_ReadCommonSelfVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t i = 0;
    for (auto _ : state) {
        // The hundreds digit i % 10 and the units digit i % 5 repeat together every ten passes, so
        // only ten ids are read; i = 13 gives 15'000'303.
        benchmark::DoNotOptimize(store.ReadVariable(15'000'000 + (i % 10) * 100 + (i % 5)));
        ++i;
    }
}
BENCHMARK(BM_ReadCommonSelfVariable);

void BM_StoreMapSelfVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    // Gives MapSelfTable three entries before any store; the override set in the loop is 2.
    store.MapSelfTable.resize(3);
    int32_t i = 0;
    for (auto _ : state) {
        // Set before every store, so each timed store starts from the same override.
        store.MapOverride = 2;
        store.StoreVariable(1'000'000 + (i & 1023), i);
        ++i;
    }
}
BENCHMARK(BM_StoreMapSelfVariable);

void BM_ReadStringVariable(benchmark::State& state) {
    VariableStore store = MakeStore();
    int32_t i = 0;
    for (auto _ : state) {
        // The mask cycles 64 ids, 3'000'000 to 3'000'063.
        benchmark::DoNotOptimize(store.ReadStringVariable(3'000'000 + (i & 63)));
        ++i;
    }
}
BENCHMARK(BM_ReadStringVariable);

// About 200 characters with ten codes: variables, a string variable, colours, a size, a wait.
const std::string kMessage =
    "\\c[2]Hero\\c[0] has \\v[10] gold and \\v[11] potions in the bag; the next town lies "
    "\\v3[5] days away. \\f[28]Careful!\\f[22] Status: \\s[4]\\. The party rests at the inn "
    "and the night passes quietly until morning.\\!";

void BM_ExpandMessage200(benchmark::State& state) {
    VariableStore store = MakeStore();
    for (auto _ : state) {
        // Expands the same text against MakeStore's store on every pass; only the call and its
        // returned string are timed.
        benchmark::DoNotOptimize(ExpandMessageText(store, kMessage, -1, -1, 0));
    }
    // Reported beside the time: the source text's length in bytes, not the expanded length.
    state.counters["chars"] = static_cast<double>(kMessage.size());
}
BENCHMARK(BM_ExpandMessage200);

void BM_DecodeMessage200(benchmark::State& state) {
    VariableStore store = MakeStore();
    // Expanded once before the loop, so only decoding its result is timed.
    const std::string encoded = ExpandMessageText(store, kMessage, -1, -1, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(DecodeMessageText(encoded));
    }
}
BENCHMARK(BM_DecodeMessage200);

void BM_StripMessage200(benchmark::State& state) {
    VariableStore store = MakeStore();
    // Same prepared input as the decode benchmark, so the two timings cover the same text.
    const std::string encoded = ExpandMessageText(store, kMessage, -1, -1, 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(StripMessageText(encoded));
    }
}
BENCHMARK(BM_StripMessage200);

}  // namespace

BENCHMARK_MAIN();
