// Reading every file of a large archive through the file layer, stored and compressed, against
// the same bytes read from loose files; and the raw throughput of the two decoders.
//
// The archive holds 128 files of 256 KiB (32 MiB in all), a scaled-down stand-in for a large
// game's data folder that keeps the benchmark's set-up short and its disk use small.
// PELTA_BENCH_ARCHIVE_MB sets another size (for example 200 for a large game's data folder).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "archive_writer.h"
#include "core/archive/archive_codec.h"
#include "core/archive/archive_reader.h"
#include "kit/files/file_layer.h"

namespace {

namespace fs = std::filesystem;
using gamebuild::ArchiveCompression;

// Files of the archive: four per MiB.
int FileCount() {
    // Computed once, on the first call. The size is read in MiB and gives four files per MiB,
    // because each file is 256 KiB. For example, "200" gives 800 files. A variable that is unset,
    // zero, negative or not a number (atoi returns 0) falls back to 128 files.
    static const int count = [] {
        const char* megabytes = std::getenv("PELTA_BENCH_ARCHIVE_MB");
        const int mb = megabytes != nullptr ? std::atoi(megabytes) : 0;
        return mb > 0 ? mb * 4 : 128;
    }();
    return count;
}
constexpr size_t kFileSize = 256 * 1024;
constexpr const char* kKey = "benchmark key";

// Game-like bytes: runs of repeated words and stretches of noise.
std::vector<uint8_t> GameLikeBytes(size_t size, uint32_t seed) {
    // The generator is seeded by the caller, so the same seed always yields the same bytes across
    // runs.
    std::mt19937 random(seed);
    static const char* words[] = {"chip", "event", "map", "picture", "\x01\x00\x00\x00", "sound"};
    std::vector<uint8_t> out;
    out.reserve(size);
    while (out.size() < size) {
        // About one chunk in four is eight noise bytes and the rest are words. The last chunk can
        // run past `size`.
        if (random() % 4 == 0) {
            for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(random()));
        } else {
            const std::string_view w = words[random() % 6];
            out.insert(out.end(), w.begin(), w.end());
        }
    }
    // Trims that overshoot so the result is exactly `size` bytes long.
    out.resize(size);
    return out;
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    // Creates the nested folders, such as loose/Data/Picture, before the stream opens the file.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

struct Fixture {
    fs::path root;
    std::shared_ptr<ArchiveReader> reader;

    Fixture() {
        // The process id in the folder name keeps two runs at the same time from sharing one tree.
        root = fs::temp_directory_path() / ("pelta-bench-archive-" + std::to_string(::getpid()));
        std::vector<gamebuild::ArchiveFile> files;
        for (int i = 0; i < FileCount(); ++i) {
            gamebuild::ArchiveFile file;
            file.path = "Picture/file" + std::to_string(i) + ".bin";
            // Seeding with the index gives each file different but repeatable contents.
            file.bytes = GameLikeBytes(kFileSize, static_cast<uint32_t>(i));
            // The loose copy sits under Data/ with the archive's own relative path, so ReadAll
            // builds the same name for every folder.
            WriteFile(root / "loose" / "Data" / file.path, file.bytes);
            files.push_back(std::move(file));
        }
        gamebuild::ArchiveOptions options;
        options.key_text = kKey;
        options.huffman_kb = 255;
        const std::pair<const char*, ArchiveCompression> forms[] = {
            {"stored", ArchiveCompression::kStored},
            {"lz", ArchiveCompression::kLz},
            {"huffman", ArchiveCompression::kHuffman},
            {"both", ArchiveCompression::kLzHuffman}};
        for (const auto& [name, compression] : forms) {
            // The one file list is reused, and only its compression is changed before each build.
            // After this loop every file is left at kLzHuffman.
            for (auto& file : files) file.compression = compression;
            WriteFile(root / name / "Data.zorv", gamebuild::BuildArchive(files, options));
        }
        WriteFile(root / "preloaded" / "Data.zorv", gamebuild::BuildArchive(
                                                        [&] {
                                                            for (auto& file : files)
                                                                file.compression =
                                                                    ArchiveCompression::kStored;
                                                            return files;
                                                        }(),
                                                        options));
        // Extension and key are set on the reader before the preload.
        reader = InstallArchiveReader();
        reader->SetArchiveFileExtension("zorv");
        reader->SetArchiveKeyText(std::string_view(kKey));
        // Only this archive is preloaded; ReadPreloadedArchive reads its files.
        reader->PreloadArchive((root / "preloaded" / "Data.zorv").string());
    }
    ~Fixture() {
        UninstallArchiveReader();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        fs::remove_all(root, ignored);
    }
};

Fixture& Shared() {
    // A function-local static builds the fixture at the first benchmark's call, outside its timed
    // loop. All six read benchmarks then share it, and it is destroyed at exit.
    static Fixture fixture;
    return fixture;
}

void ReadAll(benchmark::State& state, const char* folder) {
    Fixture& fixture = Shared();
    // For folder "lz" this is root/lz/Data/Picture/file, and the loop appends i and ".bin". Only
    // "loose" has such files on disk; the other folders hold only Data.zorv.
    const std::string base = (fixture.root / folder / "Data" / "Picture").string() + "/file";
    // A single buffer is reused for every read, sized to hold a whole file.
    std::vector<char> buffer(kFileSize);
    for (auto _ : state) {
        for (int i = 0; i < FileCount(); ++i) {
            const kit::FileHandle handle = kit::OpenFile(base + std::to_string(i) + ".bin");
            if (handle == kit::kNoFile) {
                // Stops this benchmark rather than report timings for a partial set.
                state.SkipWithError("file not found");
                return;
            }
            benchmark::DoNotOptimize(kit::ReadFile(handle, buffer.data(), kFileSize));
            kit::CloseFile(handle);
        }
    }
    // Bytes per iteration are FileCount × 256 KiB; with the default that is 128 × 262144, or 32
    // MiB. The operands are widened to int64 before multiplying.
    state.SetBytesProcessed(state.iterations() * int64_t{FileCount()} * int64_t{kFileSize});
}

void ReadLooseFiles(benchmark::State& state) {
    ReadAll(state, "loose");
}
void ReadStoredArchive(benchmark::State& state) {
    ReadAll(state, "stored");
}
void ReadPreloadedArchive(benchmark::State& state) {
    ReadAll(state, "preloaded");
}
void ReadLzArchive(benchmark::State& state) {
    ReadAll(state, "lz");
}
void ReadHuffmanArchive(benchmark::State& state) {
    ReadAll(state, "huffman");
}
void ReadLzHuffmanArchive(benchmark::State& state) {
    ReadAll(state, "both");
}
BENCHMARK(ReadLooseFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStoredArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPreloadedArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLzArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadHuffmanArchive)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadLzHuffmanArchive)->Unit(benchmark::kMillisecond);

void DecodeLz(benchmark::State& state) {
    // 4 << 20 is 4 MiB of input. Its seed differs from every archive file's only when the file
    // count is at most 7.
    const auto plain = GameLikeBytes(4 << 20, 7);
    const auto stream = gamebuild::EncodeLz(plain);
    // Pre-sized to the plain length, so each decode writes into the same storage.
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeArchiveLz(stream, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
    // The encoded size over the plain size; a value below 1 means the stream is smaller.
    state.counters["ratio"] = static_cast<double>(stream.size()) / plain.size();
}
BENCHMARK(DecodeLz)->Unit(benchmark::kMillisecond);

void DecodeHuffman(benchmark::State& state) {
    const auto plain = GameLikeBytes(4 << 20, 8);
    const auto stream = gamebuild::EncodeHuffman(plain);
    std::vector<uint8_t> out(plain.size());
    for (auto _ : state) benchmark::DoNotOptimize(DecodeArchiveHuffman(stream, out));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(plain.size()));
    state.counters["ratio"] = static_cast<double>(stream.size()) / plain.size();
}
BENCHMARK(DecodeHuffman)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main(), which runs every benchmark registered above.
BENCHMARK_MAIN();
