// Movies keep to their own clock: a file whose timestamps start late (MPEG program streams
// start at about half a second) shows every frame at its time from the first to the last, and
// a movie's sound is heard at the movie time its timestamps give, in every container, through
// pauses, seeks and speed changes, and when the output takes its sound faster or slower than
// the game's clock runs. Headless, the sound mixed after an Advance to position P starts with
// the movie's sound at P.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/movie/movie.h"
#include "support/movie_writer.h"
#include "support/screenless_sdl.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 48000;

int FrameShown(int image) {
    const kit::PixelRows rows = kit::Gfx().Pixels(image);
    return test_support::TestMovieFrameNumber(
        [&](int x, int y) { return rows.pixels[size_t(y) * (rows.stride_bytes / 4) + size_t(x)]; });
}

// The start time the file gives its video stream, in seconds (0 when it tells none).
double VideoStart(const std::string& path) {
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return 0;
    double start = 0;
    if (avformat_find_stream_info(format, nullptr) >= 0) {
        const int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        const AVStream* stream = video >= 0 ? format->streams[video] : nullptr;
        if (stream && stream->start_time != AV_NOPTS_VALUE)
            start = double(stream->start_time) * av_q2d(stream->time_base);
    }
    avformat_close_input(&format);
    return start;
}

// Onsets of the clicks in a mono-spread stereo output: the first sample above `level` after at
// least 100 ms below it, as indexes of frames.
std::vector<size_t> ClickOnsets(const std::vector<float>& stereo, float level = 0.1f) {
    std::vector<size_t> onsets;
    size_t quiet = kRate;
    for (size_t i = 0; i < stereo.size() / 2; ++i) {
        if (std::fabs(stereo[2 * i]) > level) {
            if (quiet >= kRate / 10) onsets.push_back(i);
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return onsets;
}

class MovieSyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        av_log_set_level(AV_LOG_ERROR);  // the encoders' notes about the test movies
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        kit::ResetAudio();
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
    }
    void TearDown() override {
        kit::Movies().CloseAll();
        kit::ResetAudio();
    }
    std::string Write(const std::string& name, int frames,
                      const test_support::TestMovieSound& sound,
                      const test_support::TestMovieFormat& format) {
        const std::string path = (dir_.path() / name).string();
        EXPECT_TRUE(test_support::WriteTestMovie(path, frames, sound, format)) << name;
        return path;
    }
    test_support::TempDir dir_;
};

const test_support::TestMovieFormat kProgramStream{"mpeg", AV_CODEC_ID_MPEG1VIDEO, 25, true};
const test_support::TestMovieFormat kOgg{"ogg", AV_CODEC_ID_THEORA, 25, true};

TEST_F(MovieSyncTest, ALateStartingStreamShowsEveryFrameAtItsTime) {
    const std::string path = Write("late.mpg", 25, {}, kProgramStream);
    ASSERT_GT(VideoStart(path), 0.3) << "the muxer starts the stream late";
    kit::MoviePlayer& movies = kit::Movies();
    const int image = movies.Open(path);
    ASSERT_GE(image, 0);
    EXPECT_EQ(FrameShown(image), 0);
    movies.Play(image);
    std::vector<int> seen;
    for (int ms = 10; ms <= 1500 && movies.Playing(image); ms += 10) {
        movies.Advance(10);
        const int expected = std::min(ms / 40, 24);
        ASSERT_EQ(FrameShown(image), expected) << "at " << ms << " ms";
        if (seen.empty() || seen.back() != expected) seen.push_back(expected);
    }
    EXPECT_EQ(seen.size(), 25u) << "every frame is shown, the last one too";
    EXPECT_FALSE(movies.Playing(image)) << "the movie ends after its last frame";
    EXPECT_EQ(movies.Position(image), 1000);
    EXPECT_EQ(movies.Length(image), 1000);
    EXPECT_EQ(FrameShown(image), 24);
    movies.Seek(image, 500);
    movies.Advance(0);
    EXPECT_EQ(FrameShown(image), 12) << "a seek lands on the movie's own time";
}

// Clicks every half second: each is heard when the movie's clock reaches it.
TEST_F(MovieSyncTest, SoundIsHeardAtItsTimeInEveryContainer) {
    struct Case {
        const char* file;
        test_support::TestMovieFormat format;
        AVCodecID sound;
    };
    const Case cases[] = {
        {"clicks.ogv", kOgg, AV_CODEC_ID_VORBIS},
        {"clicks.mpg", kProgramStream, AV_CODEC_ID_MP2},
        {"clicks.avi", {"avi", AV_CODEC_ID_MPEG4, 25}, AV_CODEC_ID_PCM_S16LE},
        {"clicks.mp4", {"mp4", AV_CODEC_ID_MPEG4, 25}, AV_CODEC_ID_AAC},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const int image =
            kit::Movies().Open(Write(c.file, 100, {kRate, 1, 1000, 0.5, c.sound, 0.5}, c.format));
        ASSERT_GE(image, 0);
        kit::Movies().Play(image);
        // 10 ms steps: the sound mixed after each starts at the position reached.
        std::vector<float> out;
        for (int step = 0; step < 400; ++step) {
            kit::Movies().Advance(10);
            const std::vector<float> part = kit::RenderAudioFrames(kRate / 100);
            out.insert(out.end(), part.begin(), part.end());
        }
        const std::vector<size_t> onsets = ClickOnsets(out);
        ASSERT_GE(onsets.size(), 7u);
        for (size_t onset : onsets) {
            // The output starts at 10 ms of movie time.
            const double movie_ms = 10.0 + double(onset) * 1000 / kRate;
            const double click_ms = std::round(movie_ms / 500) * 500;
            EXPECT_NEAR(movie_ms, click_ms, 6) << "click at " << click_ms << " ms";
        }
        kit::Movies().CloseAll();
    }
}

// Outside the headless backend a worker thread decodes; the sound of the first frames is ready
// when the movie opens, though an Ogg file carries it only after a second of pictures.
TEST_F(MovieSyncTest, WorkerThreadHasTheFirstSoundReady) {
    std::string error;
    std::unique_ptr<kit::SdlBackend> sdl = test_support::StartScreenlessSdl(&error);
    if (!sdl) GTEST_SKIP() << error;
    kit::SetBackend(std::move(sdl));
    const int image = kit::Movies().Open(
        Write("clicks.ogv", 50, {kRate, 1, 1000, 0.5, AV_CODEC_ID_VORBIS, 0.25}, kOgg));
    ASSERT_GE(image, 0);
    kit::Movies().Play(image);
    // The game's frames in real time, 10 ms each.
    std::vector<float> out;
    for (int step = 0; step < 40; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kit::Movies().Advance(10);
        const std::vector<float> part = kit::RenderAudioFrames(kRate / 100);
        out.insert(out.end(), part.begin(), part.end());
    }
    kit::Movies().CloseAll();
    kit::UseHeadlessBackend();
    const std::vector<size_t> onsets = ClickOnsets(out);
    ASSERT_FALSE(onsets.empty()) << "the click at 250 ms is heard";
    EXPECT_NEAR(10.0 + double(onsets[0]) * 1000 / kRate, 250, 6);
}

// A steady tone in an Ogg file: every sample mixed is the tone at the movie's clock, from the
// first on, through a pause, speed changes and seeks (after a seek the sound may take a moment
// to come: the first 60 ms there are not checked).
TEST_F(MovieSyncTest, ContinuousOggSoundFollowsTheClockSampleBySample) {
    constexpr double kHz = 287, kAmplitude = 0.5;
    const int image = kit::Movies().Open(
        Write("tone.ogv", 150, {kRate, 1, kHz, kAmplitude, AV_CODEC_ID_VORBIS}, kOgg));
    ASSERT_GE(image, 0);
    kit::MoviePlayer& movies = kit::Movies();
    struct Step {
        const char* what;
        int frames;  // game frames of 1/60 s
        double speed;
        bool playing;
        int seek_to;  // -1: none
    };
    const Step script[] = {
        {"from the start", 90, 1.0, true, -1}, {"paused", 20, 1.0, false, -1},
        {"played on", 30, 1.0, true, -1},      {"twice as fast", 60, 2.0, true, -1},
        {"half as fast", 30, 0.5, true, -1},   {"seek ahead", 60, 1.0, true, 4200},
        {"seek back", 40, 1.0, true, 250},     {"one and a half", 40, 1.5, true, -1},
    };
    double position = 0;
    for (const Step& step : script) {
        SCOPED_TRACE(step.what);
        double settle_until = -1;
        if (step.seek_to >= 0) {
            movies.Seek(image, step.seek_to);
            position = step.seek_to;
            settle_until = position + 60;
        }
        movies.SetRate(image, step.speed);
        if (step.playing) {
            movies.Play(image);
        } else {
            movies.Pause(image);
        }
        int wrong = 0;
        double first_wrong_ms = -1;
        for (int frame = 0; frame < step.frames; ++frame) {
            movies.Advance(1000.0 / 60);
            if (step.playing) position += 1000.0 / 60 * step.speed;
            const std::vector<float> out = kit::RenderAudioFrames(kRate / 60);
            for (size_t i = 0; i < out.size() / 2; ++i) {
                const double ms = position + (step.playing ? i * 1000.0 / kRate * step.speed : 0);
                if (ms < settle_until) continue;
                const double expected =
                    step.playing ? kAmplitude * std::sin(2 * M_PI * kHz * ms / 1000) : 0.0;
                if (std::fabs(out[2 * i] - expected) > 0.05) {
                    if (wrong++ == 0) first_wrong_ms = ms;
                }
            }
        }
        EXPECT_EQ(wrong, 0) << "first at movie time " << first_wrong_ms << " ms";
        EXPECT_NEAR(movies.Position(image), position, 1);
    }
}

// The output device takes its sound by its own clock, which runs apart from the game's: here
// 0.5 % faster, then 0.5 % slower. Clicks every quarter second stay within 40 ms of their
// time all through.
TEST_F(MovieSyncTest, SoundStaysInStepWhenTheOutputClockRunsApart) {
    for (const int device_frames : {804, 796}) {  // per game frame of 800 output frames
        SCOPED_TRACE(device_frames);
        const int image = kit::Movies().Open(
            Write("drift.avi", 200, {kRate, 1, 1000, 0.5, AV_CODEC_ID_PCM_S16LE, 0.25},
                  {"avi", AV_CODEC_ID_MPEG4, 10}));
        ASSERT_GE(image, 0);
        kit::Movies().Play(image);
        std::vector<float> out;
        std::vector<double> block_ms;  // the movie's position when each block was mixed
        for (int frame = 1; frame <= 60 * 19; ++frame) {
            kit::Movies().Advance(1000.0 / 60);
            const std::vector<float> part = kit::RenderAudioFrames(size_t(device_frames));
            out.insert(out.end(), part.begin(), part.end());
            block_ms.push_back(frame * 1000.0 / 60);
        }
        const std::vector<size_t> onsets = ClickOnsets(out);
        ASSERT_GE(onsets.size(), 60u);
        double worst = 0;
        for (size_t onset : onsets) {
            // Heard when the device plays it: its share of the game frame it was mixed in.
            const size_t block = onset / size_t(device_frames);
            const double heard_ms =
                block_ms[block] + double(onset % size_t(device_frames)) / device_frames * 1000 / 60;
            const double off = heard_ms - std::round(heard_ms / 250) * 250;
            if (std::fabs(off) > std::fabs(worst)) worst = off;
        }
        EXPECT_LE(std::fabs(worst), 40) << "the worst click was off by " << worst << " ms";
        kit::Movies().CloseAll();
    }
}

}  // namespace
