// Speed of the text conversions that every code-page data file runs for each of its texts.

#include <benchmark/benchmark.h>

#include <string>

#include "core/stream/data_stream.h"
#include "core/text/text_encoding.h"

namespace {

std::string JapaneseText(int characters) {
    std::string text;
    for (int i = 0; i < characters; ++i) text += (i % 3 == 0) ? "a" : "\x82\xa0";
    return text;
}

void BM_CodePageToUtf8Short(benchmark::State& state) {
    std::string text = JapaneseText(12);
    for (auto _ : state) benchmark::DoNotOptimize(CodePageToUtf8("jpn_jpn.932", text));
}
BENCHMARK(BM_CodePageToUtf8Short);

void BM_CodePageToUtf8Long(benchmark::State& state) {
    std::string text = JapaneseText(4000);
    for (auto _ : state) benchmark::DoNotOptimize(CodePageToUtf8("jpn_jpn.932", text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CodePageToUtf8Long);

// A Korean text of 4,000 characters with a pair the code page does not assign after every 50:
// such a text is converted again in pieces, the pieces holding a refused pair a character at a
// time.
void BM_CodePageToUtf8RefusedPairs(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 4000; ++i) text += (i % 50 == 49) ? "\xc9\xa1" : "\xb0\xa1";
    for (auto _ : state) benchmark::DoNotOptimize(CodePageToUtf8("KOR_KOR.949", text));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_CodePageToUtf8RefusedPairs);

void BM_DataStreamUtf8Texts(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 1000; ++i) {
        const std::string text = "text number " + std::to_string(i);
        uint32_t length = static_cast<uint32_t>(text.size() + 1);
        for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<uint8_t>(length >> (8 * b)));
        bytes.insert(bytes.end(), text.begin(), text.end());
        bytes.push_back(0);
    }
    for (auto _ : state) {
        DataStream stream(bytes);
        stream.text_is_utf8 = true;
        while (!stream.AtEnd()) benchmark::DoNotOptimize(stream.ReadText());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DataStreamUtf8Texts);

}  // namespace

BENCHMARK_MAIN();
