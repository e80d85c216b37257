// Movies on image handles: a movie written by the test plays frame by frame on the game clock,
// pauses, seeks, ends, and a damaged file is refused; a movie's sound track plays through the
// headless mix with the picture: paused, sped up, quieter and closed with it.

#include "kit/movie/movie.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "kit/audio/audio.h"
#include "kit/backend/headless_backend.h"
#include "kit/backend/sdl_backend.h"
#include "kit/gfx/graphics.h"
#include "support/movie_writer.h"
#include "support/no_new_threads.h"
#include "support/screenless_sdl.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace {

// The colour of the movie frame at a point (the background's red falls by 15 per frame).
uint32_t PixelOf(int image, int x, int y) {
    const kit::PixelRows rows = kit::Gfx().Pixels(image);
    return rows.pixels[size_t(y) * (rows.stride_bytes / 4) + size_t(x)];
}

int RedAt(int image) {
    return int((PixelOf(image, 60, 2) >> 16) & 0xFF);
}

class MovieTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        path_ = (dir_.path() / "clip.avi").string();
        ASSERT_TRUE(test_support::WriteTestMovie(path_, 10));
    }
    void TearDown() override { kit::Movies().CloseAll(); }
    test_support::TempDir dir_;
    std::string path_;
};

TEST_F(MovieTest, PlaysFrameByFrameOnTheGameClock) {
    kit::MoviePlayer& movies = kit::Movies();
    const int image = movies.Open(path_);
    ASSERT_GE(image, 0);
    int w = 0, h = 0;
    kit::Gfx().GetImageSize(image, &w, &h);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(movies.Length(image), 1000);
    EXPECT_NEAR(RedAt(image), 220, 6) << "the first frame shows at once";
    EXPECT_FALSE(movies.Playing(image));
    movies.Play(image);
    movies.Advance(50);
    EXPECT_NEAR(RedAt(image), 220, 6) << "the second frame is due at 100 ms";
    movies.Advance(50);
    EXPECT_NEAR(RedAt(image), 205, 6);
    movies.Pause(image);
    movies.Advance(500);
    EXPECT_EQ(movies.Position(image), 100);
    movies.Play(image);
    movies.Advance(300);
    EXPECT_NEAR(RedAt(image), 160, 6);
    movies.Seek(image, 100);
    movies.Advance(0);
    EXPECT_NEAR(RedAt(image), 205, 6);
    movies.Advance(5000);
    EXPECT_FALSE(movies.Playing(image)) << "a movie stops at its end";
    EXPECT_EQ(movies.Position(image), 1000);
    EXPECT_NEAR(RedAt(image), 85, 6) << "and keeps showing its last frame";
    // Deleting the image closes the movie.
    kit::Gfx().DeleteImage(image);
    movies.Advance(10);
    EXPECT_FALSE(movies.IsMovie(image));
}

TEST_F(MovieTest, ADamagedOrMissingFileIsRefused) {
    kit::MoviePlayer& movies = kit::Movies();
    EXPECT_EQ(movies.Open((dir_.path() / "none.avi").string()), -1);
    dir_.Write("broken.avi", std::string(4000, 'x'));
    EXPECT_EQ(movies.Open((dir_.path() / "broken.avi").string()), -1);
    EXPECT_EQ(kit::Gfx().ImageCount(), 0);
}

class MovieSoundTest : public ::testing::Test {
  protected:
    static constexpr int kRate = 48000;
    static constexpr size_t kFrameSamples = kRate / 60;
    void SetUp() override {
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        kit::ResetAudio();
        ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, kRate));
    }
    void TearDown() override {
        kit::Movies().CloseAll();
        kit::ResetAudio();
    }
    std::string Write(const std::string& name, const test_support::TestMovieSound& sound,
                      int frames = 20) {
        const std::string path = (dir_.path() / name).string();
        EXPECT_TRUE(test_support::WriteTestMovie(path, frames, sound));
        return path;
    }
    // `frames` game frames: the movies move on by 1/60 s and the mix renders its share.
    std::vector<float> Run(int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            kit::Movies().Advance(1000.0 / 60);
            const std::vector<float> part = kit::RenderAudioFrames(kFrameSamples);
            out.insert(out.end(), part.begin(), part.end());
        }
        return out;
    }
    static double RightPeak(const std::vector<float>& stereo, size_t from) {
        double peak = 0;
        for (size_t i = from; i < stereo.size() / 2; ++i)
            peak = std::max(peak, double(std::fabs(stereo[2 * i + 1])));
        return peak;
    }
    test_support::TempDir dir_;
};

TEST_F(MovieSoundTest, SoundTrackPlaysWithThePictureInEveryFormat) {
    struct Case {
        const char* what;
        test_support::TestMovieSound sound;
        double right;  // the right side's peak: a mono track is heard on both sides
    };
    const Case cases[] = {
        {"16-bit stereo at 44.1 kHz", {44100, 2, 440, 0.5, AV_CODEC_ID_PCM_S16LE}, 0.25},
        {"planar float mono at 22.05 kHz", {22050, 1, 440, 0.5, AV_CODEC_ID_AAC}, 0.5},
        {"compressed stereo at 48 kHz", {48000, 2, 440, 0.5, AV_CODEC_ID_MP2}, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!avcodec_find_encoder(c.sound.codec)) continue;  // an encoder this FFmpeg lacks
        const int image = kit::Movies().Open(Write("sound.avi", c.sound));
        ASSERT_GE(image, 0);
        EXPECT_EQ(test_sounds::Peak(Run(5)), 0.0) << "nothing before the movie plays";
        kit::Movies().Play(image);
        const std::vector<float> out = Run(40);
        // Compressed tracks start after their encoder's delay: measure from 0.2 s on.
        const size_t from = kRate / 5;
        EXPECT_NEAR(test_sounds::Peak(out, from), 0.5, 0.03);
        EXPECT_NEAR(RightPeak(out, from), c.right, 0.03);
        EXPECT_NEAR(test_sounds::FundamentalHz(out, kRate, from), 440, 8);
        EXPECT_EQ(kit::CountSounds(), 1) << "one stream voice";
        kit::Gfx().DeleteImage(image);
        kit::Movies().Advance(0);
        EXPECT_EQ(kit::CountSounds(), 0) << "closed with the movie";
    }
}

TEST_F(MovieSoundTest, PauseSpeedVolumeAndSeekReachTheSound) {
    const int image = kit::Movies().Open(Write("sound.avi", {44100, 1, 500, 0.5}, 30));
    ASSERT_GE(image, 0);
    kit::MoviePlayer& movies = kit::Movies();
    movies.Play(image);
    const std::vector<float> normal = Run(30);
    const double normal_peak = test_sounds::Peak(normal, kRate / 10);
    EXPECT_NEAR(normal_peak, 0.5, 0.02);
    const int normal_crossings = test_sounds::ZeroCrossings(normal, kRate / 10);

    movies.Pause(image);
    EXPECT_EQ(test_sounds::Peak(Run(10)), 0.0) << "paused: silent at once";
    movies.Play(image);
    EXPECT_NEAR(test_sounds::Peak(Run(10), 400), 0.5, 0.02) << "and on again where it was";

    // 8000 is 20 dB below full level.
    movies.SetVolume(image, 8000);
    EXPECT_NEAR(test_sounds::Peak(Run(10), 400), 0.05, 0.005);
    movies.SetVolume(image, 0);
    EXPECT_EQ(test_sounds::Peak(Run(10), 400), 0.0);
    movies.SetVolume(image, 10000);

    // Twice the speed: the tone an octave up.
    movies.Seek(image, 0);
    movies.SetRate(image, 2.0);
    const std::vector<float> fast = Run(30);
    EXPECT_NEAR(test_sounds::FundamentalHz(fast, kRate, kRate / 10), 1000, 20);
    EXPECT_GT(test_sounds::ZeroCrossings(fast, kRate / 10), normal_crossings * 19 / 10);
    EXPECT_EQ(kit::CountSounds(), 1) << "a seek replaces the voice, never adds one";
}

// Outside the headless backend a worker thread decodes ahead, the sound with the frames.
TEST_F(MovieSoundTest, WorkerThreadHandsTheSoundOver) {
    std::string error;
    std::unique_ptr<kit::SdlBackend> sdl = test_support::StartScreenlessSdl(&error);
    if (!sdl) GTEST_SKIP() << error;
    kit::SetBackend(std::move(sdl));
    const int image = kit::Movies().Open(Write("sound.avi", {44100, 2, 440, 0.5}, 20));
    ASSERT_GE(image, 0);
    kit::Movies().Play(image);
    // The game's frames in real time until half a second of sound has come through.
    std::vector<float> heard;
    for (int frame = 0; frame < 240 && heard.size() < kRate; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const std::vector<float> out = Run(1);
        if (!heard.empty() || test_sounds::Peak(out) > 0)
            heard.insert(heard.end(), out.begin(), out.end());
    }
    kit::Movies().CloseAll();
    kit::UseHeadlessBackend();
    ASSERT_GE(heard.size(), size_t(kRate));
    EXPECT_NEAR(test_sounds::Peak(heard), 0.5, 0.03);
    EXPECT_NEAR(RightPeak(heard, 0), 0.25, 0.03);
    EXPECT_NEAR(test_sounds::FundamentalHz(heard, kRate), 440, 8);
    EXPECT_EQ(kit::CountSounds(), 0);
}

// No thread can be made for a movie outside the headless backend: it is decoded on the game's
// thread as the headless backend decodes it, which says so, and its sound comes through.
TEST_F(MovieSoundTest, WithoutAThreadTheMovieIsDecodedOnTheGamesThread) {
    std::string error;
    std::unique_ptr<kit::SdlBackend> sdl = test_support::StartScreenlessSdl(&error);
    if (!sdl) GTEST_SKIP() << error;
    kit::SetBackend(std::move(sdl));
    const std::string path = Write("sound.avi", {44100, 2, 440, 0.5}, 20);
    testing::internal::CaptureStderr();
    int image = -1;
    {
        test_support::NoNewThreads no_threads;
        image = kit::Movies().Open(path);
    }
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_GE(image, 0);
    EXPECT_NE(said.find("no thread could be made; the movie is decoded on the game's thread"),
              std::string::npos)
        << said;
    kit::Movies().Play(image);
    const std::vector<float> heard = Run(30);
    kit::Movies().CloseAll();
    kit::UseHeadlessBackend();
    EXPECT_NEAR(test_sounds::Peak(heard), 0.5, 0.03);
    EXPECT_NEAR(test_sounds::FundamentalHz(heard, kRate), 440, 8);
}

TEST_F(MovieSoundTest, SilentMoviesAndNoOutputOpenNoVoice) {
    const int silent = kit::Movies().Open(Write("silent.avi", {}));
    ASSERT_GE(silent, 0);
    kit::Movies().Play(silent);
    Run(10);
    EXPECT_EQ(kit::CountSounds(), 0);
    kit::Movies().CloseAll();

    kit::CloseAudioOutput();
    const int image = kit::Movies().Open(Write("sound.avi", {44100, 2}));
    kit::Movies().Play(image);
    Run(30);
    EXPECT_EQ(kit::CountSounds(), 0);
    EXPECT_TRUE(kit::Movies().Playing(image));
}

}  // namespace
