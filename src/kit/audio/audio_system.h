#pragma once

// The process-wide audio state behind audio.h and midi.h: the game thread's table of handles,
// the queue of requests to the mixer, the mixer's voices and the output.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "kit/audio/audio.h"
#include "kit/audio/rewind_worker.h"
#include "kit/audio/smf.h"
#include "kit/audio/spsc_queue.h"
#include "kit/audio/voice.h"

namespace kit {

class MidiEngine;

// One request from the game thread to the mixer. Plain data: pointers in it change owner.
struct AudioCommand {
    enum class Op : uint8_t {
        kAdd,
        kRemove,
        kPlay,
        kStop,
        kGain,
        kFrequency,
        kLoop,
        kPosition,
        kMidiEngine,  // hands the MIDI engine to the mixer (midi)
        kMidiCall,    // a MIDI request (midi_op, a, b, c, song)
    };
    Op op = Op::kAdd;
    Voice* voice = nullptr;
    int64_t a = 0;
    int64_t b = 0;
    double c = 0;
    uint32_t play = 0;
    int midi_op = 0;
    MidiEngine* midi = nullptr;
    MidiSongFile* song = nullptr;
};

// What the mixer hands back to the game thread to free.
struct AudioGarbage {
    Voice* voice = nullptr;
    MidiSongFile* song = nullptr;
    MidiEngine* midi = nullptr;
};

// The game thread's record of one handle.
struct SoundHandleInfo {
    std::shared_ptr<const SoundData> data;  // null for a stream voice
    std::shared_ptr<VoiceStatus> status;
    std::shared_ptr<StreamRing> ring;
    Voice* voice = nullptr;  // owned by the mixer once added
    int rate = 0;
    bool playing = false;
    bool looping = false;
    uint32_t play = 0;
    int volume = 255;
    double stream_gain = 1.0;  // stream voices: the producer's gain on top of the volume
    int frequency = -1;
    int64_t loop_start = 0;
    int64_t loop_end = 0;
    // The frames a compressed sound plays at the file's rate, counted when first asked; -1
    // until then.
    int64_t played_frames = -1;
};

class AudioSystem {
  public:
    AudioSystem();
    ~AudioSystem();

    // --- game thread
    void Send(const AudioCommand& command);
    // Applies the waiting requests without mixing: with no output nobody else takes them.
    void Drain();
    void CollectGarbage();
    SoundHandleInfo* Find(int32_t handle);
    int32_t AddHandle(SoundHandleInfo info, Voice* voice);
    void RemoveHandle(int32_t handle);
    void RemoveAllHandles();
    int Count() const { return int(handles_.size()); }
    std::vector<int32_t> Handles() const;
    bool older_curve = false;
    // The rewinding job of a voice over compressed `bytes`, while the mixer runs on the
    // device's thread (the worker is started at the first); null where the mixer rewinds itself:
    // headless, where it runs on this thread, and when no thread could be made.
    std::shared_ptr<RewindJob> RewindJobFor(const SoundBytes& bytes, int channels);
    // Stops the worker, once no voice is left (a reset).
    void StopRewindWorker();
    // The MIDI side of the game thread (midi.cpp).
    std::shared_ptr<void> midi_state;

    // --- the mixing thread
    void Mix(float* out, size_t frames);

    // --- output
    AudioOutputKind output = AudioOutputKind::kNone;
    int rate = 48000;
    int buffer_frames = 0;
    uint32_t sdl_device = 0;
    int64_t headless_rendered = 0;  // frames rendered by RenderAudioToClock
    int64_t headless_clock_start = -1;
    bool capture = false;
    std::vector<float> captured;

  private:
    void Apply(const AudioCommand& command);

    std::unordered_map<int32_t, SoundHandleInfo> handles_;
    int32_t next_handle_ = 1;
    SpscQueue<AudioCommand> commands_{16384};
    std::vector<AudioCommand> overflow_;  // commands the full queue could not take yet
    SpscQueue<AudioGarbage> garbage_{16384};
    std::vector<AudioGarbage> garbage_overflow_;  // mixer side, when the garbage queue is full

    std::unique_ptr<RewindWorker> rewind_worker_;
    bool rewind_worker_refused_ = false;

    // Mixer side.
    std::vector<Voice*> voices_;
    MidiEngine* midi_ = nullptr;
};

AudioSystem& Audio();

// Mixer-side MIDI entry points (midi.cpp).
void MidiEngineApply(MidiEngine& engine, const AudioCommand& command);
void MidiEngineMix(MidiEngine& engine, float* out, size_t frames, int rate);
void DestroyMidiEngine(MidiEngine* engine);

}  // namespace kit
