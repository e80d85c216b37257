// Loading the game's data files: time, and heap memory against the bytes of the files.
// Run by hand: build/bench/bench_data_load. Each part of the data has its own functions.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/datafile/error_report.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "database_writer.h"
#include "kit/backend/headless_backend.h"

namespace {

// A folder of its own under the temporary folder, removed afterwards.
struct BenchFolder {
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("pelta-bench-data-" + std::to_string(getpid()));
    BenchFolder() { std::filesystem::create_directories(path); }
    ~BenchFolder() { std::filesystem::remove_all(path); }
};

// ---- Databases ----------------------------------------------------------------------------

// A type of 8 integer and 4 text items with `rows` rows of short texts.
gamebuild::DbTypeSpec LargeType(int index, int rows) {
    gamebuild::DbTypeSpec type;
    type.name = "Type" + std::to_string(index);
    for (int i = 0; i < 12; ++i) {
        type.item_codes.push_back(i < 8 ? 1000 + i : 2000 + (i - 8));
        type.item_names.push_back("Item " + std::to_string(i));
        type.item_defaults.push_back(i);
    }
    for (int r = 0; r < rows; ++r) {
        type.data_names.push_back("Data " + std::to_string(r));
        gamebuild::DbRowSpec row;
        for (int i = 0; i < 8; ++i) row.ints.push_back(r * 8 + i);
        for (int i = 0; i < 4; ++i)
            row.texts.push_back("Text " + std::to_string(r) + "-" + std::to_string(i));
        type.rows.push_back(std::move(row));
    }
    return type;
}

gamebuild::DatabaseFileSpec LargeDatabase(int types, int rows, bool keyed) {
    gamebuild::DatabaseFileSpec spec;
    for (int t = 0; t < types; ++t) spec.types.push_back(LargeType(t, rows));
    if (keyed) {
        spec.container.form = gamebuild::FileForm::Keyed;
        spec.container.seeds = {17, 29, 113};
        spec.container.key = {55, 1, 2, 3};
    }
    return spec;
}

// Writes the three databases of a large game (100 types of 1,000 rows in the user database)
// and returns the bytes of their files.
size_t WriteLargeDatabases(const std::filesystem::path& folder, bool keyed) {
    gamebuild::WriteDatabaseFiles(LargeDatabase(30, 100, keyed), folder, "BasicData/SysDataBase");
    gamebuild::WriteDatabaseFiles(LargeDatabase(100, 1000, keyed), folder, "BasicData/DataBase");
    gamebuild::WriteDatabaseFiles(LargeDatabase(20, 100, keyed), folder, "BasicData/CDataBase");
    size_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) bytes += entry.file_size();
    }
    return bytes;
}

void BM_LoadAllDatabases(benchmark::State& state) {
    ConnectErrorScreen(
        {[](bool, std::string, std::string, std::string) {}, [] { return std::string(); }});
    kit::UseHeadlessBackend();
    BenchFolder dir;
    const bool keyed = state.range(0) != 0;
    const size_t file_bytes = WriteLargeDatabases(dir.path, keyed);
    const std::string folder = dir.path.string() + "/";
    size_t heap_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetDatabaseState();
        const size_t before = mallinfo2().uordblks;
        state.ResumeTiming();
        LoadAllDatabases(folder, false);
        BuildDbNameMaps();
        state.PauseTiming();
        heap_bytes = mallinfo2().uordblks - before;
        state.ResumeTiming();
    }
    ResetDatabaseState();
    state.counters["file_bytes"] = static_cast<double>(file_bytes);
    state.counters["heap_bytes"] = static_cast<double>(heap_bytes);
    state.counters["heap_per_file_byte"] =
        static_cast<double>(heap_bytes) / static_cast<double>(file_bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}
BENCHMARK(BM_LoadAllDatabases)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
