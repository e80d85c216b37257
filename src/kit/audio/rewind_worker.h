#pragma once

// Rewinding music whose decoder cannot seek (libsndfile's GSM in WAV, a FLAC file cut short), off
// the audio thread. Such a decoder is moved by opening a fresh one over the same bytes and reading
// up to the place asked for: tens of milliseconds for a loop two minutes into a file, more than a
// device's buffer lasts. A worker thread of the kit's own does that ahead of the loop's seam, so
// the mixer only swaps the decoder it gets for its own. Whether a decoder refuses is learnt only
// at the seam (a cut FLAC seeks until played past its cut), so the worker makes a decoder ready
// for the seam of all looping music: one that seeks costs it an opening and a seek.
//
// The mixer and the worker share one RewindJob per voice and never wait for each other: the job's
// state, an atomic, says whose its other fields are. The mixer asks (a frame), the worker answers
// (a decoder standing at that frame, or a failure) and the mixer takes the answer. Only the game
// thread and the worker take the worker's lock, to add a job; the mixer wakes the worker through a
// semaphore, whose release never waits.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <semaphore>
#include <thread>
#include <vector>

#include "kit/audio/decoder.h"

namespace kit {

using DecoderOpener = std::unique_ptr<Decoder> (*)(SoundBytes);

class RewindJob {
  public:
    using Wake = std::counting_semaphore<>;
    // A job served by the worker that `wake` wakes; with none, the mixer moves its decoders
    // itself (OpenAt).
    RewindJob(SoundBytes bytes, int channels, DecoderOpener open, Wake* wake)
        : bytes_(bytes), channels_(channels), open_(open), wake_(wake) {}

    // --- the mixer
    bool on_worker() const { return wake_ != nullptr; }
    // A fresh decoder standing at `frame`, made here and now (`reached` short of it when the file
    // ends before it); null when none can be made.
    std::unique_ptr<Decoder> OpenAt(int64_t frame, int64_t& reached) const;
    bool Idle() const { return state_.load(std::memory_order_acquire) == State::kIdle; }
    bool Answered() const { return state_.load(std::memory_order_acquire) >= State::kDecoder; }
    // Asks the worker for a decoder standing at `frame`, when idle (else does nothing).
    void Ask(int64_t frame);
    // The frame asked for last.
    int64_t frame() const { return frame_; }
    enum class Answer { kNone, kDecoder, kFailed };
    // The worker's answer, once there is one: a decoder and the frame it stands at, or the
    // failure. The job is idle again.
    Answer Take(std::unique_ptr<Decoder>& decoder, int64_t& reached);

    // --- the worker
    bool Waiting() const { return state_.load(std::memory_order_acquire) == State::kAsked; }
    // Answers the request; gives up when `stop` is set.
    void Work(const std::atomic<bool>& stop);

  private:
    // A fresh decoder over the bytes; null when they cannot be opened again as they were.
    std::unique_ptr<Decoder> Open() const;
    // A fresh decoder standing at `frame`: sought there, or read up to it where it cannot seek;
    // null when memory runs out (said here) or the bytes cannot be opened again as they were.
    std::unique_ptr<Decoder> Prepare(int64_t frame, int64_t& reached,
                                     const std::atomic<bool>& stop) const;

    enum class State { kIdle, kAsked, kDecoder, kFailed };
    std::atomic<State> state_{State::kIdle};
    // Not owned: a job outliving its sound keeps no file image alive.
    const std::weak_ptr<const std::vector<uint8_t>> bytes_;
    const int channels_;
    const DecoderOpener open_;
    Wake* const wake_;
    // The mixer's while idle, the worker's while asked.
    int64_t frame_ = 0;
    // The worker's while asked, the mixer's once answered.
    std::unique_ptr<Decoder> decoder_;
    int64_t reached_ = 0;
};

class RewindWorker {
  public:
    // `open` opens the fresh decoders (tests give one of their own).
    explicit RewindWorker(DecoderOpener open = OpenDecoder);
    // Stops the worker: a rewind under way gives up within a chunk of frames.
    ~RewindWorker();
    RewindWorker(const RewindWorker&) = delete;
    RewindWorker& operator=(const RewindWorker&) = delete;

    // Starts the thread; false (said on standard error) when none could be made.
    bool Start();
    // The game thread: a job for a voice over `bytes`, which the worker serves from now on.
    std::shared_ptr<RewindJob> NewJob(SoundBytes bytes, int channels);

  private:
    void Run();
    // The first job asked for a decoder, null when none is; drops the jobs of sounds gone.
    std::shared_ptr<RewindJob> NextAsked();

    const DecoderOpener open_;
    std::atomic<bool> stop_{false};
    RewindJob::Wake wake_{0};
    std::mutex lock_;  // the jobs, between the game thread and the worker
    std::vector<std::shared_ptr<RewindJob>> jobs_;
    std::thread thread_;
};

}  // namespace kit
