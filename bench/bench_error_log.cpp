// Cost of the error log as it grows: a game that logs thousands of lines (a deep call chain
// warning at every level) pays for each line what its bytes cost, however many came before.
// Each run writes N lines through the log (BM_ErrorLogLines) and, beside it, the same bytes by
// plain write() calls on a file opened once (BM_PlainWriteOfTheSameBytes) and by an open, a
// write and a close per line (BM_OpenWriteClosePerLine). The fitted complexity of each (oN)
// and its time per line show the log growing linearly, at the cost of the per-line reference.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors/error_log.h"
#include "core/game_state.h"
#include "support/temp_dir.h"

namespace {

// 250 to 4,000 lines, each count twice the one before.
void LineCounts(benchmark::internal::Benchmark* b) {
    for (int64_t count : {250, 500, 1000, 2000, 4000}) b->Arg(count);
    b->Complexity(benchmark::oN);
}

// Lines of a call-depth warning, of a few lengths as a game writes them.
std::vector<std::string> Lines(int64_t count) {
    std::vector<std::string> lines;
    for (int64_t i = 0; i < count; ++i)
        lines.push_back("Ev" + std::to_string(i % 97) + " Common" + std::to_string(i % 13) +
                        " line" + std::to_string(i) + std::string(size_t(i % 5) * 11, '.'));
    return lines;
}

void BM_ErrorLogLines(benchmark::State& state) {
    test_support::TempDir dir;
    Game().globals.ProgramFolder = dir.path().string() + "/";
    const std::vector<std::string> lines = Lines(state.range(0));
    for (auto _ : state) {
        DeleteErrorLog();
        for (const std::string& line : lines) WriteErrorLog(line);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ErrorLogLines)->Apply(LineCounts);

void BM_PlainWriteOfTheSameBytes(benchmark::State& state) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "plain.txt").string();
    const std::vector<std::string> lines = Lines(state.range(0));
    for (auto _ : state) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
        for (const std::string& line : lines) {
            const std::string bytes = line + "\r\r\n";
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
        }
        ::close(fd);
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_PlainWriteOfTheSameBytes)->Apply(LineCounts);

void BM_OpenWriteClosePerLine(benchmark::State& state) {
    test_support::TempDir dir;
    const std::string path = (dir.path() / "plain.txt").string();
    const std::vector<std::string> lines = Lines(state.range(0));
    for (auto _ : state) {
        std::filesystem::remove(path);
        for (const std::string& line : lines) {
            const std::string bytes = line + "\r\r\n";
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            benchmark::DoNotOptimize(::write(fd, bytes.data(), bytes.size()));
            ::close(fd);
        }
    }
    state.SetComplexityN(state.range(0));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenWriteClosePerLine)->Apply(LineCounts);

}  // namespace

BENCHMARK_MAIN();
