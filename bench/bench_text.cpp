// Speed of the text conversions that every code-page data file runs for each of its texts, the
// memory a long code-page text takes to convert, and the string command's work on texts of
// megabytes beside a plain read of the same file.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/string_operation.h"
#include "core/datafile/file_bytes.h"
#include "core/game_state.h"
#include "core/stream/data_stream.h"
#include "core/text/text_encoding.h"
#include "interpreter/interpreter/game_event_interpreter.h"
#include "interpreter/interpreter/interpreter_records.h"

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

// ---- Memory of a long code-page text -----------------------------------------------------

// The most memory a process held, in KiB.
long PeakKib() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Converts `text` in a child process; returns the most memory the child held beyond what it
// held before (the text itself is there before). A fresh process, so that no pages the parent
// freed are reused.
long ConversionPeakKibInAChild(const std::string& locale, const std::string& text) {
    int channel[2];
    if (pipe(channel) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const long before = PeakKib();
        const std::string converted = CodePageToUtf8(locale, text);
        benchmark::DoNotOptimize(converted.data());
        const long grown = PeakKib() - before;
        if (write(channel[1], &grown, sizeof grown) != sizeof grown) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    long grown = -1;
    if (read(channel[0], &grown, sizeof grown) != sizeof grown) grown = -1;
    close(channel[0]);
    waitpid(pid, nullptr, 0);
    return grown;
}

// A Korean text of 10 MB (argument 0: valid; 1: a refused pair every 100 bytes), converted to
// UTF-8 in a fresh process: the time, and the memory beyond the text against its bytes (the
// UTF-16 text and the UTF-8 text it becomes are about 2 and 1.5 times its bytes).
void BM_CodePageToUtf8TenMegabytesMemory(benchmark::State& state) {
    std::string text;
    for (int i = 0; text.size() < 10'000'000; ++i) {
        text += (state.range(0) == 1 && i % 50 == 49) ? "\xc9\xa1" : "\xb0\xa1";
    }
    long peak_kib = 0;
    for (auto _ : state)
        peak_kib = std::max(peak_kib, ConversionPeakKibInAChild("KOR_KOR.949", text));
    state.counters["peak_kib"] = double(peak_kib);
    state.counters["peak_per_byte"] = double(peak_kib) * 1024 / double(text.size());
}
BENCHMARK(BM_CodePageToUtf8TenMegabytesMemory)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- The string command on texts of megabytes ----------------------------------------------

constexpr int32_t kStringVariable = 3'000'000;

EventCommand StringCommand(int32_t operation, const std::string& text) {
    EventCommand command;
    command.IntArgs = {122, kStringVariable, operation << 8, 0};
    command.StringArgs = {text};
    return command;
}

// A game folder of its own with `bytes` of text lines ending in CR LF, each with a variable, an
// escaped backslash and an alignment tag, as the string command reads and writes them.
struct TextGame {
    explicit TextGame(size_t bytes) {
        std::filesystem::create_directories(folder);
        std::string text;
        for (int line = 0; text.size() < bytes; ++line) {
            text += "line " + std::to_string(line) + " \\\\ of the text \\v[1]<R>\r\n";
        }
        std::ofstream(folder / "big.txt", std::ios::binary) << text;
        file_bytes = text.size();
        // Blocks of megabytes stay with the allocator between iterations instead of going back
        // to the system: otherwise each iteration pays for the first touch of every page, which
        // on a busy virtual machine costs more than the work measured, and grows faster than it.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        Game().ResetAll();
        Game().globals.ProgramFolder = folder.string() + "/";
        ReplaceInterpreterRecords();
        Game().control.RunState = 1;
        interpreter.InitInterpreter(false);
    }
    ~TextGame() {
        Game().ResetAll();
        std::filesystem::remove_all(folder);
    }
    void Run(const EventCommand& command) {
        interpreter.CurrentCommand = &command;
        StringOperationCommand(interpreter);
    }
    const std::string& Text() { return GameVariables().StringVariables[0]; }

    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("pelta-bench-text-" + std::to_string(getpid()));
    size_t file_bytes = 0;
    Game_EventInterpreter interpreter;
};

// The argument is the file's size in MB; bytes processed are the file's.
void BM_StringCommandReadsCrLfFile(benchmark::State& state) {
    TextGame game(size_t(state.range(0)) << 20);
    const EventCommand read = StringCommand(5, "big.txt");
    for (auto _ : state) game.Run(read);
    if (game.Text().find('\r') != std::string::npos) state.SkipWithError("carriage return kept");
    state.SetBytesProcessed(int64_t(state.iterations() * game.file_bytes));
}
BENCHMARK(BM_StringCommandReadsCrLfFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The reference: the same file's bytes read as the string command reads them, nothing more.
void BM_PlainReadOfTheSameFile(benchmark::State& state) {
    TextGame game(size_t(state.range(0)) << 20);
    for (auto _ : state) {
        const std::optional<FileBuffer> bytes =
            ReadDataFileBytes(game.folder.string() + "/big.txt");
        benchmark::DoNotOptimize(std::string(bytes->begin(), bytes->end()));
    }
    state.SetBytesProcessed(int64_t(state.iterations() * game.file_bytes));
}
BENCHMARK(BM_PlainReadOfTheSameFile)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

// The text read, then every "of " removed from it and the result written back to a file (its
// tokens decoded): the whole round, time against the file's bytes.
void BM_StringCommandRemovesAndWrites(benchmark::State& state) {
    TextGame game(size_t(state.range(0)) << 20);
    const EventCommand read = StringCommand(5, "big.txt");
    const EventCommand remove = StringCommand(8, "of ");
    const EventCommand write = StringCommand(6, "out.txt");
    for (auto _ : state) {
        game.Run(read);
        game.Run(remove);
        game.Run(write);
    }
    state.SetBytesProcessed(int64_t(state.iterations() * game.file_bytes));
}
BENCHMARK(BM_StringCommandRemovesAndWrites)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
