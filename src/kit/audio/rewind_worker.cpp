#include "kit/audio/rewind_worker.h"

#include <pthread.h>

#include <algorithm>
#include <new>

#include "kit/system/notice.h"
#include "kit/system/thread_start.h"

namespace kit {

namespace {

// Frames read at a time while moving a fresh decoder; a stop is seen between two reads.
constexpr size_t kSkipFrames = 1024;

}  // namespace

void RewindJob::Ask(int64_t frame) {
    if (!Idle()) return;
    frame_ = frame;
    state_.store(State::kAsked, std::memory_order_release);
    if (wake_ != nullptr) wake_->release();
}

RewindJob::Answer RewindJob::Take(std::unique_ptr<Decoder>& decoder, int64_t& reached) {
    const State state = state_.load(std::memory_order_acquire);
    if (state != State::kDecoder && state != State::kFailed) return Answer::kNone;
    decoder = std::move(decoder_);
    reached = reached_;
    state_.store(State::kIdle, std::memory_order_release);
    return state == State::kDecoder ? Answer::kDecoder : Answer::kFailed;
}

std::unique_ptr<Decoder> RewindJob::OpenAt(int64_t frame, int64_t& reached) const {
    static const std::atomic<bool> never{false};
    return Prepare(frame, reached, never);
}

void RewindJob::Work(const std::atomic<bool>& stop) {
    decoder_ = Prepare(frame_, reached_, stop);
    state_.store(decoder_ ? State::kDecoder : State::kFailed, std::memory_order_release);
}

std::unique_ptr<Decoder> RewindJob::Prepare(int64_t frame, int64_t& reached,
                                            const std::atomic<bool>& stop) const {
    reached = 0;
    try {
        std::unique_ptr<Decoder> fresh = Open();
        if (!fresh) return nullptr;
        // A fresh decoder seeks where the one played past a cut may not. One that refused may
        // stand anywhere: another is read up to the frame.
        if (frame > 0 && fresh->Seek(frame)) {
            reached = frame;
            return fresh;
        }
        if (frame > 0 && !(fresh = Open())) return nullptr;
        std::vector<float> scratch(kSkipFrames * size_t(channels_));
        while (reached < frame) {
            // Stopped half way: the process is ending and nobody takes the answer.
            if (stop.load(std::memory_order_relaxed)) return nullptr;
            const size_t want = size_t(std::min<int64_t>(frame - reached, kSkipFrames));
            const size_t got = fresh->Read(scratch.data(), want);
            if (got == 0) break;
            reached += int64_t(got);
        }
        return fresh;
    } catch (const std::bad_alloc&) {
        // Said without asking for memory: it may still be gone.
        SayNotice(MakeNotice(NoticeKind::kRewindOutOfMemory));
        return nullptr;
    }
}

std::unique_ptr<Decoder> RewindJob::Open() const {
    std::unique_ptr<Decoder> fresh;
    if (SoundBytes bytes = bytes_.lock()) fresh = open_(std::move(bytes));
    if (!fresh || fresh->channels() != channels_) return nullptr;
    return fresh;
}

RewindWorker::RewindWorker(DecoderOpener open) : open_(open) {}

RewindWorker::~RewindWorker() {
    stop_.store(true, std::memory_order_relaxed);
    wake_.release();
    if (thread_.joinable()) thread_.join();
}

bool RewindWorker::Start() {
    if (StartThread(thread_, [this] { Run(); })) {
        pthread_setname_np(thread_.native_handle(), "pelta-rewind");
        return true;
    }
    ReportNoThread(WithoutThread::kRewoundOnTheAudioThread);
    return false;
}

std::shared_ptr<RewindJob> RewindWorker::NewJob(SoundBytes bytes, int channels) {
    auto job = std::make_shared<RewindJob>(std::move(bytes), channels, open_, &wake_);
    const std::lock_guard<std::mutex> hold(lock_);
    std::erase_if(jobs_, [](const auto& held) { return held.use_count() == 1; });
    jobs_.push_back(job);
    return job;
}

std::shared_ptr<RewindJob> RewindWorker::NextAsked() {
    const std::lock_guard<std::mutex> hold(lock_);
    // Held by the list alone: its voices are gone, and nobody can ask through it any more.
    std::erase_if(jobs_, [](const auto& held) { return held.use_count() == 1; });
    for (const auto& job : jobs_) {
        if (job->Waiting()) return job;
    }
    return nullptr;
}

void RewindWorker::Run() {
    while (!stop_.load(std::memory_order_relaxed)) {
        wake_.acquire();
        while (!stop_.load(std::memory_order_relaxed)) {
            const std::shared_ptr<RewindJob> job = NextAsked();
            if (!job) break;
            job->Work(stop_);
        }
    }
}

}  // namespace kit
