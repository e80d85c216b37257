// Message lookups: a hit and a miss should cost about the same (one hash and one compare).
#include <benchmark/benchmark.h>

#include "messages/message_dictionary.h"

namespace {

void LookupHit(benchmark::State& state) {
    // The argument picks the language, 0 or 1 as registered below, so each language's table is
    // timed on its own.
    SetMessageLanguage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(LookupMessageView("ファイル読み込みエラー"));
    }
}
BENCHMARK(LookupHit)->Arg(0)->Arg(1);

void LookupMiss(benchmark::State& state) {
    SetMessageLanguage(1);
    for (auto _ : state) {
        // The hit's key with a "!" added, in language 1, so this figure lines up with LookupHit/1.
        benchmark::DoNotOptimize(LookupMessageView("ファイル読み込みエラー!"));
    }
}
BENCHMARK(LookupMiss);

void LookupTextCopy(benchmark::State& state) {
    SetMessageLanguage(1);
    for (auto _ : state) {
        // Same key and language as LookupHit/1, through LookupMessageText, to set beside the view
        // lookup.
        benchmark::DoNotOptimize(LookupMessageText("ファイル読み込みエラー"));
    }
}
BENCHMARK(LookupTextCopy);

void LookupWide(benchmark::State& state) {
    SetMessageLanguage(1);
    for (auto _ : state) {
        // Same key and language again, through LookupMessageTextW.
        benchmark::DoNotOptimize(LookupMessageTextW("ファイル読み込みエラー"));
    }
}
BENCHMARK(LookupWide);

}  // namespace

BENCHMARK_MAIN();
