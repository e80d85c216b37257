#pragma once

// One voice of the mixer: a sound's play state on the mixing side. The game thread builds a
// voice (with its decoder) and hands it over; from then on only the mixing thread touches it,
// and the game thread learns what it does through the atomics of VoiceStatus.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/audio/decoder.h"
#include "kit/audio/downmix.h"
#include "kit/audio/rewind_worker.h"

namespace kit {

// The sound data a handle and its duplicates share; never changed after creation.
struct SoundData {
    SoundStorage storage = SoundStorage::kDecoded;
    int rate = 0;  // of the frames played: the output's when decoded sounds were converted
    int channels = 0;
    int64_t frames = 0;      // 0 when unknown (a stream that does not tell)
    std::vector<float> pcm;  // decoded sounds
    SoundBytes bytes;        // compressed sounds
    // The file's own rate and length, in which frequencies, loop points in samples and the
    // length in samples are given.
    int file_rate = 0;
    int64_t file_frames = 0;
    // The rates of the file's parts where they differ (Decoder::part_rates).
    std::vector<PartRate> part_rates;
};

// Written by the mixer, read by the game thread (and the reverse for the stream ring).
struct VoiceStatus {
    // The play (counted by the game thread) that ran to its end.
    std::atomic<uint32_t> ended_play{0};
    std::atomic<int64_t> position{0};  // source frames
};

// Interleaved float frames from the game thread to the mixer (stream voices).
class StreamRing {
  public:
    StreamRing(size_t frames, int channels);
    size_t Write(const float* data, size_t frames);
    size_t Read(float* data, size_t frames);
    size_t Queued() const;

  private:
    std::vector<float> buffer_;
    size_t capacity_frames_;
    int channels_;
    std::atomic<size_t> read_{0};
    std::atomic<size_t> write_{0};
};

class Voice {
  public:
    Voice(std::shared_ptr<const SoundData> data, std::unique_ptr<Decoder> decoder,
          std::shared_ptr<VoiceStatus> status);
    // A stream voice.
    Voice(int rate, int channels, std::shared_ptr<StreamRing> ring,
          std::shared_ptr<VoiceStatus> status);
    ~Voice();
    // How a loop's seam gets its decoder: made ready ahead by the worker `job` serves, instead
    // of a seek on the mixing thread or, for a decoder that cannot seek, a fresh one read up to
    // the loop start there (the voice's own job, over OpenDecoder). Set before the voice is
    // handed over.
    void SetRewindJob(std::shared_ptr<RewindJob> job) { rewind_ = std::move(job); }
    Voice(const Voice&) = delete;
    Voice& operator=(const Voice&) = delete;

    void Play(PlayMode mode, bool from_start, uint32_t play);
    void Stop() { playing_ = false; }
    void SetGain(float gain) { gain_ = gain; }
    // Playback frequency relative to the file's own rate; -1 for the file's own.
    void SetFrequency(int frequency) { frequency_ = frequency; }
    // Loop points and positions count frames as played (at `SoundData::rate`).
    void SetLoop(int64_t start, int64_t end);
    void SetPosition(int64_t frame);
    bool playing() const { return playing_; }

    // Adds `frames` frames of this voice at `out_rate` into `out` (stereo).
    void MixInto(float* out, size_t frames, int out_rate);

  private:
    // Makes sure the window holds the source frames `outputs` output frames at `step` need;
    // returns how many of those outputs can be made now.
    size_t Fill(size_t outputs, uint64_t step, size_t lookahead);
    size_t ReadSource(float* to, size_t frames);
    size_t ReadFrames(float* to, size_t frames);
    size_t ReadRaw(float* raw, size_t frames);
    void SeekSource(int64_t frame);
    // Where a loop round ends (the frame ReadSource plays up to), and where the next one starts.
    int64_t LoopEnd() const;
    int64_t LoopTarget() const;
    // Asks the worker ahead for the decoder the next loop starts with.
    void PrepareLoop();
    // Swaps in the decoder the worker made ready for `frame`, if there is one.
    bool TakeReady(int64_t frame);
    // Takes the worker's decoder for `rewind_frame_` if it is there; false while still waiting.
    bool TakeRewind();
    void ClearWindow();
    void Finish();

    std::shared_ptr<const SoundData> data_;
    std::unique_ptr<Decoder> decoder_;
    std::shared_ptr<StreamRing> ring_;
    std::shared_ptr<VoiceStatus> status_;
    int rate_ = 0;
    int file_rate_ = 0;   // the rate a frequency is relative to (the source's before conversion)
    int channels_ = 0;    // of the source
    int lanes_ = 1;       // channels mixed: 1 (spread to both sides after resampling) or 2
    int64_t length_ = 0;  // 0: unknown, ends where the decoder ends

    bool playing_ = false;
    PlayMode mode_ = PlayMode::kOnce;
    uint32_t play_ = 0;
    float gain_ = 1.0f;
    int frequency_ = -1;
    int64_t loop_start_ = 0;
    int64_t loop_end_ = 0;
    int64_t position_ = 0;  // source frames read

    // The window of source frames being resampled, `lanes_` floats a frame. Frame `at_` is
    // the one the next output starts from, `frac_` (a 32-bit fraction) how far past it; one
    // frame before it is kept for the interpolation. Frames from `real_end_` on are the
    // silence appended after the source's end.
    std::vector<float> window_;
    size_t at_ = 0;
    uint32_t frac_ = 0;
    size_t count_ = 0;
    size_t real_end_ = SIZE_MAX;
    bool source_ended_ = false;
    // The worker's job, which makes a decoder ready ahead for each loop's seam, and the frame
    // the voice waits for it to reach (silent meanwhile) when the decoder cannot seek and none
    // was made ready for that frame.
    std::shared_ptr<RewindJob> rewind_;
    bool waiting_ = false;
    bool rewind_failed_ = false;  // until the next play: the worker could not make one
    int64_t rewind_frame_ = 0;

    std::vector<float> raw_;                  // source frames in the source's channel layout
    std::unique_ptr<StereoDownmix> downmix_;  // sources of more than two channels
};

}  // namespace kit
