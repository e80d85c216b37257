// Downloads from a server on the loopback address.
//
// - DownloadRate: a 200 MB body through the download worker into a file, against curl's own
//   command-line tool fetching the same address into a file in the same run (budget: at least
//   80 % of curl's rate; the worker's memory under the body size plus 16 MB, reported as the
//   growth of the process's peak resident size during the download).
// - FramePace: a game runs its frames while a 100 MB zip archive is downloaded and unpacked
//   (budget: no frame over 20 ms); reports the longest frame.
// - UnpackManyEntries: an archive of 2,000 or 20,000 small files in one folder unpacked into an
//   empty folder (budget: 20,000 in under 2 s, and the time per entry the same at both sizes).
//
// Run by hand after a Release build: build/bench/bench_download

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "core/game_state.h"
#include "interpreter/interpreter_script_support.h"
#include "net/download/download_job.h"
#include "net/services/download_services.h"
#include "net/zip/extract_zip.h"
#include "net/zip_fixture.h"
#include "support/frame_driver.h"
#include "support/http_test_server.h"
#include "support/temp_dir.h"

namespace {

using test_support::HttpTestResponse;
using test_support::HttpTestServer;

constexpr uint64_t kBodyBytes = uint64_t(200) << 20;

double Seconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// The process's peak resident size in kB (VmHWM).
long PeakResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    }
    return 0;
}

void DownloadRate(benchmark::State& state) {
    HttpTestServer server;
    server.Route("/big.bin", HttpTestResponse::Generated(kBodyBytes));
    test_support::TempDir folder;
    const std::string url = server.Url("/big.bin");
    const bool have_curl = std::system("command -v curl >/dev/null 2>&1") == 0;
    double ours = 0;
    double theirs = 0;
    long growth_kb = 0;
    for (auto _ : state) {
        const long peak_before = PeakResidentKb();
        DownloadTransfer transfer;
        transfer.request.url = url;
        transfer.request.proxy_mode = kit::HttpProxyMode::Direct;
        transfer.destination = (folder.path() / "ours.bin").string();
        const auto start = std::chrono::steady_clock::now();
        DownloadWorker(transfer);
        ours = Seconds(std::chrono::steady_clock::now() - start);
        growth_kb = PeakResidentKb() - peak_before;
        if (transfer.status.load() != 1) state.SkipWithError("the download failed");

        if (have_curl) {
            const std::string command = "curl -s --noproxy '*' -o '" +
                                        (folder.path() / "curl.bin").string() + "' '" + url + "'";
            const auto curl_start = std::chrono::steady_clock::now();
            if (std::system(command.c_str()) != 0) state.SkipWithError("curl failed");
            theirs = Seconds(std::chrono::steady_clock::now() - curl_start);
        }
    }
    const double mb = double(kBodyBytes) / (1 << 20);
    state.counters["ours_MBps"] = mb / ours;
    state.counters["peak_growth_MB"] = double(growth_kb) / 1024;
    if (have_curl) {
        state.counters["curl_MBps"] = mb / theirs;
        state.counters["ours_vs_curl"] = theirs / ours;
    } else {
        state.SetLabel("curl is not installed: no comparison");
    }
}
BENCHMARK(DownloadRate)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A zip of `bytes` in stored entries of 8 MB each.
std::string MakeZip(const test_support::TempDir& folder, uint64_t bytes) {
    const std::string path = (folder.path() / "pack.zip").string();
    std::string chunk(8 << 20, '\0');
    for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = char(i * 2654435761u >> 24);
    const std::string data = (folder.path() / "data").string();
    std::system(("mkdir -p '" + data + "'").c_str());
    for (uint64_t n = 0; n * chunk.size() < bytes; ++n) {
        std::ofstream((folder.path() / "data" / ("part" + std::to_string(n) + ".bin")).string(),
                      std::ios::binary)
            << chunk;
    }
    std::system(("cd '" + data +
                 "' && python3 -c \"import zipfile,os\n"
                 "z=zipfile.ZipFile('../pack.zip','w',zipfile.ZIP_STORED)\n"
                 "[z.write(f) for f in sorted(os.listdir('.'))]\nz.close()\"")
                    .c_str());
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void FramePace(benchmark::State& state) {
    test_support::TempDir folder;
    const std::string zip = MakeZip(folder, uint64_t(100) << 20);
    if (zip.empty()) {
        state.SkipWithError("no zip archive could be made (python3 missing?)");
        return;
    }
    HttpTestServer server;
    server.Route("/pack.zip", HttpTestResponse::Body(zip));
    double longest_ms = 0;
    int frames_while_running = 0;
    for (auto _ : state) {
        using namespace script;
        const json game = Game(json::array(
            {RunOnce(json::array({Cmd(CommandCode::kOpenUrlOrDownload, {0, -2}, 0,
                                      {server.Url("/pack.zip"), "Data/_NetDownloadData/"})}))}));
        test_support::FrameDriver driver(game);
        auto last = std::chrono::steady_clock::now();
        test_support::FrameCallbacks callbacks;
        callbacks.before_frame = [&](int) { last = std::chrono::steady_clock::now(); };
        callbacks.after_frame = [&](int) {
            const double ms = Seconds(std::chrono::steady_clock::now() - last) * 1000;
            if (Game().Part<DownloadJob>().Busy != 0) {
                ++frames_while_running;
                longest_ms = std::max(longest_ms, ms);
            }
            // The frame loop's own pace: one frame every 1/60 s in real time.
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        };
        // Enough frames for the transfer and the unpacking.
        driver.Run(600, callbacks);
    }
    state.counters["longest_frame_ms"] = longest_ms;
    state.counters["frames_while_running"] = frames_while_running;
}
BENCHMARK(FramePace)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void UnpackManyEntries(benchmark::State& state) {
    test_support::TempDir folder;
    const int entries = int(state.range(0));
    std::vector<net_test::ZipEntrySpec> specs;
    for (int i = 0; i < entries; ++i)
        specs.push_back({"Data/many/file" + std::to_string(i) + ".txt", std::to_string(i)});
    const std::string zip = (folder.path() / "many.zip").string();
    if (!net_test::WriteZip(zip, specs)) {
        state.SkipWithError("the archive could not be written");
        return;
    }
    int run = 0;
    double seconds = 0;
    for (auto _ : state) {
        const std::string out = (folder.path() / ("out" + std::to_string(run++))).string();
        std::system(("mkdir -p '" + out + "'").c_str());
        const auto start = std::chrono::steady_clock::now();
        if (ExtractZipToFolder(zip, out) != ZipExtractResult::Done)
            state.SkipWithError("the archive did not unpack");
        seconds += Seconds(std::chrono::steady_clock::now() - start);
    }
    state.counters["us_per_entry"] = seconds * 1e6 / (double(entries) * double(run));
}
BENCHMARK(UnpackManyEntries)
    ->Arg(2000)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
