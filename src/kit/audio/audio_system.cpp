/*
 * Keeps the process-wide audio state that the game thread and the mixer share through two
 * single-producer queues. The game thread owns the handle table and sends commands: adding or
 * removing voices, playback changes, and MIDI engine and song hand-offs. The mixer applies those
 * commands at the start of each Mix and sends back whatever it lets go of as garbage, so that
 * every deletion happens on the game thread. Commands that find the queue full wait in `overflow_`
 * and go out, in order, with the next Send. With no output device nobody mixes, so Send drains the
 * queue on the spot.
 */
#include "kit/audio/audio_system.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kit {

namespace {

// Frames mixed in one pass; longer requests are mixed in several passes.
constexpr size_t kMixBlock = 1024;

}  // namespace

AudioSystem::AudioSystem() {
    // Reserving room lets the mixer's push_back in Apply add up to 1024 voices without
    // reallocating.
    voices_.reserve(1024);
}

AudioSystem::~AudioSystem() {
    // At the process end the device may still be open: stop its callback first.
    if (output == AudioOutputKind::kSdl && sdl_device != 0) SDL_CloseAudioDevice(sdl_device);
    // Voices in `voices_` belong to the mixer once added, so they are freed here along with the
    // engine.
    for (Voice* voice : voices_) delete voice;
    if (midi_ != nullptr) DestroyMidiEngine(midi_);
    AudioCommand command;
    // Commands that were never applied still own what they carry: the voice of a kAdd, the engine
    // of a kMidiEngine, and any song (deleting a null song does nothing).
    while (commands_.Pop(command)) {
        if (command.op == AudioCommand::Op::kAdd) delete command.voice;
        if (command.op == AudioCommand::Op::kMidiEngine) DestroyMidiEngine(command.midi);
        delete command.song;
    }
    for (const AudioCommand& waiting : overflow_) {
        if (waiting.op == AudioCommand::Op::kAdd) delete waiting.voice;
        if (waiting.op == AudioCommand::Op::kMidiEngine) DestroyMidiEngine(waiting.midi);
        delete waiting.song;
    }
    // The garbage queue may still hold what the mixer let go of since the last collection.
    AudioGarbage garbage;
    while (garbage_.Pop(garbage)) {
        delete garbage.voice;
        delete garbage.song;
        if (garbage.midi != nullptr) DestroyMidiEngine(garbage.midi);
    }
}

AudioSystem& Audio() {
    static AudioSystem system;
    return system;
}

void AudioSystem::Send(const AudioCommand& command) {
    // Freeing what the mixer returned on each send keeps the garbage queue from filling up.
    CollectGarbage();
    // Earlier commands that did not fit go first, so the order holds.
    while (!overflow_.empty() && commands_.Push(overflow_.front())) {
        overflow_.erase(overflow_.begin());
    }
    // Once anything is waiting in overflow, a new command is queued behind it instead of being
    // pushed ahead of it.
    if (!overflow_.empty() || !commands_.Push(command)) overflow_.push_back(command);
    if (output == AudioOutputKind::kNone) Drain();
}

void AudioSystem::Drain() {
    AudioCommand command;
    while (commands_.Pop(command)) Apply(command);
    while (!overflow_.empty()) {
        Apply(overflow_.front());
        overflow_.erase(overflow_.begin());
    }
    CollectGarbage();
}

void AudioSystem::CollectGarbage() {
    AudioGarbage garbage;
    while (garbage_.Pop(garbage)) {
        delete garbage.voice;
        delete garbage.song;
        if (garbage.midi != nullptr) DestroyMidiEngine(garbage.midi);
    }
}

std::shared_ptr<RewindJob> AudioSystem::RewindJobFor(const SoundBytes& bytes, int channels) {
    // Returns null when the output is not SDL, when `bytes` is empty, or after a failed start; a
    // failed start stays final until StopRewindWorker.
    if (output != AudioOutputKind::kSdl || !bytes || rewind_worker_refused_) return nullptr;
    if (!rewind_worker_) {
        auto worker = std::make_unique<RewindWorker>();
        if (!worker->Start()) {
            rewind_worker_refused_ = true;
            return nullptr;
        }
        // The worker is stored only after Start succeeds, so a later call never sees a
        // half-started one.
        rewind_worker_ = std::move(worker);
    }
    return rewind_worker_->NewJob(bytes, channels);
}

void AudioSystem::StopRewindWorker() {
    rewind_worker_.reset();
    // Clearing the refusal lets the next RewindJobFor try to start a new worker.
    rewind_worker_refused_ = false;
}

SoundHandleInfo* AudioSystem::Find(int32_t handle) {
    auto it = handles_.find(handle);
    return it == handles_.end() ? nullptr : &it->second;
}

int32_t AudioSystem::AddHandle(SoundHandleInfo info, Voice* voice) {
    info.voice = voice;
    // Skips handles that are in use and any value at or below zero, so a handle is always
    // positive. For example, with `next_handle_` at 0 and handle 1 taken, the loop moves to 1,
    // then 2, and 2 is returned.
    while (handles_.count(next_handle_) != 0 || next_handle_ <= 0) {
        next_handle_ = next_handle_ <= 0 ? 1 : next_handle_ + 1;
    }
    const int32_t handle = next_handle_++;
    handles_.emplace(handle, std::move(info));
    AudioCommand command;
    command.op = AudioCommand::Op::kAdd;
    command.voice = voice;
    // The voice goes to the mixer only after the handle is recorded, and from here on the mixer
    // owns it.
    Send(command);
    return handle;
}

void AudioSystem::RemoveHandle(int32_t handle) {
    auto it = handles_.find(handle);
    if (it == handles_.end()) return;
    AudioCommand command;
    command.op = AudioCommand::Op::kRemove;
    command.voice = it->second.voice;
    // The table entry goes now, but the voice itself is freed only after the mixer returns it as
    // garbage.
    handles_.erase(it);
    Send(command);
}

std::vector<int32_t> AudioSystem::Handles() const {
    std::vector<int32_t> all;
    all.reserve(handles_.size());
    for (const auto& [handle, info] : handles_) all.push_back(handle);
    // Sorting puts the handles in a fixed order, so RemoveAllHandles sends its kRemove commands in
    // ascending handle order.
    std::sort(all.begin(), all.end());
    return all;
}

void AudioSystem::RemoveAllHandles() {
    for (int32_t handle : Handles()) RemoveHandle(handle);
}

void AudioSystem::Apply(const AudioCommand& c) {
    switch (c.op) {
        case AudioCommand::Op::kAdd:
            voices_.push_back(c.voice);
            break;
        case AudioCommand::Op::kRemove: {
            auto it = std::find(voices_.begin(), voices_.end(), c.voice);
            // Once the voice is out of `voices_` it is no longer mixed, and it is handed back so
            // the game thread can delete it.
            if (it != voices_.end()) voices_.erase(it);
            AudioGarbage garbage;
            garbage.voice = c.voice;
            if (!garbage_.Push(garbage)) garbage_overflow_.push_back(garbage);
            break;
        }
        case AudioCommand::Op::kPlay:
            // A nonzero `a` picks looping, `b` is passed on as a flag, and `play` is handed to the
            // voice unchanged.
            c.voice->Play(c.a != 0 ? PlayMode::kLoop : PlayMode::kOnce, c.b != 0, c.play);
            break;
        case AudioCommand::Op::kStop:
            c.voice->Stop();
            break;
        case AudioCommand::Op::kGain:
            c.voice->SetGain(float(c.c));
            break;
        case AudioCommand::Op::kFrequency:
            c.voice->SetFrequency(int(c.a));
            break;
        case AudioCommand::Op::kLoop:
            c.voice->SetLoop(c.a, c.b);
            break;
        case AudioCommand::Op::kPosition:
            c.voice->SetPosition(c.a);
            break;
        case AudioCommand::Op::kMidiEngine:
            // The engine being replaced goes back as garbage rather than being destroyed on the
            // mixing thread.
            if (midi_ != nullptr) {
                AudioGarbage garbage;
                garbage.midi = midi_;
                if (!garbage_.Push(garbage)) garbage_overflow_.push_back(garbage);
            }
            midi_ = c.midi;
            break;
        case AudioCommand::Op::kMidiCall:
            if (midi_ != nullptr) MidiEngineApply(*midi_, c);
            // The song is returned once the engine has applied the call.
            if (c.song != nullptr) {
                AudioGarbage garbage;
                garbage.song = c.song;
                if (!garbage_.Push(garbage)) garbage_overflow_.push_back(garbage);
            }
            break;
    }
}

void AudioSystem::Mix(float* out, size_t frames) {
    // Garbage that did not fit earlier is retried first, taken from the back of
    // `garbage_overflow_`.
    while (!garbage_overflow_.empty() && garbage_.Push(garbage_overflow_.back())) {
        garbage_overflow_.pop_back();
    }
    AudioCommand command;
    while (commands_.Pop(command)) Apply(command);
    // The output is interleaved stereo, two floats a frame, and every voice adds into it.
    std::memset(out, 0, frames * 2 * sizeof(float));
    // Mixing goes in blocks of at most kMixBlock frames; for example, 2500 frames are mixed as
    // 1024, 1024 and 452.
    for (size_t at = 0; at < frames; at += kMixBlock) {
        const size_t n = std::min(kMixBlock, frames - at);
        for (Voice* voice : voices_) voice->MixInto(out + at * 2, n, rate);
        if (midi_ != nullptr) MidiEngineMix(*midi_, out + at * 2, n, rate);
    }
}

}  // namespace kit
