// Music whose decoder cannot seek is rewound by a fresh decoder read up to the place asked for:
// on the mixing thread when the voice has no worker (headless), else by the rewind worker ahead
// of the loop's seam. Either way the frame after the seam is the loop start's.

#include <gtest/gtest.h>
#include <time.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"
#include "kit/audio/decoder.h"
#include "kit/audio/rewind_worker.h"
#include "kit/audio/voice.h"
#include "kit/no_seek_decoder.h"
#include "support/no_new_threads.h"
#include "support/sound_fixtures.h"

namespace {

using no_seek::CutDecoder;
using no_seek::NoSeekDecoder;

constexpr int kRate = 48000;
constexpr size_t kBlock = 1024;  // frames a device asks for at a time

std::unique_ptr<kit::Decoder> OpenWithoutSeeking(kit::SoundBytes bytes) {
    return std::make_unique<NoSeekDecoder>(kit::OpenDecoder(std::move(bytes)));
}
std::unique_ptr<kit::Decoder> OpenCut(kit::SoundBytes bytes) {
    return std::make_unique<CutDecoder>(kit::OpenDecoder(std::move(bytes)));
}

// Frame i of the ramp holds ValueOf(i): the sample heard tells the frame it came from.
constexpr int64_t kRampFrames = 71'993;
float ValueOf(int64_t frame) {
    return float(double(frame + 1) / double(kRampFrames + 1) * 0.9);
}
int64_t FrameOf(float value) {
    return std::llround(double(value) / 0.9 * double(kRampFrames + 1)) - 1;
}

kit::SoundBytes RampWav() {
    std::vector<float> samples(kRampFrames);
    for (int64_t i = 0; i < kRampFrames; ++i) samples[size_t(i)] = ValueOf(i);
    return std::make_shared<const std::vector<uint8_t>>(test_sounds::Wav(samples, kRate, 1, 32));
}

struct LoopedVoice {
    std::shared_ptr<kit::SoundData> data = std::make_shared<kit::SoundData>();
    std::unique_ptr<kit::Voice> voice;
    std::shared_ptr<kit::RewindJob> job;
};

// A looping voice over `bytes` whose decoder `open` makes (by default one that cannot seek),
// rewound by `worker` when given.
LoopedVoice StartLoop(const kit::SoundBytes& bytes, int64_t loop_start, int64_t loop_end,
                      kit::RewindWorker* worker, kit::DecoderOpener open = OpenWithoutSeeking) {
    LoopedVoice looped;
    looped.data->storage = kit::SoundStorage::kCompressed;
    looped.data->bytes = bytes;
    std::unique_ptr<kit::Decoder> decoder = open(bytes);
    looped.data->rate = looped.data->file_rate = decoder->rate();
    looped.data->channels = decoder->channels();
    looped.data->frames = looped.data->file_frames = decoder->length();
    const int channels = decoder->channels();
    looped.voice = std::make_unique<kit::Voice>(looped.data, std::move(decoder),
                                                std::make_shared<kit::VoiceStatus>());
    if (worker != nullptr) {
        looped.job = worker->NewJob(bytes, channels);
        looped.voice->SetRewindJob(looped.job);
    } else {
        looped.voice->SetRewindJob(
            std::make_shared<kit::RewindJob>(bytes, channels, open, nullptr));
    }
    looped.voice->SetLoop(loop_start, loop_end);
    looped.voice->Play(kit::PlayMode::kLoop, true, 1);
    return looped;
}

// Waits for the worker to answer what the voice asked, as a device's next callback comes long
// after the worker is done. A worker that is never woken or never answers fails the test here,
// not at CTest's timeout: its answers take milliseconds, a minute is far past any load.
void WaitForAnswer(const kit::RewindJob& job) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (job.Waiting()) {
        if (std::chrono::steady_clock::now() > deadline) {
            std::fputs("the rewind worker did not answer in a minute\n", stderr);
            std::_Exit(1);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// `frames` frames of the voice's left side, mixed a device's buffer at a time.
std::vector<float> MixLeft(LoopedVoice& looped, size_t frames) {
    std::vector<float> stereo(frames * 2, 0.0f);
    for (size_t at = 0; at < frames; at += kBlock) {
        if (looped.job) WaitForAnswer(*looped.job);
        looped.voice->MixInto(stereo.data() + at * 2, std::min(kBlock, frames - at), kRate);
    }
    std::vector<float> left(frames);
    for (size_t i = 0; i < frames; ++i) left[i] = stereo[i * 2];
    return left;
}

// The frame heard at output frame `i` of a loop from `loop_start` to `end`, played from the start.
int64_t LoopedFrame(size_t i, int64_t loop_start, int64_t end) {
    const int64_t heard = int64_t(i);
    return heard < end ? heard : loop_start + (heard - end) % (end - loop_start);
}

// Frame by frame: the first round from the file's start, each later one from the loop start,
// with no frame lost, repeated or silent at a seam.
void ExpectLoopedFrames(const std::vector<float>& left, int64_t loop_start, int64_t end) {
    int wrong = 0;
    for (size_t i = 0; i < left.size() && wrong < 5; ++i) {
        const int64_t want = LoopedFrame(i, loop_start, end);
        if (FrameOf(left[i]) != want) {
            ADD_FAILURE() << "output frame " << i << " plays source frame " << FrameOf(left[i])
                          << ", not " << want;
            ++wrong;
        }
    }
}

TEST(RewindWithoutSeeking, EveryRoundAfterTheFirstStartsAtTheLoopStart) {
    struct Case {
        const char* name;
        int64_t loop_start;
        int64_t loop_end;  // 0: the file's end
    };
    // Loop starts far past the first buffer the first decoder read, none on a round number.
    const Case cases[] = {
        {"to the end", 23'457, 0},
        {"between loop points", 31'337, 52'711},
        {"close to the end", 66'811, 0},
        {"from the start", 0, 0},
    };
    struct Kind {
        const char* name;
        kit::DecoderOpener open;
    };
    // A decoder that refuses every seek, and one that refuses only once played past its cut: the
    // voice learns that at the first seam, which is not silent for it.
    const Kind kinds[] = {{"refusing every seek", OpenWithoutSeeking}, {"cut short", OpenCut}};
    for (const Kind& kind : kinds) {
        for (const bool on_worker : {false, true}) {
            kit::RewindWorker worker(kind.open);
            if (on_worker) {
                ASSERT_TRUE(worker.Start());
            }
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + kind.name +
                             (on_worker ? ", on the worker" : ", when mixed"));
                LoopedVoice looped = StartLoop(RampWav(), c.loop_start, c.loop_end,
                                               on_worker ? &worker : nullptr, kind.open);
                const int64_t end = c.loop_end > 0 ? c.loop_end : kRampFrames;
                const int64_t round = end - c.loop_start;
                ExpectLoopedFrames(MixLeft(looped, size_t(end + 3 * round + 1500)), c.loop_start,
                                   end);
                EXPECT_TRUE(looped.voice->playing());
            }
        }
    }
}

// A position set while playing moves a decoder that cannot seek as a loop does.
// Until the worker has the decoder at the loop start, the voice is silent past the seam and
// goes on playing; once the worker has it, the loop goes on from the loop start.
TEST(RewindWithoutSeeking, TheSeamWaitsSilentlyForTheWorker) {
    constexpr int64_t kLoopStart = 41'203;
    constexpr size_t kPast = 3'000;  // frames mixed past the seam before the worker runs
    kit::RewindWorker worker(OpenWithoutSeeking);  // not started yet: nothing answers
    LoopedVoice looped = StartLoop(RampWav(), kLoopStart, 0, &worker);
    const size_t frames = size_t(kRampFrames) + kPast;
    std::vector<float> stereo(frames * 2, 0.0f);
    for (size_t at = 0; at < frames; at += kBlock)
        looped.voice->MixInto(stereo.data() + at * 2, std::min(kBlock, frames - at), kRate);
    EXPECT_EQ(FrameOf(stereo[size_t(kRampFrames - 1) * 2]), kRampFrames - 1);
    for (size_t i = size_t(kRampFrames); i < frames; ++i) {
        ASSERT_EQ(stereo[i * 2], 0.0f) << "output frame " << i << " while the worker is away";
    }
    EXPECT_TRUE(looped.voice->playing());

    ASSERT_TRUE(worker.Start());
    const std::vector<float> left = MixLeft(looped, 2'000);
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(FrameOf(left[i]), kLoopStart + int64_t(i)) << "output frame " << i;
    }
}

// The decoder the worker made ready for the loop start (at the file's start, or inside it) is not
// taken for another frame.
TEST(RewindWithoutSeeking, APositionSetWhilePlayingPlaysFromThatFrame) {
    for (const int64_t loop_start : {int64_t(0), int64_t(23'457)}) {
        for (const bool on_worker : {false, true}) {
            SCOPED_TRACE(std::string(on_worker ? "on the worker" : "when mixed") +
                         ", looping from " + std::to_string(loop_start));
            kit::RewindWorker worker(OpenWithoutSeeking);
            if (on_worker) {
                ASSERT_TRUE(worker.Start());
            }
            LoopedVoice looped = StartLoop(RampWav(), loop_start, 0, on_worker ? &worker : nullptr);
            MixLeft(looped, 5000);
            looped.voice->SetPosition(44'101);
            std::vector<float> left = MixLeft(looped, 3 * kBlock);
            // On the worker the voice is silent until the decoder is made ready, then goes on
            // from the frame set.
            size_t first = 0;
            while (first < left.size() && left[first] == 0.0f) ++first;
            if (!on_worker) {
                EXPECT_EQ(first, 0u);
            }
            ASSERT_LT(first + 10, left.size());
            for (size_t i = first; i < first + 10; ++i)
                EXPECT_EQ(FrameOf(left[i]), 44'101 + int64_t(i - first));
        }
    }
}

// A loop moved while the music plays (new loop points set by the game) gets a decoder made ready
// for its own start: the one the worker made ready for the old start is let go at the move, so
// that the worker makes another. Kept until the seam, it was found to stand at the wrong frame
// there, and the music that cannot seek was silent until the worker had made the right one.
TEST(RewindWithoutSeeking, AMovedLoopHasItsFirstSeamMadeReady) {
    struct Move {
        int64_t from_start, to_start, to_end;  // to_end 0: the file's end
    };
    for (const Move& move :
         {Move{23'457, 31'337, 52'711}, Move{0, 41'203, 0}, Move{31'337, 0, 48'001}}) {
        SCOPED_TRACE(std::to_string(move.from_start) + " to " + std::to_string(move.to_start));
        kit::RewindWorker worker(OpenWithoutSeeking);
        ASSERT_TRUE(worker.Start());
        LoopedVoice looped = StartLoop(RampWav(), move.from_start, 0, &worker);
        // Part of the first round, with the decoder for the old start made ready meanwhile.
        constexpr size_t kBefore = 12 * kBlock;
        std::vector<float> left = MixLeft(looped, kBefore);
        ASSERT_TRUE(looped.job->Answered());
        looped.voice->SetLoop(move.to_start, move.to_end);
        const int64_t end = move.to_end > 0 ? move.to_end : kRampFrames;
        const std::vector<float> after =
            MixLeft(looped, size_t(end + 2 * (end - move.to_start)) - kBefore);
        left.insert(left.end(), after.begin(), after.end());
        ExpectLoopedFrames(left, move.to_start, end);
    }
}

// Decoders opened and seeks asked of them by a job, counted.
int opens = 0;
int seeks = 0;
class CountingDecoder final : public kit::Decoder {
  public:
    explicit CountingDecoder(std::unique_ptr<kit::Decoder> inner) : inner_(std::move(inner)) {
        rate_ = inner_->rate();
        channels_ = inner_->channels();
        length_ = inner_->length();
        speakers_ = inner_->speakers();
    }
    size_t Read(float* out, size_t frames) override { return inner_->Read(out, frames); }
    bool Seek(int64_t frame) override {
        ++seeks;
        return inner_->Seek(frame);
    }

  private:
    std::unique_ptr<kit::Decoder> inner_;
};
std::unique_ptr<kit::Decoder> OpenCounted(kit::SoundBytes bytes) {
    ++opens;
    return std::make_unique<CountingDecoder>(
        std::make_unique<NoSeekDecoder>(kit::OpenDecoder(std::move(bytes))));
}

// A decoder made for the file's first frame is a fresh one as it is: one opening, no seek. Past
// the first frame, a decoder that refuses the seek is given up for another, read up to the frame.
TEST(RewindWorkerTest, ADecoderForTheFirstFrameIsOpenedOnceAndNotSought) {
    const kit::SoundBytes bytes = RampWav();
    const kit::RewindJob job(bytes, 1, OpenCounted, nullptr);
    struct Case {
        int64_t frame;
        int opens, seeks;
    };
    for (const Case& c : {Case{0, 1, 0}, Case{1000, 2, 1}}) {
        SCOPED_TRACE(c.frame);
        opens = seeks = 0;
        int64_t reached = -1;
        std::unique_ptr<kit::Decoder> decoder = job.OpenAt(c.frame, reached);
        ASSERT_TRUE(decoder);
        EXPECT_EQ(reached, c.frame);
        EXPECT_EQ(opens, c.opens);
        EXPECT_EQ(seeks, c.seeks);
        float sample = 0;
        ASSERT_EQ(decoder->Read(&sample, 1), 1u);
        EXPECT_EQ(FrameOf(sample), c.frame);
    }
}

// Memory runs out on the worker's thread alone (the voice opens the decoder of the first frame
// itself).
const std::thread::id test_thread = std::this_thread::get_id();
std::unique_ptr<kit::Decoder> OpenWithoutMemoryOnTheWorker(kit::SoundBytes bytes) {
    if (std::this_thread::get_id() != test_thread) throw std::bad_alloc();
    return OpenWithoutSeeking(std::move(bytes));
}

// Memory running out on the worker gives the prepared decoder up and says so; the music stops
// where its loop would start again, and nothing ends the process.
TEST(RewindWorkerTest, MemoryRunningOutStopsTheMusicAtItsSeam) {
    kit::RewindWorker worker(OpenWithoutMemoryOnTheWorker);
    ASSERT_TRUE(worker.Start());
    testing::internal::CaptureStderr();
    LoopedVoice looped = StartLoop(RampWav(), 23'457, 0, &worker);
    const std::vector<float> left = MixLeft(looped, size_t(kRampFrames) + 5000);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("memory ran out while music was rewound"), std::string::npos) << said;
    EXPECT_FALSE(looped.voice->playing());
    // The first round played whole.
    EXPECT_EQ(FrameOf(left[size_t(kRampFrames) - 1]), kRampFrames - 1);
    // A new play from the start plays again.
    looped.voice->Play(kit::PlayMode::kLoop, true, 2);
    const std::vector<float> again = MixLeft(looped, 100);
    EXPECT_EQ(FrameOf(again[50]), 50);
}

// A decoder whose frames never end, and that says when it is first read.
std::atomic<bool> endless_read{false};
class EndlessDecoder final : public kit::Decoder {
  public:
    EndlessDecoder() {
        rate_ = kRate;
        channels_ = 1;
        speakers_ = {kit::Speaker::kCenter};
    }
    size_t Read(float* out, size_t frames) override {
        endless_read.store(true);
        std::fill(out, out + frames, 0.25f);
        return frames;
    }
    bool Seek(int64_t) override { return false; }
};
std::unique_ptr<kit::Decoder> OpenEndless(kit::SoundBytes) {
    return std::make_unique<EndlessDecoder>();
}

// The worker ends while it moves a decoder far into a file: the shut-down does not wait for the
// move to finish.
TEST(RewindWorkerTest, EndsWithoutFinishingARewind) {
    auto worker = std::make_unique<kit::RewindWorker>(OpenEndless);
    ASSERT_TRUE(worker->Start());
    const kit::SoundBytes bytes = RampWav();
    const std::shared_ptr<kit::RewindJob> job = worker->NewJob(bytes, 1);
    endless_read.store(false);
    job->Ask(int64_t(1) << 60);
    // Asked until answered, and the endless decoder never lets the worker answer.
    ASSERT_TRUE(job->Waiting());
    while (!endless_read.load()) {
        ASSERT_TRUE(job->Waiting());
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    worker.reset();
    // Given up, not handed over short of the frame asked for.
    std::unique_ptr<kit::Decoder> decoder;
    int64_t reached = 0;
    EXPECT_EQ(job->Take(decoder, reached), kit::RewindJob::Answer::kFailed);
    EXPECT_EQ(decoder, nullptr);
}

// An idle worker, asleep until asked, ends when destroyed.
TEST(RewindWorkerTest, AnIdleWorkerEnds) {
    auto worker = std::make_unique<kit::RewindWorker>(OpenWithoutSeeking);
    ASSERT_TRUE(worker->Start());
    const kit::SoundBytes bytes = RampWav();
    const std::shared_ptr<kit::RewindJob> job = worker->NewJob(bytes, 1);
    job->Ask(1000);
    WaitForAnswer(*job);
    worker.reset();
}

// The folders under /proc/self/task of the threads named `name`.
std::vector<std::filesystem::path> ThreadsNamed(const std::string& name) {
    std::vector<std::filesystem::path> found;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name) found.push_back(task.path());
    }
    return found;
}

bool ThreadNamed(const std::string& name) {
    return !ThreadsNamed(name).empty();
}

// The processor time a thread has had, in clock ticks (user and system).
long ThreadTicks(const std::filesystem::path& task) {
    std::ifstream in(task / "stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the name, which ends at the last ')': state is the third field, user
    // and system time the 14th and 15th.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int i = 3; i < 14; ++i) fields >> field;
    long user = 0, system = 0;
    fields >> user >> system;
    return user + system;
}

double OwnProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// A worker that cannot get its thread says so, and is not taken for one that runs: its jobs would
// never be answered and its music silent at every seam.
TEST(RewindWorkerTest, StartFailsWithoutAThread) {
    kit::RewindWorker worker(OpenWithoutSeeking);
    testing::internal::CaptureStderr();
    bool started = true;
    {
        test_support::NoNewThreads no_threads;
        started = worker.Start();
    }
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(started);
}

// A job made for a second music keeps the first's, whose voice still plays: both seams are
// served.
TEST(RewindWorkerTest, ANewJobKeepsTheJobsOfVoicesStillPlaying) {
    kit::RewindWorker worker(OpenWithoutSeeking);
    ASSERT_TRUE(worker.Start());
    LoopedVoice first = StartLoop(RampWav(), 23'457, 0, &worker);
    LoopedVoice second = StartLoop(RampWav(), 31'337, 0, &worker);
    const size_t frames = size_t(kRampFrames) + 5000;
    ExpectLoopedFrames(MixLeft(first, frames), 23'457, kRampFrames);
    ExpectLoopedFrames(MixLeft(second, frames), 31'337, kRampFrames);
}

// The worker sleeps while nothing is asked: the test's own thread keeps a core busy for a while,
// and the worker, answered and idle, gets next to none of the processor meanwhile.
TEST(RewindWorkerTest, AnIdleWorkerSleeps) {
    kit::ResetAudio();
    kit::RewindWorker worker(OpenWithoutSeeking);
    ASSERT_TRUE(worker.Start());
    const std::vector<std::filesystem::path> found = ThreadsNamed("pelta-rewind");
    ASSERT_EQ(found.size(), 1u);
    const kit::SoundBytes bytes = RampWav();
    const std::shared_ptr<kit::RewindJob> job = worker.NewJob(bytes, 1);
    job->Ask(1000);
    WaitForAnswer(*job);
    const long before = ThreadTicks(found[0]);
    const double start = OwnProcessorSeconds();
    while (OwnProcessorSeconds() - start < 0.5) {
    }
    // A worker that spins gets about as much as this thread, 50 ticks at 100 a second.
    EXPECT_LT(ThreadTicks(found[0]) - before, 10);
}

// Music made while the device plays gets the worker, which a reset stops.
TEST(RewindWorkerTest, MusicOnTheDeviceStartsTheWorker) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::ResetAudio();
    EXPECT_FALSE(ThreadNamed("pelta-rewind"));
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) GTEST_SKIP() << "no SDL audio device";
    const std::vector<uint8_t> file =
        test_sounds::Wav(test_sounds::Sine(kRate, 440, 4800), kRate, 1);
    ASSERT_NE(kit::CreateSoundFromMemory(file.data(), file.size(), kit::SoundStorage::kCompressed),
              kit::kNoSound);
    EXPECT_TRUE(ThreadNamed("pelta-rewind"));
    // Voices made now are rewound by the worker, not by the mixer on the device's thread.
    const auto bytes = std::make_shared<const std::vector<uint8_t>>(file);
    const std::shared_ptr<kit::RewindJob> job = kit::Audio().RewindJobFor(bytes, 1);
    ASSERT_NE(job, nullptr);
    EXPECT_TRUE(job->on_worker());
    kit::ResetAudio();
    EXPECT_FALSE(ThreadNamed("pelta-rewind"));
}

// No thread can be made for the worker when the first music is made on the device: that is said,
// and the mixer on the device's thread moves the decoder itself, to the loop start.
TEST(RewindWorkerTest, WithoutAThreadTheMixerRewindsItself) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::ResetAudio();
    if (!kit::OpenAudioOutput(kit::AudioOutputKind::kSdl)) GTEST_SKIP() << "no SDL audio device";
    // 1 s of 440 Hz, then 1 s of 660 Hz, at 8 kHz; libsndfile cannot seek in it.
    std::ifstream in(std::string(PELTA_TEST_DATA_DIR) + "/sound/gsm_440_660.wav", std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    ASSERT_FALSE(file.empty());
    testing::internal::CaptureStderr();
    int32_t handle = kit::kNoSound;
    {
        test_support::NoNewThreads no_threads;
        handle =
            kit::CreateSoundFromMemory(file.data(), file.size(), kit::SoundStorage::kCompressed);
        // Said once: later music does not try for a thread again.
        kit::CreateSoundFromMemory(file.data(), file.size(), kit::SoundStorage::kCompressed);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    const std::string refusal =
        "no thread could be made; music that cannot seek is rewound on the audio thread";
    const size_t first = said.find(refusal);
    EXPECT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(refusal, first + 1), std::string::npos) << said;
    ASSERT_NE(handle, kit::kNoSound);
    kit::SetLoopSamples(handle, 12'345, 0);  // 1.543 s
    ASSERT_TRUE(kit::PlaySound(handle, kit::PlayMode::kLoop));
    // The position passes 1.9 s, then comes back to the loop start, not to the file's start.
    int64_t before = 0, after = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
        const int64_t now = kit::GetPlayPositionMs(handle);
        if (before >= 1900 && now < before) {
            after = now;
            break;
        }
        before = std::max(before, now);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_GE(after, 1540);
    EXPECT_LT(after, 1900);
    EXPECT_EQ(kit::IsSoundPlaying(handle), 1);
    kit::ResetAudio();
}

}  // namespace
