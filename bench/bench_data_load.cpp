// Loading the game's data files: time, and heap memory against the bytes of the files.
// Run by hand: build/bench/bench_data_load. Each part of the data has its own functions;
// BM_PlayerStartOfSmallRecords starts the built player (build/src/app/pelta).

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "common_writer.h"
#include "data/common/common_event.h"
#include "data/database/database.h"
#include "data/database/database_file.h"
#include "data/map/map_file.h"
#include "data/tileset/tileset.h"
#include "database_writer.h"
#include "game_description.h"
#include "kit/backend/headless_backend.h"
#include "map_writer.h"
#include "player_start.h"
#include "support/game_fixture.h"
#include "support/small_event_records.h"
#include "tileset_writer.h"

namespace {

// Bytes the allocator hands out now: small blocks from the heap arenas plus large blocks that
// it maps on their own (mallinfo2's in-use count leaves those out). Block headers and rounding
// count too, since the process pays for them.
size_t HeapBytesInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

// The file size, the heap the loaded records keep, and their ratio.
void ReportLoad(benchmark::State& state, size_t file_bytes, size_t heap_bytes) {
    state.counters["file_bytes"] = static_cast<double>(file_bytes);
    state.counters["heap_bytes"] = static_cast<double>(heap_bytes);
    state.counters["heap_per_file_byte"] =
        static_cast<double>(heap_bytes) / static_cast<double>(file_bytes);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * file_bytes));
}

// Loads into a fresh record every iteration, timing only the load, and reports what the last
// loaded record kept on the heap.
template <typename Record, typename Load>
void MeasureRecordLoad(benchmark::State& state, size_t file_bytes, Load load, const char* failure) {
    size_t heap_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto record = std::make_unique<Record>();
        const size_t before = HeapBytesInUse();
        state.ResumeTiming();
        if (!load(*record)) {
            state.SkipWithError(failure);
            break;
        }
        state.PauseTiming();
        heap_bytes = HeapBytesInUse() - before;
        record.reset();
        state.ResumeTiming();
    }
    ReportLoad(state, file_bytes, heap_bytes);
}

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
    kit::UseHeadlessBackend();
    BenchFolder dir;
    const bool keyed = state.range(0) != 0;
    const size_t file_bytes = WriteLargeDatabases(dir.path, keyed);
    const std::string folder = dir.path.string() + "/";
    size_t heap_bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetDatabaseState();
        const size_t before = HeapBytesInUse();
        state.ResumeTiming();
        LoadAllDatabases(folder, false);
        BuildDbNameMaps();
        state.PauseTiming();
        heap_bytes = HeapBytesInUse() - before;
        state.ResumeTiming();
    }
    ResetDatabaseState();
    ReportLoad(state, file_bytes, heap_bytes);
}
BENCHMARK(BM_LoadAllDatabases)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Databases whose counts their bytes do not pay for ------------------------------------

// A database file whose counts cost more than its bytes (argument 0: a million empty types in
// 8 MB, refused; 1: 1,333,330 rows of one number, 5.3 MB, accepted),
// loaded in a fresh process by turns with a real-sized database of about the same bytes (100
// types of rows of 8 numbers and 4 texts). Reports each load's time and the most memory its
// process held beyond what it held before, and their ratios (hostile / reference).

struct ChildLoad {
    double milliseconds = 0;
    long peak_kib = 0;
};

// Pages the process holds now, in KiB.
long ResidentKib() {
    long pages = 0, resident = 0;
    if (FILE* statm = fopen("/proc/self/statm", "r")) {
        if (fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        fclose(statm);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs `load` in a child process: the time it takes and the most memory the child held beyond
// what it held before (the parent's free heap is given back first, so that the load cannot reuse
// pages held already).
template <class Load>
ChildLoad LoadInAChild(Load load) {
    malloc_trim(0);
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        const long before_kib = ResidentKib();
        const auto start = std::chrono::steady_clock::now();
        load();
        const auto end = std::chrono::steady_clock::now();
        struct rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const ChildLoad result{std::chrono::duration<double, std::milli>(end - start).count(),
                               usage.ru_maxrss - before_kib};
        if (write(channel[1], &result, sizeof result) != sizeof result) _exit(1);
        _exit(0);
    }
    close(channel[1]);
    ChildLoad result;
    if (read(channel[0], &result, sizeof result) != sizeof result) result = {};
    close(channel[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return result;
}

void LoadUserDatabase(const std::string& folder) {
    Database db(kUserDb);
    LoadDatabase(db, folder, kUserDbBaseName);
}

// Loads in a fresh child process by turns with `reference_load`, `iterations` times, and reports
// each one's time and the most memory its process held beyond what it held before, and their
// ratios (hostile / reference), beside the bytes of the two files.
template <class HostileLoad, class ReferenceLoad>
void ReportAlternateLoads(benchmark::State& state, size_t hostile_bytes, HostileLoad hostile_load,
                          size_t reference_bytes, ReferenceLoad reference_load) {
    ChildLoad hostile_total, reference_total;
    for (auto _ : state) {
        const ChildLoad a = LoadInAChild(hostile_load);
        const ChildLoad b = LoadInAChild(reference_load);
        hostile_total.milliseconds += a.milliseconds;
        reference_total.milliseconds += b.milliseconds;
        hostile_total.peak_kib = std::max(hostile_total.peak_kib, a.peak_kib);
        reference_total.peak_kib = std::max(reference_total.peak_kib, b.peak_kib);
    }
    const double n = double(state.iterations());
    const double hostile_kib = double(hostile_total.peak_kib);
    const double reference_kib = double(reference_total.peak_kib);
    state.counters["hostile_bytes"] = double(hostile_bytes);
    state.counters["reference_bytes"] = double(reference_bytes);
    state.counters["hostile_ms"] = hostile_total.milliseconds / n;
    state.counters["reference_ms"] = reference_total.milliseconds / n;
    state.counters["time_ratio"] = hostile_total.milliseconds / reference_total.milliseconds;
    state.counters["hostile_peak_kib"] = hostile_kib;
    state.counters["reference_peak_kib"] = reference_kib;
    state.counters["peak_ratio"] = hostile_kib / reference_kib;
    state.counters["hostile_peak_per_byte"] = hostile_kib * 1024 / double(hostile_bytes);
    state.counters["reference_peak_per_byte"] = reference_kib * 1024 / double(reference_bytes);
}

std::vector<uint8_t> HostileDatabaseBody(bool empty_types) {
    std::vector<uint8_t> body = {0xC1};
    const auto put = [&](int32_t value) {
        for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
    };
    if (empty_types) {
        put(1'000'000);
        for (int t = 0; t < 1'000'000; ++t) put(0), put(0);
    } else {
        // 1,000,000 rows and one per 16 bytes of the file, 4 bytes a row.
        const int32_t rows = 1'333'330;
        put(1), put(1), put(1000), put(rows);
        for (int32_t r = 0; r < rows; ++r) put(r);
    }
    body.push_back(0xC1);
    return body;
}

void BM_LoadDatabaseOfCounts(benchmark::State& state) {
    kit::UseHeadlessBackend();
    BenchFolder dir;
    struct {
        std::filesystem::path path;
    } hostile{dir.path / "hostile"}, reference{dir.path / "reference"};
    std::filesystem::create_directories(hostile.path / "BasicData");
    const std::vector<uint8_t> file = gamebuild::BuildDataFile(
        gamebuild::DatabaseHeader(), HostileDatabaseBody(state.range(0) == 0),
        gamebuild::ContainerOptions{});
    std::ofstream(hostile.path / "BasicData/DataBase.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    gamebuild::DatabaseFileSpec project;
    project.types.push_back(LargeType(0, 0));
    gamebuild::WriteDatabaseFiles(project, hostile.path / "project", "BasicData/DataBase");
    std::filesystem::copy_file(hostile.path / "project/BasicData/DataBase.project",
                               hostile.path / "BasicData/DataBase.project");
    // About 90 bytes a row in the ".dat" file.
    const int rows = int(file.size() / 90 / 100);
    gamebuild::WriteDatabaseFiles(LargeDatabase(100, rows, false), reference.path,
                                  "BasicData/DataBase");
    const size_t reference_bytes =
        std::filesystem::file_size(reference.path / "BasicData/DataBase.dat");

    const std::string hostile_folder = hostile.path.string() + "/";
    const std::string reference_folder = reference.path.string() + "/";
    ReportAlternateLoads(
        state, file.size(), [&] { LoadUserDatabase(hostile_folder); }, reference_bytes,
        [&] { LoadUserDatabase(reference_folder); });
}
BENCHMARK(BM_LoadDatabaseOfCounts)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

// ---- Common events and maps ---------------------------------------------------------------

// A mix of the commands games use most: variable operations, messages, branches, pictures and
// movement with a route.
nlohmann::json TypicalCommands(int count, int seed) {
    nlohmann::json commands = nlohmann::json::array();
    for (int i = 0; i < count; ++i) {
        switch ((i + seed) % 5) {
            case 0:
                commands.push_back({{"code", 121}, {"args", {2000000 + i, 0, 1, 1}}});
                break;
            case 1:
                commands.push_back({{"code", 101}, {"strings", {"Hello, traveller."}}});
                break;
            case 2:
                commands.push_back({{"code", 111}, {"args", {1, 2000001, 5, 0}}, {"indent", 1}});
                break;
            case 3:
                commands.push_back({{"code", 150},
                                    {"args", {1, 0, 320, 240, 100, 0}},
                                    {"strings", {"Picture/a.png"}}});
                break;
            default:
                commands.push_back({{"code", 201},
                                    {"args", {-2, 0}},
                                    {"route", {{"commands", {{{"code", 1}}, {{"code", 2}}}}}}});
        }
    }
    return commands;
}

size_t WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
    return bytes.size();
}

// 1,000 common events of 100 commands each, scrambled and checked.
void BM_LoadCommonEvents(benchmark::State& state) {
    kit::UseHeadlessBackend();
    BenchFolder dir;
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i) {
        events.push_back(
            {{"name", "common " + std::to_string(i)}, {"commands", TypicalCommands(100, i)}});
    }
    const size_t file_bytes =
        WriteBytes(dir.path / "BasicData/CommonEvent.dat",
                   gamebuild::WriteCommonEventFile(
                       {{"form", "scrambled"}, {"seeds", {11, 22, 33}}, {"events", events}}));
    const std::string folder = dir.path.string() + "/";
    MeasureRecordLoad<CommonEventList>(
        state, file_bytes,
        [&](CommonEventList& list) {
            return LoadCommonEvents(list, folder, "BasicData/CommonEvent.dat") ==
                   DataLoadStatus::Ok;
        },
        "the common events did not load");
}
BENCHMARK(BM_LoadCommonEvents)->Unit(benchmark::kMillisecond);

// A 500 x 500 map with three layers and 1,000 events of one page with 10 commands, scrambled
// and checked.
void BM_LoadLargeMap(benchmark::State& state) {
    kit::UseHeadlessBackend();
    BenchFolder dir;
    constexpr int kSize = 500;
    nlohmann::json layers = nlohmann::json::array();
    for (int layer = 0; layer < 3; ++layer) {
        std::vector<int32_t> cells(kSize * kSize);
        for (size_t i = 0; i < cells.size(); ++i) cells[i] = int32_t((i * 7 + layer) % 5000);
        layers.push_back(cells);
    }
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < 1000; ++i) {
        events.push_back(
            {{"id", i},
             {"name", "event " + std::to_string(i)},
             {"x", i % kSize},
             {"y", i / 2},
             {"pages",
              {{{"graphic", "CharaChip/man.png"}, {"commands", TypicalCommands(10, i)}}}}});
    }
    const size_t file_bytes =
        WriteBytes(dir.path / "MapData/large.mps", gamebuild::WriteMapFile({{"form", "scrambled"},
                                                                            {"seeds", {5, 6, 7}},
                                                                            {"width", kSize},
                                                                            {"height", kSize},
                                                                            {"layers", layers},
                                                                            {"events", events}}));
    const std::string folder = dir.path.string() + "/";
    MeasureRecordLoad<MapData>(
        state, file_bytes,
        [&](MapData& map) {
            return LoadMapFile(map, folder, "MapData/large.mps") == DataLoadStatus::Ok;
        },
        "the map did not load");
}
BENCHMARK(BM_LoadLargeMap)->Unit(benchmark::kMillisecond);

// A small map of 20,000 events of one empty page, stored in ascending id order (argument 0) or
// descending (1): the order of the file should not change the time of the load.
void BM_LoadMapEventOrder(benchmark::State& state) {
    kit::UseHeadlessBackend();
    BenchFolder dir;
    constexpr int kEvents = 20000;
    const bool descending = state.range(0) == 1;
    nlohmann::json events = nlohmann::json::array();
    for (int i = 0; i < kEvents; ++i) {
        const int id = descending ? kEvents - 1 - i : i;
        events.push_back({{"id", id},
                          {"x", id % 20},
                          {"y", id / 20 % 20},
                          {"pages", nlohmann::json::array({nlohmann::json::object()})}});
    }
    const size_t file_bytes =
        WriteBytes(dir.path / "MapData/events.mps",
                   gamebuild::WriteMapFile({{"width", 20}, {"height", 20}, {"events", events}}));
    const std::string folder = dir.path.string() + "/";
    MeasureRecordLoad<MapData>(
        state, file_bytes,
        [&](MapData& map) {
            return LoadMapFile(map, folder, "MapData/events.mps") == DataLoadStatus::Ok &&
                   map.Events.front().Id == 0;
        },
        "the map did not load");
}
BENCHMARK(BM_LoadMapEventOrder)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Map, common-event and tile-set files of a million of the smallest records ------------

// A million records of one kind in their smallest form, loaded in a fresh process by turns with
// a file of records as games hold them of about the same bytes: map events without pages (0),
// pages (1: 10,000 events of 100 pages), common events with settings of their own (2), tile
// sets (3). Reports each load's time and the most memory its process held beyond what it held
// before, and their ratios (hostile / reference).

// The bytes of `count` copies of what `write(n)` writes of `n` records, with `n` chosen so that
// the result is about `bytes`.
template <class Write>
std::string WriteAboutBytes(size_t bytes, Write write) {
    const size_t sample = write(100).size();
    return write(int(std::max<size_t>(1, bytes * 100 / sample)));
}

// Map events as the large map's: a page with a graphic and ten typical commands.
std::string TypicalMap(int events) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < events; ++i) {
        list.push_back(
            {{"id", i},
             {"name", "event " + std::to_string(i)},
             {"x", i % 100},
             {"y", i / 100 % 100},
             {"pages",
              {{{"graphic", "CharaChip/man.png"}, {"commands", TypicalCommands(10, i)}}}}});
    }
    return gamebuild::WriteMapFile({{"width", 100}, {"height", 100}, {"events", list}});
}

// Common events of twenty typical commands and settings of their own, as the editor writes them.
std::string TypicalCommonEvents(int events) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < events; ++i) {
        list.push_back({{"name", "common " + std::to_string(i)},
                        {"commands", TypicalCommands(20, i)},
                        {"sections", 4},
                        {"settings", {{"texts", {"Count", "Target"}}, {"ints", {1, 2, 3, 4, 5}}}},
                        {"self_variable_names", {"Count", "Target", "Result"}}});
    }
    return gamebuild::WriteCommonEventFile({{"events", list}});
}

// Tile sets of the newest format: 32 image names, and a tag and a flag for each autotile and for
// the 256 chips of a base image.
std::string TypicalTilesets(int tilesets) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < tilesets; ++i) {
        nlohmann::json images =
            nlohmann::json::array({"MapChip/base" + std::to_string(i) + ".png"});
        for (int a = 1; a < 32; ++a) images.push_back("MapChip/auto" + std::to_string(a) + ".png");
        std::vector<int> tags(288), flags(288);
        for (int k = 0; k < 288; ++k) tags[size_t(k)] = k % 7, flags[size_t(k)] = k % 3 ? 0x10 : 0;
        list.push_back({{"name", "Tiles " + std::to_string(i)},
                        {"images", images},
                        {"tags", tags},
                        {"flags", flags}});
    }
    return gamebuild::WriteTilesetFile({{"format", 4}, {"tilesets", list}});
}

void LoadMap(const std::string& folder) {
    MapData map;
    LoadMapFile(map, folder, "MapData/counts.mps");
}

void LoadCommon(const std::string& folder) {
    CommonEventList list;
    LoadCommonEvents(list, folder, "BasicData/CommonEvent.dat");
}

void LoadTiles(const std::string& folder) {
    TilesetList list;
    LoadTilesets(list, folder);
}

void BM_LoadEventFileOfCounts(benchmark::State& state) {
    kit::UseHeadlessBackend();
    BenchFolder dir;
    const std::string hostile_folder = (dir.path / "hostile").string() + "/";
    const std::string reference_folder = (dir.path / "reference").string() + "/";
    std::string hostile, reference, name;
    void (*load)(const std::string&) = nullptr;
    switch (state.range(0)) {
        case 0:
            hostile = test_support::MapOfEventsWithoutPages(1'000'000);
            reference = WriteAboutBytes(hostile.size(), TypicalMap);
            name = "MapData/counts.mps", load = LoadMap;
            break;
        case 1:
            hostile = test_support::MapOfSmallestPages(10'000, 100);
            reference = WriteAboutBytes(hostile.size(), TypicalMap);
            name = "MapData/counts.mps", load = LoadMap;
            break;
        case 2:
            hostile = test_support::CommonEventsOfSmallestRecords(1'000'000, true);
            reference = WriteAboutBytes(hostile.size(), TypicalCommonEvents);
            name = "BasicData/CommonEvent.dat", load = LoadCommon;
            break;
        default:
            hostile = test_support::TilesetsOfSmallestRecords(1'000'000);
            reference = WriteAboutBytes(hostile.size(), TypicalTilesets);
            name = "BasicData/TileSetData.dat", load = LoadTiles;
    }
    WriteBytes(hostile_folder + name, hostile);
    WriteBytes(reference_folder + name, reference);
    ReportAlternateLoads(
        state, hostile.size(), [&] { load(hostile_folder); }, reference.size(),
        [&] { load(reference_folder); });
}
BENCHMARK(BM_LoadEventFileOfCounts)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// ---- A million of the smallest records through the player ---------------------------------

// The real player started on a small game whose start map, common events, tile sets or user
// database is a file of a million records of one kind in their smallest form (argument 0: map
// events without pages, 30 bytes; 1: pages, 10,000 events of 100, 69 bytes; 2: common events
// with settings of their own, 34 bytes; 3: tile sets, 45 bytes; 4: rows of one number, 4 bytes;
// 5: commands of one page, 4 bytes; 6: route commands of 16 pages, 3 bytes; 7: database types
// without items or rows, 8 bytes),
// by turns with the same game holding a file of records as games hold them of about the same
// bytes, and with the game as it is. Each start runs to its first frame in a fresh process on the
// dummy drivers and is then asked to close. Reports the most memory each process held, the
// ratio of the two files' (small / reference), and what each held beyond the game as it is per
// byte of its file.

// The most memory the process `pid` has held since it became what it runs, in KiB. Not the
// child's ru_maxrss: that counts the pages of this process the child was forked with.
long PeakKibSinceExec(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    }
    return 0;
}

// The peak memory of the player started in `game` until its first frame, in KiB; 0 when it
// showed none.
long PlayerPeakToFirstFrame(const std::filesystem::path& game) {
    const std::filesystem::path player = bench_support::BuildFolder() / "src/app/pelta";
    int ends[2];
    if (pipe(ends) != 0) return 0;
    const int64_t started = bench_support::MonotonicMicros();
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        dup2(ends[1], STDERR_FILENO);
        if (chdir(game.c_str()) != 0) _exit(99);
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv(kFirstFrameStampVariable, "1", 1);
        bench_support::ExecProgram({player, {}});
    }
    close(ends[1]);
    if (pid < 0) {
        close(ends[0]);
        return 0;
    }
    FILE* output = fdopen(ends[0], "r");
    // A start of a million map events takes a minute or two on a busy machine.
    const bool shown =
        bench_support::ReadStamp(output, started + int64_t(600'000) * 1000).has_value();
    const long peak_kib = shown ? PeakKibSinceExec(pid) : 0;
    kill(pid, shown ? SIGTERM : SIGKILL);
    char drain[512];
    while (read(ends[0], drain, sizeof drain) > 0) {
    }
    std::fclose(output);
    int status = 0;
    waitpid(pid, &status, 0);
    return peak_kib;
}

void BM_PlayerStartOfSmallRecords(benchmark::State& state) {
    BenchFolder dir;
    const std::filesystem::path small = dir.path / "small";
    const std::filesystem::path reference = dir.path / "reference";
    const std::filesystem::path plain = dir.path / "plain";
    for (const auto& game : {small, reference, plain})
        gamebuild::WriteGame(test_support::SmallGame(), game, game);
    std::string small_bytes, reference_bytes, file;
    switch (state.range(0)) {
        case 0:
            small_bytes = test_support::MapOfEventsWithoutPages(1'000'000);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalMap);
            file = test_support::kStartMapFile;
            break;
        case 1:
            small_bytes = test_support::MapOfSmallestPages(10'000, 100);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalMap);
            file = test_support::kStartMapFile;
            break;
        case 2:
            small_bytes = test_support::CommonEventsOfSmallestRecords(1'000'000, true);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalCommonEvents);
            file = "BasicData/CommonEvent.dat";
            break;
        case 3:
            small_bytes = test_support::TilesetsOfSmallestRecords(1'000'000);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalTilesets);
            file = "BasicData/TileSetData.dat";
            break;
        case 5:
            small_bytes = test_support::MapOfSmallestCommands(1, 0, 1'000'000);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalMap);
            file = test_support::kStartMapFile;
            break;
        case 6:
            small_bytes = test_support::MapOfSmallestCommands(16, 62'500, 0);
            reference_bytes = WriteAboutBytes(small_bytes.size(), TypicalMap);
            file = test_support::kStartMapFile;
            break;
        case 7: {
            std::vector<uint8_t> body = {0xC1};
            const auto put = [&](int32_t value) {
                for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
            };
            put(1'000'000);
            body.resize(body.size() + size_t(1'000'000) * 8, 0);
            body.push_back(0xC1);
            const std::vector<uint8_t> dat = gamebuild::BuildDataFile(
                gamebuild::DatabaseHeader(), body, gamebuild::ContainerOptions{});
            small_bytes.assign(dat.begin(), dat.end());
            gamebuild::WriteDatabaseFiles(
                LargeDatabase(10, std::max<int>(1, int(small_bytes.size() / 90 / 10)), false),
                reference / "Data", "BasicData/DataBase");
            file = "BasicData/DataBase.dat";
            break;
        }
        default: {
            std::vector<uint8_t> body = {0xC1};
            const auto put = [&](int32_t value) {
                for (int i = 0; i < 4; ++i) body.push_back(uint8_t(uint32_t(value) >> (8 * i)));
            };
            put(1), put(1), put(1000), put(1'000'000);
            for (int32_t r = 0; r < 1'000'000; ++r) put(r);
            body.push_back(0xC1);
            const std::vector<uint8_t> dat = gamebuild::BuildDataFile(
                gamebuild::DatabaseHeader(), body, gamebuild::ContainerOptions{});
            small_bytes.assign(dat.begin(), dat.end());
            // About 90 bytes a row in the ".dat" file.
            gamebuild::WriteDatabaseFiles(
                LargeDatabase(10, std::max<int>(1, int(small_bytes.size() / 90 / 10)), false),
                reference / "Data", "BasicData/DataBase");
            file = "BasicData/DataBase.dat";
        }
    }
    WriteBytes(small / "Data" / file, small_bytes);
    if (!reference_bytes.empty()) WriteBytes(reference / "Data" / file, reference_bytes);
    // The ordinary records name images (the map's events a character, the first tile set its
    // base and autotiles): without them the player stops at its error box and shows no frame.
    const std::filesystem::path demo_images = bench_support::BuildFolder() / "demo-game/Data";
    const auto put_image = [&](const char* from, const std::string& to) {
        std::filesystem::create_directories((reference / "Data" / to).parent_path());
        std::filesystem::copy_file(demo_images / from, reference / "Data" / to,
                                   std::filesystem::copy_options::overwrite_existing);
    };
    if (file == test_support::kStartMapFile) put_image("CharaChip/hero.png", "CharaChip/man.png");
    if (state.range(0) == 3) {
        put_image("MapChip/town.png", "MapChip/base0.png");
        for (int a = 1; a < 32; ++a)
            put_image("MapChip/water.png", "MapChip/auto" + std::to_string(a) + ".png");
    }
    const size_t reference_size = std::filesystem::file_size(reference / "Data" / file);
    long small_kib = 0, reference_kib = 0, plain_kib = 0;
    for (auto _ : state) {
        const long a = PlayerPeakToFirstFrame(small);
        const long b = PlayerPeakToFirstFrame(reference);
        const long c = PlayerPeakToFirstFrame(plain);
        if (a == 0 || b == 0 || c == 0) {
            state.SkipWithError("a start showed no first frame");
            return;
        }
        small_kib = std::max(small_kib, a);
        reference_kib = std::max(reference_kib, b);
        plain_kib = std::max(plain_kib, c);
    }
    const auto per_byte = [&](long kib, size_t bytes) {
        return double(std::max(0L, kib - plain_kib)) * 1024 / double(bytes);
    };
    state.counters["small_bytes"] = double(small_bytes.size());
    state.counters["reference_bytes"] = double(reference_size);
    state.counters["small_peak_kib"] = double(small_kib);
    state.counters["reference_peak_kib"] = double(reference_kib);
    state.counters["plain_peak_kib"] = double(plain_kib);
    state.counters["peak_ratio"] = double(small_kib) / double(reference_kib);
    state.counters["small_per_byte"] = per_byte(small_kib, small_bytes.size());
    state.counters["reference_per_byte"] = per_byte(reference_kib, reference_size);
}
BENCHMARK(BM_PlayerStartOfSmallRecords)
    ->DenseRange(0, 7)
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
