// Opening music made of many chained Ogg links (tiny files joined end to end), as the game thread
// does when such a file starts as BGM: the decoder opened over the file's bytes and the music's
// first frames read. Each open runs in a fresh process, in turns with a reference in the same
// run: a file of one link as long as the whole chain.
//
//   BM_OpenChainedOpus/links:N    N links of 20 ms each (Ogg Opus, a serial number each)
//   BM_OpenChainedVorbis/links:N  the same in Ogg Vorbis
//   BM_OpenManyStreams{Opus,Vorbis}/streams:N
//                                 one link whose header group begins N streams no decoder plays
//                                 (pages of 29 bytes) before its own, against a file of one link
//                                 of the same bytes (its audio pages repeated)
//   BM_OpenChainWithStrayPage/links:N
//                                 N Vorbis links of 20 ms and a page of another stream after the
//                                 last, against the same chain without that page
//
// Counters (medians over the iterations): open_ms and ref_open_ms, the open's wall time;
// peak_mb and ref_peak_mb, how far the process's peak resident memory rose over the open;
// us_per_link, the chain's time over its links (streams); kb_per_link, its peak over them;
// file_mb and ref_file_mb, the files' sizes; time_ratio and peak_ratio, the chain against the
// reference.
//
// Run by hand after a build: build/bench/bench_chained_links [--benchmark_filter=...]

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <ogg/ogg.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kit/audio/decoder.h"
#include "support/sound_fixtures.h"

namespace {

constexpr int kFramesPerLink = 960;  // 20 ms at 48 kHz

int64_t MonotonicMicros() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

// A field of /proc/self/status in kilobytes ("VmRSS", "VmHWM").
int64_t StatusKb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::string wanted = std::string(field) + ":";
    while (std::getline(in, line)) {
        if (line.rfind(wanted, 0) == 0) return std::atoll(line.c_str() + wanted.size());
    }
    return -1;
}

struct Opened {
    double ms = -1;
    double peak_mb = -1;
};

// The open of `bytes` in a fresh process: its time and how far the peak resident size rose.
Opened OpenInFreshProcess(const std::shared_ptr<const std::vector<uint8_t>>& bytes) {
    int ends[2];
    if (pipe(ends) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        // The heap this process took over from its parent gives back what it does not use, so
        // that what the open allocates shows in the resident size; the peak starts again from
        // what the process holds now.
        malloc_trim(0);
        std::ofstream("/proc/self/clear_refs") << "5";
        const int64_t before_kb = StatusKb("VmRSS");
        const int64_t start = MonotonicMicros();
        std::unique_ptr<kit::Decoder> decoder = kit::OpenDecoder(bytes);
        std::vector<float> first(4096 * 2);
        const bool read = decoder && decoder->Read(first.data(), 2048) > 0;
        const int64_t took = MonotonicMicros() - start;
        const int64_t peak_kb = StatusKb("VmHWM");
        Opened opened{read ? double(took) / 1000 : -1, double(peak_kb - before_kb) / 1024};
        const bool written = write(ends[1], &opened, sizeof opened) == ssize_t(sizeof opened);
        _exit(written ? 0 : 1);
    }
    close(ends[1]);
    Opened opened;
    if (pid > 0 && read(ends[0], &opened, sizeof opened) != ssize_t(sizeof opened)) opened = {};
    close(ends[0]);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return opened;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

using Bytes = std::shared_ptr<const std::vector<uint8_t>>;

void RunChain(benchmark::State& state, const Bytes& chain, const Bytes& reference) {
    std::vector<double> ms, peak, ref_ms, ref_peak;
    for (auto _ : state) {
        const Opened a = OpenInFreshProcess(chain);
        const Opened b = OpenInFreshProcess(reference);
        if (a.ms < 0 || b.ms < 0) {
            state.SkipWithError("a file did not open");
            return;
        }
        ms.push_back(a.ms);
        peak.push_back(a.peak_mb);
        ref_ms.push_back(b.ms);
        ref_peak.push_back(b.peak_mb);
    }
    const double links = double(state.range(0));
    state.counters["open_ms"] = Median(ms);
    state.counters["peak_mb"] = Median(peak);
    state.counters["ref_open_ms"] = Median(ref_ms);
    state.counters["ref_peak_mb"] = Median(ref_peak);
    state.counters["us_per_link"] = Median(ms) * 1000 / links;
    state.counters["kb_per_link"] = Median(peak) * 1024 / links;
    state.counters["file_mb"] = double(chain->size()) / (1024 * 1024);
    state.counters["ref_file_mb"] = double(reference->size()) / (1024 * 1024);
    state.counters["time_ratio"] = Median(ms) / std::max(0.001, Median(ref_ms));
    state.counters["peak_ratio"] = Median(peak) / std::max(0.01, Median(ref_peak));
}

std::vector<float> Tone(int64_t frames) {
    std::vector<float> tone(static_cast<size_t>(frames));
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * float(std::sin(double(i) * 0.06));
    return tone;
}

void BM_OpenChainedOpus(benchmark::State& state) {
    const int links = int(state.range(0));
    const Bytes chain = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::ChainedOggOpus(links, kFramesPerLink));
    const Bytes reference = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::OggOpus(Tone(int64_t(links) * kFramesPerLink), 1));
    RunChain(state, chain, reference);
}

void BM_OpenChainedVorbis(benchmark::State& state) {
    const int links = int(state.range(0));
    const Bytes chain = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::ChainedOggVorbis(links, kFramesPerLink));
    const Bytes reference = std::make_shared<const std::vector<uint8_t>>(
        test_sounds::OggVorbis(Tone(int64_t(links) * kFramesPerLink), 48000, 1));
    RunChain(state, chain, reference);
}

// `ogg` (one link) made `bytes` long or a little more by repeating its audio pages after its own,
// their granule positions and sequence numbers carried on, so that it plays as one long link.
std::vector<uint8_t> Lengthened(const std::vector<uint8_t>& ogg, size_t bytes) {
    const std::vector<size_t> starts = test_sounds::OggPageStarts(ogg);
    const auto granule_of = [&](size_t page) {
        int64_t granule = 0;
        std::memcpy(&granule, ogg.data() + starts[page] + 6, 8);
        return granule;
    };
    // The header pages: those before the first whose granule position counts audio.
    size_t header_pages = 0;
    while (header_pages < starts.size() && granule_of(header_pages) == 0) ++header_pages;
    std::vector<uint8_t> out(ogg.begin(), ogg.begin() + ptrdiff_t(starts[header_pages]));
    const int64_t round_granules = granule_of(starts.size() - 1);
    uint32_t sequence = uint32_t(header_pages);
    for (int64_t round = 0; out.size() < bytes || round == 0; ++round) {
        for (size_t page = header_pages; page < starts.size(); ++page) {
            const size_t end = page + 1 < starts.size() ? starts[page + 1] : ogg.size();
            std::vector<uint8_t> copy(ogg.begin() + ptrdiff_t(starts[page]),
                                      ogg.begin() + ptrdiff_t(end));
            const int64_t granule = granule_of(page) + round * round_granules;
            std::memcpy(copy.data() + 6, &granule, 8);
            std::memcpy(copy.data() + 18, &sequence, 4);
            ++sequence;
            copy[5] &= 0x01;  // the last page ends the stream only at the end
            ogg_page view{copy.data(), 27 + long(copy[26]), copy.data() + 27 + copy[26],
                          long(copy.size()) - 27 - copy[26]};
            ogg_page_checksum_set(&view);
            out.insert(out.end(), copy.begin(), copy.end());
        }
    }
    // The last page ends the stream.
    const size_t last = out.size() - (ogg.size() - starts.back());
    out[last + 5] |= 0x04;
    ogg_page view{out.data() + last, 27 + long(out[last + 26]),
                  out.data() + last + 27 + out[last + 26],
                  long(out.size() - last) - 27 - out[last + 26]};
    ogg_page_checksum_set(&view);
    return out;
}

void RunManyStreams(benchmark::State& state, const std::vector<uint8_t>& one) {
    const int streams = int(state.range(0));
    const Bytes junk =
        std::make_shared<const std::vector<uint8_t>>(test_sounds::WithJunkStreams(one, streams));
    const Bytes reference =
        std::make_shared<const std::vector<uint8_t>>(Lengthened(one, junk->size()));
    RunChain(state, junk, reference);
}

void BM_OpenManyStreamsOpus(benchmark::State& state) {
    RunManyStreams(state, test_sounds::OggOpus(Tone(48000), 1));
}

void BM_OpenManyStreamsVorbis(benchmark::State& state) {
    RunManyStreams(state, test_sounds::OggVorbis(Tone(48000), 48000, 1));
}

void BM_OpenChainWithStrayPage(benchmark::State& state) {
    const std::vector<uint8_t> chain =
        test_sounds::ChainedOggVorbis(int(state.range(0)), kFramesPerLink);
    const std::vector<uint8_t> other = test_sounds::OggOpus(Tone(9600), 1, 424242);
    const std::vector<size_t> pages = test_sounds::OggPageStarts(other);
    std::vector<uint8_t> stray = chain;
    // Its second page: neither the first nor the last of its stream.
    stray.insert(stray.end(), other.begin() + ptrdiff_t(pages[1]),
                 other.begin() + ptrdiff_t(pages[2]));
    RunChain(state, std::make_shared<const std::vector<uint8_t>>(std::move(stray)),
             std::make_shared<const std::vector<uint8_t>>(chain));
}

BENCHMARK(BM_OpenChainedOpus)
    ->ArgName("links")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(40000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChainedVorbis)
    ->ArgName("links")
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The stream counts both codecs are opened with, the last past any header group met so far.
void StreamCounts(benchmark::internal::Benchmark* bench) {
    bench->ArgName("streams")
        ->Arg(10000)
        ->Arg(100000)
        ->Arg(300000)
        ->Arg(1000000)
        ->Iterations(3)
        ->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_OpenManyStreamsOpus)->Apply(StreamCounts);
BENCHMARK(BM_OpenManyStreamsVorbis)->Apply(StreamCounts);
BENCHMARK(BM_OpenChainWithStrayPage)
    ->ArgName("links")
    ->Arg(1000)
    ->Arg(10000)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
