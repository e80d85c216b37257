// Saving and loading a large game state: 10,000 normal variables, 2,000 string variables of 100
// bytes, a 500 x 500 map with 1,000 events, 1,000 pictures and a variable database of 100 types x
// 1,000 rows.
// Also one variable read from each of 100 slots through the snapshot cache. Run by hand:
// build/bench/bench_save.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "core/game_state.h"
#include "core/stream/save_stream.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/database/database_save.h"
#include "data/map/map_data.h"
#include "database_writer.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/host_files.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"
#include "presentation/pictures/picture.h"
#include "presentation/pictures/picture_save.h"
#include "save/manager/save_manager.h"
#include "save/services/save_services.h"

namespace {

namespace fs = std::filesystem;

struct BenchFolder {
    fs::path path = fs::temp_directory_path() / ("pelta-bench-save-" + std::to_string(getpid()));
    BenchFolder() { fs::create_directories(path / "Data" / "BasicData"); }
    ~BenchFolder() { fs::remove_all(path); }
};

constexpr int kTypes = 100;
constexpr int kRows = 1000;

// The variable database's ".project", which a load reads again, and the database itself, with
// `rows` rows in each type.
size_t BuildVariableDatabase(const fs::path& data_folder, int rows = kRows) {
    gamebuild::DatabaseFileSpec spec;
    for (int t = 0; t < kTypes; ++t) {
        gamebuild::DbTypeSpec type;
        type.name = "Type" + std::to_string(t);
        for (int i = 0; i < 10; ++i) {
            type.item_codes.push_back(i < 8 ? 1000 + i : 2000 + (i - 8));
            type.item_names.push_back("Item " + std::to_string(i));
            type.item_defaults.push_back(0);
        }
        for (int r = 0; r < rows; ++r) type.data_names.push_back("Row " + std::to_string(r));
        // The rows the game starts with; the play below has changed every cell.
        type.rows.assign(rows, gamebuild::DbRowSpec{std::vector<int32_t>(8, 0), {"", ""}});
        spec.types.push_back(std::move(type));
    }
    gamebuild::WriteDatabaseFiles(spec, data_folder, "BasicData/CDataBase");
    Database& db = VariableDB();
    db.TypeData.assign(kTypes, DbTypeData{});
    size_t bytes = 0;
    for (DbTypeData& type : db.TypeData) {
        type.ItemCodes = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 2000, 2001};
        type.Rows.assign(rows, DbRow{std::vector<int32_t>(8, 7), {"a text cell", "another"}});
        bytes += size_t(rows) * (8 * 4 + 11 + 7);
    }
    return bytes;
}

// The large state, every part `scale` times its size (the map `scale` times as tall); returns
// the bytes of the values it holds (numbers 4 bytes, texts their length).
size_t BuildLargeState(const fs::path& folder, double scale = 1.0) {
    const auto scaled = [scale](int count) { return int(count * scale); };
    kit::UseHeadlessBackend();
    Game().ResetAll();
    GameState& game = Game();
    game.globals.ProgramFolder = folder.string() + "/";
    game.globals.DataFolderPath = game.globals.ProgramFolder + "Data/";
    Databases().LastDataTextUtf8 = true;
    size_t bytes = BuildVariableDatabase(folder / "Data", scaled(kRows));

    VariableStore& store = GameVariables();
    store.NumberSets.assign(10, {});
    store.NumberSets[0].assign(scaled(10000), 12345);
    store.StringVariables.assign(scaled(2000), std::string(100, 'x'));
    bytes += store.NumberSets[0].size() * 4 + store.StringVariables.size() * 100;

    Game_CurrentMap& map = CurrentMap();
    map.MapId = 0;
    map.MapFile.Head.Width = 500;
    map.MapFile.Head.Height = scaled(500);
    InitMapLayers(map.MapFile);
    bytes += map.MapFile.Layers.size() * 4;
    map.MapEvents.assign(scaled(1000), Game_Event());
    for (size_t i = 0; i < map.MapEvents.size(); ++i) {
        map.MapEvents[i].Id = int32_t(i);
        map.MapEvents[i].X = int32_t(i % 500);
        map.MapEvents[i].Y = int32_t(i / 500);
    }
    // A character record holds about 150 bytes of fields.
    bytes += map.MapEvents.size() * 150;

    PictureList& pictures = LivePictures();
    pictures.Pictures.assign(scaled(1000), Picture());
    for (size_t i = 0; i < pictures.Pictures.size(); ++i) {
        pictures.Pictures[i].Number = int32_t(i + 1);
        pictures.Pictures[i].FileName = "Picture/p" + std::to_string(i) + ".png";
        pictures.Pictures[i].X = double(i);
    }
    pictures.RebuildPictureIndex();
    // The pictures' fields as their section holds them.
    SaveStream measure;
    measure.BeginMeasure();
    SavePictures(pictures, measure);
    bytes += measure.position;
    return bytes;
}

// The time of one save in this process, with the processor time and page faults it took.
struct SaveCost {
    double wall_ms = -1;
    double processor_ms = 0;
    double page_faults = 0;
};

SaveCost TimeOneSave() {
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    const auto start = std::chrono::steady_clock::now();
    const bool saved = SaveToSlot(1, kDefaultSavePrefix);
    const auto end = std::chrono::steady_clock::now();
    getrusage(RUSAGE_SELF, &after);
    if (!saved) return {};
    const auto ms = [](const timeval& t) {
        return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3;
    };
    return {std::chrono::duration<double, std::milli>(end - start).count(),
            ms(after.ru_utime) + ms(after.ru_stime) - ms(before.ru_utime) - ms(before.ru_stime),
            double(after.ru_minflt - before.ru_minflt)};
}

// In a child process: builds the large state 16 times over in `folder` and saves it once (into
// an empty slot when `empty_slot`), timing that save alone; nothing when the save failed.
std::optional<SaveCost> FirstSaveOfAChild(const fs::path& folder, bool empty_slot) {
    int ends[2];
    if (pipe(ends) != 0) return std::nullopt;
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        if (empty_slot) fs::remove_all(folder / "Save");
        BuildLargeState(folder, 16.0);
        const SaveCost cost = TimeOneSave();
        const ssize_t written = write(ends[1], &cost, sizeof cost);
        _exit(written == sizeof cost ? 0 : 1);
    }
    close(ends[1]);
    SaveCost cost;
    const bool got = pid > 0 && read(ends[0], &cost, sizeof cost) == sizeof cost;
    close(ends[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    if (!got || cost.wall_ms < 0) return std::nullopt;
    return cost;
}

// The first save of a process, made by a child process: over the slot file a save of the same
// state left (as a player saves over a slot), or (argument 0) into an empty slot. Only the save
// is timed. Compare with BM_SaveStateOfSize/64, a later save of the same state. The children
// start from this process's heap: run this alone (--benchmark_filter) for the heap of a fresh
// start.
void BM_FirstSaveInAFreshProcess(benchmark::State& state) {
    BenchFolder dir;
    const bool empty_slot = state.range(0) == 0;
    // The slot file the saves over a slot replace.
    if (!FirstSaveOfAChild(dir.path, false)) state.SkipWithError("the save failed");
    SaveCost total;
    for (auto _ : state) {
        const std::optional<SaveCost> cost = FirstSaveOfAChild(dir.path, empty_slot);
        if (!cost) {
            state.SkipWithError("the save failed");
            break;
        }
        state.SetIterationTime(cost->wall_ms / 1e3);
        total.processor_ms += cost->processor_ms;
        total.page_faults += cost->page_faults;
    }
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["processor_ms"] = total.processor_ms / runs;
    state.counters["page_faults"] = total.page_faults / runs;
}
BENCHMARK(BM_FirstSaveInAFreshProcess)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_SaveLargeState(benchmark::State& state) {
    BenchFolder dir;
    const size_t state_bytes = BuildLargeState(dir.path);
    // The saves after the first of a session, as BM_SaveStateOfSize: a first save, timed, can take
    // the whole minimum time alone on a machine where fresh memory is slow to touch.
    if (!SaveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        if (!SaveToSlot(1, kDefaultSavePrefix)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    const auto file_bytes = fs::file_size(dir.path / "Save" / "SaveData01.sav");
    state.counters["file_bytes"] = double(file_bytes);
    state.counters["state_bytes"] = double(state_bytes);
    state.counters["file_per_state_byte"] = double(file_bytes) / double(state_bytes);
    Game().ResetAll();
}
BENCHMARK(BM_SaveLargeState)->Unit(benchmark::kMillisecond);

// The state's size, and the time each megabyte of it took.
void ReportStateSize(benchmark::State& state, size_t state_bytes) {
    state.counters["state_MB"] = double(state_bytes) / 1e6;
    state.counters["s_per_MB"] =
        benchmark::Counter(double(state.iterations()) * double(state_bytes) / 1e6,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Saves and loads of states a quarter of the large one up to 16 times as large (the argument is
// the scale in quarters): the time per megabyte of state should not grow with the state.
// "state_MB" is the state's size.
void BM_SaveStateOfSize(benchmark::State& state) {
    BenchFolder dir;
    const size_t state_bytes = BuildLargeState(dir.path, double(state.range(0)) / 4.0);
    // The saves after the first of a session (BM_FirstSaveOfHugeState times the first).
    if (!SaveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        if (!SaveToSlot(1, kDefaultSavePrefix)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    ReportStateSize(state, state_bytes);
    Game().ResetAll();
}
BENCHMARK(BM_SaveStateOfSize)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

void BM_LoadStateOfSize(benchmark::State& state) {
    BenchFolder dir;
    const size_t state_bytes = BuildLargeState(dir.path, double(state.range(0)) / 4.0);
    // The first load of a session, which allocates the rows and buffers later loads read over,
    // is not timed (BM_FirstLoadLargeState times it): a save leaves the slot cached as read, so
    // the cache is cleared for that load to read the file. Timed, a first load of the largest
    // state alone can take the benchmark's whole minimum time on a machine where fresh memory is
    // slow to touch, and the figure is then that one load.
    const bool saved = SaveToSlot(1, kDefaultSavePrefix);
    ClearSaveCaches();
    if (!saved || !LoadSlot(1, false, false, kDefaultSavePrefix))
        state.SkipWithError("the save or the first load failed");
    for (auto _ : state) {
        ClearSaveCaches();
        if (!LoadSlot(1, false, false, kDefaultSavePrefix)) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    ReportStateSize(state, state_bytes);
    Game().ResetAll();
}
BENCHMARK(BM_LoadStateOfSize)
    ->Arg(1)
    ->Arg(4)
    ->Arg(16)
    ->Arg(64)
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

// The first save of a session, of the large state 16 times over: the save manager holds nothing
// of an earlier save (it is replaced outside the timing). Compare with BM_SaveStateOfSize/64.
void BM_FirstSaveOfHugeState(benchmark::State& state) {
    BenchFolder dir;
    BuildLargeState(dir.path, 16.0);
    for (auto _ : state) {
        state.PauseTiming();
        ResetSaveManager();
        state.ResumeTiming();
        if (!SaveToSlot(1, kDefaultSavePrefix)) {
            state.SkipWithError("the save failed");
            break;
        }
    }
    Game().ResetAll();
}
BENCHMARK(BM_FirstSaveOfHugeState)->MinTime(2.0)->Unit(benchmark::kMillisecond);

// The slot read: the file, its body, every section into the slot's snapshot and the checks. It
// is what a load does before it touches the running game, and what the first read of a slot's
// variables does; BM_LoadLargeStateIntoTheGame below is the whole of a player's load.
void BM_LoadLargeState(benchmark::State& state) {
    BenchFolder dir;
    BuildLargeState(dir.path);
    if (!SaveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        ClearSaveCaches();
        if (!LoadSlot(1, false, false, kDefaultSavePrefix)) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    Game().ResetAll();
}
BENCHMARK(BM_LoadLargeState)->Unit(benchmark::kMillisecond);

// The same read as the first of a session: the save manager holds no rows and no buffer of an
// earlier read to read over (the manager is replaced outside the timing).
void BM_FirstLoadLargeState(benchmark::State& state) {
    BenchFolder dir;
    BuildLargeState(dir.path);
    if (!SaveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        state.PauseTiming();
        ResetSaveManager();
        state.ResumeTiming();
        if (!LoadSlot(1, false, false, kDefaultSavePrefix)) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    Game().ResetAll();
}
BENCHMARK(BM_FirstLoadLargeState)->Unit(benchmark::kMillisecond);

// A player's load: the slot read as above, then the running game reset and read again from the
// same sections, with the game's databases loaded again from their files and their name maps
// rebuilt as a load does, and the caches cleared. The hooks of sound and drawing stay at their
// defaults.
void BM_LoadLargeStateIntoTheGame(benchmark::State& state) {
    BenchFolder dir;
    BuildLargeState(dir.path);
    gamebuild::WriteDatabaseFiles({}, dir.path / "Data", "BasicData/SysDataBase");
    gamebuild::WriteDatabaseFiles({}, dir.path / "Data", "BasicData/DataBase");
    // A game's data files were written long before a player loads: their stamps tell them
    // unchanged from the first load on, without waiting here until their times lie far enough
    // back.
    Databases().KeptVariableDb.SettledAfterNs = 0;
    if (!SaveToSlot(1, kDefaultSavePrefix)) state.SkipWithError("the save failed");
    for (auto _ : state) {
        if (!LoadSlot(1, true, false, kDefaultSavePrefix)) {
            state.SkipWithError("the load failed");
            break;
        }
    }
    Game().ResetAll();
}
BENCHMARK(BM_LoadLargeStateIntoTheGame)->Unit(benchmark::kMillisecond);

// The variable database part of a slot read alone: the rows of the large state's 100 types read
// from a save body over the rows the previous read left, as a repeated load reads them.
void BM_ReadLargeVariableDbRows(benchmark::State& state) {
    DbTypeData saved;
    saved.ItemCodes = {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 2000, 2001};
    saved.Rows.assign(kRows, DbRow{std::vector<int32_t>(8, 7), {"a text cell", "another"}});
    SaveStream stream;
    stream.BeginGrowingStore();
    for (int t = 0; t < kTypes; ++t) WriteDbTypeData(stream, saved);
    const size_t body_size = stream.position;
    stream.BeginRead(std::vector<uint8_t>(stream.buffer.begin(), stream.buffer.begin() + body_size),
                     142, true);
    std::vector<DbTypeData> read(kTypes);
    for (auto _ : state) {
        stream.position = 0;
        DbRowBudget row_budget = RowBudgetForFile(stream.end);
        for (DbTypeData& type : read) {
            if (!ReadDbTypeData(stream, type, row_budget)) state.SkipWithError("the read failed");
        }
        benchmark::DoNotOptimize(read.data());
    }
    if (stream.position != body_size || !(read[kTypes - 1].Rows[kRows - 1].Strings[1] == "another"))
        state.SkipWithError("the rows read differ");
}
BENCHMARK(BM_ReadLargeVariableDbRows)->Unit(benchmark::kMillisecond);

void BM_ReadOneVariableOfEachOf100Slots(benchmark::State& state) {
    BenchFolder dir;
    kit::UseHeadlessBackend();
    Game().ResetAll();
    Game().globals.ProgramFolder = dir.path.string() + "/";
    Game().globals.DataFolderPath = Game().globals.ProgramFolder + "Data/";
    gamebuild::WriteDatabaseFiles({}, dir.path / "Data", "BasicData/CDataBase");
    GameVariables().NumberSets.assign(10, std::vector<int32_t>(100, 0));
    for (int slot = 1; slot <= 100; ++slot) {
        GameVariables().NumberSets[0][0] = slot;
        SaveToSlot(slot, "Save/Bench");
    }
    ResetSaveManager();
    int64_t sum = 0;
    for (int slot = 1; slot <= 100; ++slot) sum += ReadSlotVariable(slot, 2'000'000, "Save/Bench");
    for (auto _ : state) {
        for (int slot = 1; slot <= 100; ++slot)
            sum += ReadSlotVariable(slot, 2'000'000, "Save/Bench");
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * 100);
    Game().ResetAll();
}
BENCHMARK(BM_ReadOneVariableOfEachOf100Slots)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
