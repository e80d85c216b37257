// The mixer through the headless output: exact samples of decoded and compressed handles,
// volume, pitch by resampling, loop areas, sounds played once, duplicates and stream voices.

#include <SDL.h>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>

#include "headless_mix_fixture.h"
#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/backend/headless_backend.h"
#include "support/sound_fixtures.h"

namespace {

using AudioMixerTest = HeadlessMixTest;

TEST_F(AudioMixerTest, FullVolumePlaysTheFileSamplesExactly) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 440, 4800);
    for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        // Each storage gets its own handle from the same 32-bit mono WAV, so the decoded and
        // compressed paths must give identical samples.
        const int32_t h = Create(test_sounds::Wav(tone, kRate, 1, 32), storage);
        ASSERT_GT(h, 0);
        EXPECT_EQ(kit::GetSoundFrequency(h), kRate);
        // 4800 frames at 48 frames per millisecond (the rate the 50 ms = sample 2400 case below
        // relies on) come to exactly 100 ms.
        EXPECT_EQ(kit::GetSoundLengthMs(h), 100);
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> out = kit::RenderAudioFrames(4800);
        // The output is interleaved stereo: a mono source lands unchanged in both channels at full
        // volume. The step of 97 spreads the checks over the whole tone.
        for (size_t i = 0; i < 4800; i += 97) {
            ASSERT_FLOAT_EQ(out[i * 2], tone[i]) << i;
            ASSERT_FLOAT_EQ(out[i * 2 + 1], tone[i]) << i;
        }
        // Deleting the handle keeps the first pass's sound out of the second pass's mix.
        kit::DeleteSound(h);
    }
}

// One handle replays for every case, so each case's curve and volume must take effect on the next
// PlaySound.
TEST_F(AudioMixerTest, VolumeFollowsTheCurve) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 1000, 9600, 0.8);
    const int32_t h = Create(test_sounds::Wav(tone, kRate, 1, 32));
    struct Case {
        int volume;
        bool older;
        double gain;
    };
    // 100 x factor x log10(v / 255) hundredths of a decibel: factor 50, or 10 for the older.
    const Case cases[] = {{255, false, 1.0},
                          {0, false, 0.0},
                          {128, false, std::pow(128 / 255.0, 2.5)},
                          {128, true, std::pow(128 / 255.0, 0.5)},
                          {250, false, std::pow(250 / 255.0, 2.5)}};
    for (const Case& c : cases) {
        kit::SetVolumeCurve(c.older);
        kit::SetSoundVolume(h, c.volume);
        kit::PlaySound(h, kit::PlayMode::kOnce);
        // 9600 frames cover the whole tone, so the peak is read over the full sound.
        const std::vector<float> out = kit::RenderAudioFrames(9600);
        EXPECT_NEAR(test_sounds::Peak(out), 0.8 * c.gain, 1e-4) << c.volume << " " << c.older;
    }
}

// Half a second of a 500 Hz tone crosses zero about 500 times. At twice its frequency the sound is
// read twice as fast, giving about 1000; the wider tolerance allows for resampling.
TEST_F(AudioMixerTest, DoubleFrequencyDoublesThePitch) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 500, kRate * 2);
    const int32_t h = Create(test_sounds::Wav(tone, kRate, 1, 16));
    kit::PlaySound(h, kit::PlayMode::kOnce);
    const int normal = test_sounds::ZeroCrossings(kit::RenderAudioFrames(kRate / 2), 200);
    kit::SetSoundFrequency(h, kRate * 2);
    EXPECT_EQ(kit::GetSoundFrequency(h), kRate * 2);
    // Playing again restarts the sound, so the second render measures the new rate from the same
    // point.
    kit::PlaySound(h, kit::PlayMode::kOnce);
    const std::vector<float> fast = kit::RenderAudioFrames(kRate / 2);
    const int doubled = test_sounds::ZeroCrossings(fast, 200);
    EXPECT_NEAR(normal, 495, 2);
    EXPECT_NEAR(doubled, 2 * normal, 6);
    // The resampler keeps the level of a tone well inside the pass band.
    EXPECT_NEAR(test_sounds::Peak(fast, 200), 0.5, 0.03);
    // A negative frequency puts the handle back to the file's own rate.
    kit::SetSoundFrequency(h, -1);
    EXPECT_EQ(kit::GetSoundFrequency(h), kRate);
}

TEST_F(AudioMixerTest, LoopAreaJoinsEndToStartSampleExactly) {
    // A ramp 0..999: the loop area 200..700 makes the output repeat 200..699 with no gap.
    std::vector<float> ramp(1000);
    // Dividing by a power of two keeps every value exact in float and below 1.0, so equal samples
    // prove the very frame was played.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 1024.0f;
    for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        const int32_t h = Create(test_sounds::Wav(ramp, kRate, 1, 32), storage);
        kit::SetLoopSamples(h, 200, 700);
        kit::PlaySound(h, kit::PlayMode::kLoop);
        const std::vector<float> out = kit::RenderAudioFrames(2000);
        for (size_t i = 0; i < 2000; ++i) {
            // The loop end is exclusive. Output frame 700 reads 200, frame 1199 reads 699, and
            // frame 1200 wraps back to 200.
            const size_t source = i < 700 ? i : 200 + (i - 700) % 500;
            ASSERT_FLOAT_EQ(out[i * 2], ramp[source]) << i;
        }
        // After 2000 frames, twice the file's length, the looping sound still counts as playing.
        EXPECT_EQ(kit::IsSoundPlaying(h), 1);
        kit::DeleteSound(h);
    }
}

TEST_F(AudioMixerTest, LoopPositionAndClampedLoopPoints) {
    std::vector<float> ramp(4800);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 8192.0f;
    const int32_t h = Create(test_sounds::Wav(ramp, kRate, 1, 32));
    // From 50 ms (sample 2400) to the end.
    kit::SetLoopPositionMs(h, 50);
    kit::PlaySound(h, kit::PlayMode::kLoop);
    std::vector<float> out = kit::RenderAudioFrames(6000);
    // The file fills frames 0 to 4799, so output frame 4800 is the first after the wrap and must
    // hold the loop start.
    EXPECT_FLOAT_EQ(out[4800 * 2], ramp[2400]);
    // A loop end past the end is clamped to it, a start past the end loops the whole file.
    kit::SetLoopSamples(h, 999999, 999999);
    kit::PlaySound(h, kit::PlayMode::kLoop);
    out = kit::RenderAudioFrames(9700);
    // PlaySound starts the sound from its beginning, so frame 4800 is the wrap to sample 0 of the
    // whole-file loop.
    EXPECT_FLOAT_EQ(out[4800 * 2], ramp[0]);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
}

// The tone is 480 frames, 10 ms at 48 frames per millisecond.
TEST_F(AudioMixerTest, SoundPlayedOnceEndsAndReportsIt) {
    const int32_t h = Create(test_sounds::Wav(test_sounds::Sine(kRate, 300, 480), kRate, 1));
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
    kit::RenderAudioFrames(400);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
    // 400 frames are about 8.33 ms, which reads back as whole milliseconds, 8.
    EXPECT_EQ(kit::GetPlayPositionMs(h), 8);
    kit::RenderAudioFrames(100);
    // 100 more frames pass the 480-frame end, so the once-played sound has stopped.
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
    kit::StopSound(h);
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    // IsSoundPlaying has three results: 1 playing, 0 stopped, -1 for a handle that does not exist,
    // unknown or deleted.
    EXPECT_EQ(kit::IsSoundPlaying(987654), -1);
    EXPECT_TRUE(kit::DeleteSound(h));
    EXPECT_EQ(kit::IsSoundPlaying(h), -1);
}

TEST_F(AudioMixerTest, PlayPositionStartsMidwayAndResumes) {
    std::vector<float> ramp(4800);
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i) / 8192.0f;
    const int32_t h = Create(test_sounds::Wav(ramp, kRate, 1, 32), kit::SoundStorage::kCompressed);
    // 25 ms is sample 1200. Compressed storage makes the decoder seek to it.
    kit::SetPlayPositionMs(h, 25);
    kit::PlaySound(h, kit::PlayMode::kOnce, false);
    std::vector<float> out = kit::RenderAudioFrames(10);
    EXPECT_FLOAT_EQ(out[0], ramp[1200]);
    kit::StopSound(h);
    // StopSound kept the position 10 frames on. Playing again with false resumes there instead of
    // rewinding, so the first frame is sample 1210.
    kit::PlaySound(h, kit::PlayMode::kOnce, false);
    out = kit::RenderAudioFrames(1);
    EXPECT_FLOAT_EQ(out[0], ramp[1210]);
}

TEST_F(AudioMixerTest, DuplicatesShareDataAndPlayOnTheirOwn) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 440, 4800, 0.25);
    const int32_t h = Create(test_sounds::Wav(tone, kRate, 1, 32));
    kit::SetSoundVolume(h, 128);
    const int32_t copy = kit::DuplicateSound(h);
    ASSERT_GT(copy, 0);
    ASSERT_NE(copy, h);
    // A duplicate starts with the original's volume; its own volume can then change apart from it.
    EXPECT_EQ(kit::GetSoundVolume(copy), 128);
    kit::SetSoundVolume(copy, 255);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    kit::PlaySound(copy, kit::PlayMode::kOnce);
    const std::vector<float> out = kit::RenderAudioFrames(4800);
    const double gain = kit::VolumeGain(128, false);
    // Both voices mix at frame 100: the copy at gain 1 plus the original at the curve's gain for
    // 128.
    EXPECT_NEAR(out[100 * 2], tone[100] * (1.0 + gain), 1e-5);
    kit::DeleteSound(h);
    // Deleting the original leaves the copy a live handle (0, not -1). It reads 0 because its 4800
    // frames have all played.
    EXPECT_EQ(kit::IsSoundPlaying(copy), 0);
    EXPECT_EQ(kit::CountSounds(), 1);
}

TEST_F(AudioMixerTest, WavFormatsDecodeToTheSameTone) {
    const std::vector<float> tone = test_sounds::Sine(22050, 441, 2205, 0.5);
    for (int bits : {8, 16, 24, 32}) {
        kit::DecodedSound decoded;
        const auto file = test_sounds::Wav(tone, 22050, 1, bits);
        ASSERT_TRUE(
            kit::DecodeWholeSound(std::make_shared<const std::vector<uint8_t>>(file), decoded))
            << bits;
        EXPECT_EQ(decoded.rate, 22050);
        ASSERT_EQ(decoded.frames(), 2205);
        // 8-bit samples have 256 levels over -1..1, a step near 0.0078, so they need the looser
        // 0.01 tolerance.
        const double tolerance = bits == 8 ? 1.0 / 100 : 1e-4;
        for (size_t i = 0; i < 2205; i += 31) EXPECT_NEAR(decoded.samples[i], tone[i], tolerance);
    }
}

// IMA and Microsoft ADPCM, written by libsndfile (our own reader is libsndfile as well, so
// this checks the path through the kit, not the codec).
TEST_F(AudioMixerTest, AdpcmWavFilesPlay) {
    for (int subtype : {SF_FORMAT_IMA_ADPCM, SF_FORMAT_MS_ADPCM}) {
        const std::vector<float> tone = test_sounds::Sine(22050, 441, 4410, 0.5);
        char path[] = "/tmp/pelta_adpcm_XXXXXX";
        // mkstemp fills in the XXXXXX with a unique name. The descriptor is closed at once, since
        // sf_open opens the path on its own.
        const int fd = mkstemp(path);
        ASSERT_GE(fd, 0);
        close(fd);
        SF_INFO info{};
        info.samplerate = 22050;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | subtype;
        SNDFILE* file = sf_open(path, SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        sf_writef_float(file, tone.data(), sf_count_t(tone.size()));
        sf_close(file);
        FILE* in = std::fopen(path, "rb");
        std::vector<uint8_t> bytes(1 << 20);
        // fread returns the bytes it read, and the resize trims the 1 MiB buffer to the file's
        // size.
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        // The temporary file is removed once its bytes are in memory.
        std::remove(path);
        const int32_t h = Create(bytes);
        ASSERT_GT(h, 0) << subtype;
        EXPECT_EQ(kit::GetSoundFrequency(h), 22050);
        // Only a loose length check is made, within 1100 frames of the 4410 written.
        EXPECT_NEAR(double(kit::GetSoundLengthSamples(h)), 4410, 1100);
    }
}

TEST_F(AudioMixerTest, OggVorbisAndOpusDecodeWhilePlaying) {
    const std::vector<float> tone = test_sounds::Sine(kRate, 600, kRate / 2);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        kit::SoundFormat format;
    };
    const Case cases[] = {{"vorbis", test_sounds::OggVorbis(tone, kRate, 1, "LOOPSTART=10"),
                           kit::SoundFormat::kVorbis},
                          {"opus", test_sounds::OggOpus(tone, 1), kit::SoundFormat::kOpus}};
    for (const Case& c : cases) {
        EXPECT_EQ(kit::DetectSoundFormat(c.file.data(), c.file.size()), c.format) << c.name;
        const int32_t h = Create(c.file, kit::SoundStorage::kCompressed);
        ASSERT_GT(h, 0) << c.name;
        EXPECT_EQ(kit::GetSoundFrequency(h), kRate);
        EXPECT_NEAR(double(kit::GetSoundLengthSamples(h)), kRate / 2, 960) << c.name;
        kit::PlaySound(h, kit::PlayMode::kOnce);
        const std::vector<float> out = kit::RenderAudioFrames(kRate / 4);
        // The first 2000 frames are left out of the measure.
        EXPECT_NEAR(test_sounds::Peak(out, 2000), 0.5, 0.05) << c.name;
        // With kRate at 48000 this is 2 × 600 × 10000 / 48000 = 250 crossings.
        EXPECT_NEAR(test_sounds::ZeroCrossings(out, 2000), 2 * 600 * (kRate / 4 - 2000) / kRate, 4)
            << c.name;
        // The tone is half a second and a quarter has played, so another half second passes its
        // end.
        kit::RenderAudioFrames(kRate / 2);
        EXPECT_EQ(kit::IsSoundPlaying(h), 0) << c.name;
        kit::DeleteSound(h);
    }
}

TEST_F(AudioMixerTest, Mp3FramesDecode) {
    const auto file = test_sounds::SilentMp3(20);
    EXPECT_EQ(kit::DetectSoundFormat(file.data(), file.size()), kit::SoundFormat::kMp3);
    const int32_t h = Create(file, kit::SoundStorage::kCompressed);
    ASSERT_GT(h, 0);
    EXPECT_EQ(kit::GetSoundFrequency(h), 44100);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    const std::vector<float> out = kit::RenderAudioFrames(4800);
    // A silent MP3 must mix to exact zeros, with no noise from decoding or resampling.
    EXPECT_EQ(test_sounds::Peak(out), 0.0);
    // After 100 ms of output the MP3 is still playing.
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
}

TEST_F(AudioMixerTest, DamagedFilesGiveNoHandleOrEndEarly) {
    const auto good = test_sounds::Wav(test_sounds::Sine(kRate, 440, 4800), kRate, 1);
    std::vector<uint8_t> truncated(good.begin(), good.begin() + 2000);
    std::vector<uint8_t> garbage(3000, 0x5A);
    // An Ogg capture pattern with the begins-a-stream flag but no page after it.
    std::vector<uint8_t> ogg_head = {'O', 'g', 'g', 'S', 0, 2, 0, 0};
    EXPECT_EQ(Create({}), kit::kNoSound);
    // Shared bytes that are not there, or empty, are no sound either.
    for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        EXPECT_EQ(kit::CreateSoundFromBytes(nullptr, storage), kit::kNoSound);
        EXPECT_EQ(
            kit::CreateSoundFromBytes(std::make_shared<const std::vector<uint8_t>>(), storage),
            kit::kNoSound);
    }
    EXPECT_EQ(Create(garbage), kit::kNoSound);
    EXPECT_EQ(Create(ogg_head, kit::SoundStorage::kCompressed), kit::kNoSound);
    for (auto storage : {kit::SoundStorage::kDecoded, kit::SoundStorage::kCompressed}) {
        const int32_t h = Create(truncated, storage);
        // A truncated WAV may be refused or accepted. If accepted, looping it past its cut end
        // only has to render without failing.
        if (h == kit::kNoSound) continue;
        kit::PlaySound(h, kit::PlayMode::kLoop);
        kit::RenderAudioFrames(4800);
        kit::DeleteSound(h);
    }
}

TEST_F(AudioMixerTest, StreamVoiceMixesPushedFrames) {
    const int32_t voice = kit::OpenStreamVoice(kRate, 2);
    ASSERT_GT(voice, 0);
    std::vector<float> frames(2 * 1000);
    for (size_t i = 0; i < 1000; ++i) {
        frames[i * 2] = 0.25f;
        frames[i * 2 + 1] = -0.25f;
    }
    kit::PushStreamSamples(voice, frames.data(), 1000);
    EXPECT_EQ(kit::StreamQueuedFrames(voice), 1000u);
    // 1500 frames pass the 1000 queued, so frames after 1000 are silence.
    const std::vector<float> out = kit::RenderAudioFrames(1500);
    EXPECT_FLOAT_EQ(out[0], 0.25f);
    EXPECT_FLOAT_EQ(out[999 * 2 + 1], -0.25f);
    EXPECT_FLOAT_EQ(out[1200 * 2], 0.0f);
    EXPECT_EQ(kit::StreamQueuedFrames(voice), 0u);
    // An emptied stream voice still counts as playing; only CloseStreamVoice ends it.
    EXPECT_EQ(kit::IsSoundPlaying(voice), 1);
    kit::CloseStreamVoice(voice);
    EXPECT_EQ(kit::IsSoundPlaying(voice), -1);
}

TEST_F(AudioMixerTest, StreamVoiceRoomGainPauseAndOwnership) {
    const int32_t voice = kit::OpenStreamVoice(kRate, 1);
    const int32_t sound = Create(test_sounds::Wav(test_sounds::Sine(kRate, 300, 480), kRate, 1));
    // Two seconds of room: a longer push is taken only that far.
    const std::vector<float> ones(size_t(kRate) * 3, 0.5f);
    // At 48000 frames a second the room is 96000 frames, so the 144000 pushed are cut to it, and
    // the full queue takes nothing more.
    EXPECT_EQ(kit::PushStreamSamples(voice, ones.data(), ones.size()), size_t(kRate) * 2);
    EXPECT_EQ(kit::PushStreamSamples(voice, ones.data(), 10), 0u);
    EXPECT_EQ(kit::PushStreamSamples(987654, ones.data(), 10), 0u);
    kit::SetStreamGain(voice, 0.25);
    // Gain 0.25 on samples of 0.5 gives 0.125.
    EXPECT_FLOAT_EQ(kit::RenderAudioFrames(100)[0], 0.125f);
    // The gain stands beside the volume and stays when the curve changes.
    kit::SetSoundVolume(voice, 128);
    kit::SetVolumeCurve(true);
    EXPECT_NEAR(kit::RenderAudioFrames(100)[0], 0.125 * kit::VolumeGain(128, true), 1e-6);
    kit::SetVolumeCurve(false);
    kit::SetSoundVolume(voice, 255);
    // Stopped, it keeps what is queued and goes on from there when played.
    kit::StopSound(voice);
    EXPECT_EQ(kit::RenderAudioFrames(100)[0], 0.0f);
    const size_t queued = kit::StreamQueuedFrames(voice);
    kit::PlaySound(voice, kit::PlayMode::kLoop, false);
    EXPECT_FLOAT_EQ(kit::RenderAudioFrames(100)[0], 0.125f);
    // A stopped voice consumed nothing, so exactly the 100 frames just rendered left the queue.
    EXPECT_EQ(kit::StreamQueuedFrames(voice), queued - 100);
    // Deleting every sound (the sound manager's release) leaves the stream to its producer.
    kit::DeleteAllSounds();
    EXPECT_EQ(kit::IsSoundPlaying(sound), -1);
    EXPECT_EQ(kit::IsSoundPlaying(voice), 1);
    // Only the stream voice is left counted.
    EXPECT_EQ(kit::CountSounds(), 1);
}

TEST_F(AudioMixerTest, RenderToClockFollowsVirtualTime) {
    kit::SetAudioCapture(true);
    kit::HeadlessBackend& backend = static_cast<kit::HeadlessBackend&>(kit::CurrentBackend());
    backend.AdvanceMicroseconds(100000);
    kit::RenderAudioToClock();
    const size_t first = kit::TakeRenderedAudio().size() / 2;
    // 100000 µs at 48 frames per millisecond comes to 4800 frames.
    EXPECT_NEAR(double(first), 4800, 2);
    backend.AdvanceMicroseconds(1000000 / 60);
    kit::RenderAudioToClock();
    // A sixtieth of a second is 16666 µs, about 800 frames.
    EXPECT_NEAR(double(kit::TakeRenderedAudio().size() / 2), 800, 2);
}

TEST_F(AudioMixerTest, WithoutOutputSoundsPlayedOnceAreOverAtOnce) {
    kit::CloseAudioOutput();
    const int32_t h = Create(test_sounds::Wav(test_sounds::Sine(kRate, 300, 480), kRate, 1));
    kit::PlaySound(h, kit::PlayMode::kOnce);
    // With no output a once-played sound is over the moment it starts, while a looping one stays
    // playing.
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    kit::PlaySound(h, kit::PlayMode::kLoop);
    EXPECT_EQ(kit::IsSoundPlaying(h), 1);
}

}  // namespace

namespace {

// The SDL device on SDL's dummy driver: the callback thread takes the requests and mixes.
TEST(AudioSdlDeviceTest, DummyDeviceMixesPlayingSounds) {
    // The driver is chosen through the environment before the device is opened.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // This test has no fixture, so the reset puts the audio state in a known start.
    kit::ResetAudio();
    ASSERT_TRUE(kit::OpenAudioOutput(kit::AudioOutputKind::kSdl));
    EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kSdl);
    EXPECT_GT(kit::OutputRate(), 0);
    EXPECT_GT(kit::OutputBufferFrames(), 0);
    const int rate = kit::OutputRate();
    // The tone is made at the device's own rate, a twentieth of a second long, so no resampling is
    // involved.
    const auto file = test_sounds::Wav(test_sounds::Sine(rate, 440, size_t(rate) / 20), rate, 1);
    const int32_t h =
        kit::CreateSoundFromMemory(file.data(), file.size(), kit::SoundStorage::kDecoded);
    kit::PlaySound(h, kit::PlayMode::kOnce);
    // The dummy driver calls back at the buffer's pace; a few seconds is far beyond it.
    for (int i = 0; i < 4000 && kit::IsSoundPlaying(h) == 1; ++i) SDL_Delay(1);
    EXPECT_EQ(kit::IsSoundPlaying(h), 0);
    // ResetAudio closes the device, so no output kind is left current.
    kit::ResetAudio();
    EXPECT_EQ(kit::CurrentAudioOutput(), kit::AudioOutputKind::kNone);
}

}  // namespace
