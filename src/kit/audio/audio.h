#pragma once

// Sound handles and the mixer.
//
// The game thread creates sound handles from file images in memory and plays, stops and shapes
// them (volume 0..255 through the volume curve, playback frequency for pitch, loop areas in
// samples or a loop position in milliseconds, the play position). One mixer of our own mixes
// every playing handle, the MIDI synthesizer and the stream voices into float stereo at the
// output's rate. Handles are int32: 1 or more when created, -1 for failure.
//
// Threads: every call here is made on the game thread. The mixer runs where the output renders:
// the SDL audio device's callback thread, or, for the headless output, the game thread itself
// when it asks for samples. The game thread never waits on the mixer: its requests go through a
// lock-free single-producer queue, and what it reads back (playing, position) are atomics that
// the mixer writes. A handle's "playing" answer changes at once when the game thread plays or
// stops it, and when the mixer reaches the end of a sound played once.
//
// Outputs: none (nothing is heard and nothing advances: sound switched off), the SDL audio
// device, or headless, where the mix is rendered on the game thread up to the virtual clock,
// or frame by frame on request, into a buffer that tests read sample by sample.
//
// Movie sound (and any other producer of PCM on the game thread) plays through a stream voice:
// OpenStreamVoice(rate, channels) gives a handle; PushStreamSamples appends interleaved float
// frames, which the mixer resamples to the output rate and mixes like any other voice (volume,
// frequency, stop and play from the current position work on it as on a sound handle, and
// SetStreamGain scales it by a linear gain besides); StreamQueuedFrames tells how much is still
// waiting, so a producer can keep about a fixed lead; CloseStreamVoice deletes it. Stream
// voices belong to their producers: DeleteAllSounds leaves them alone.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "kit/audio/sound_bytes.h"

namespace kit {

constexpr int32_t kNoSound = -1;

// How a created handle holds its sound: decoded at load (effects, which start at once), or
// kept compressed and decoded while playing (music and background sounds).
enum class SoundStorage { kDecoded, kCompressed };

enum class PlayMode { kOnce, kLoop };

enum class AudioOutputKind { kNone, kSdl, kHeadless };

// Creates a handle from a file image (any format the decoders read). -1 when it is no sound.
// `bytes` is shared, not copied: a compressed handle keeps reading it while it or a duplicate
// lives, a decoded one only while it is made.
int32_t CreateSoundFromBytes(SoundBytes bytes, SoundStorage storage);
// The same over a copy of `size` bytes at `data`, for callers that keep their own.
int32_t CreateSoundFromMemory(const uint8_t* data, size_t size, SoundStorage storage);
// A second handle that shares the sound data of `handle` with its own play state. -1 on
// failure.
int32_t DuplicateSound(int32_t handle);
bool DeleteSound(int32_t handle);
// Every handle but the stream voices.
void DeleteAllSounds();
// Handles alive now (created, not deleted).
int CountSounds();

// Starts playing from the start, or from the current position (a stopped handle resumes).
bool PlaySound(int32_t handle, PlayMode mode, bool from_start = true);
bool StopSound(int32_t handle);
// 1 playing, 0 not, -1 no such handle.
int IsSoundPlaying(int32_t handle);

// 0..255, through the volume curve (255 is full level, 0 silence).
bool SetSoundVolume(int32_t handle, int volume);
int GetSoundVolume(int32_t handle);
// Playback frequency in Hz; -1 returns to the sound's own.
bool SetSoundFrequency(int32_t handle, int frequency);
// The frequency playback runs at now; the sound's own for a fresh handle. -1 when unknown.
int GetSoundFrequency(int32_t handle);
// Loop area in samples of the sound: a looping play returns to `start` when it reaches `end`
// (0: the end of the sound). Values past the end are clamped.
bool SetLoopSamples(int32_t handle, int64_t start, int64_t end);
bool SetLoopEndSamples(int32_t handle, int64_t end);
// `samples` counted at the rate of the part of the sound's file that holds its byte `byte`, as
// samples of the sound (the unit of the loop area and the length): each link of a chained Ogg
// Vorbis file counts its own samples, and the file plays at the highest of their rates. -1 when
// there is no such handle.
int64_t SoundSamplesOfFilePart(int32_t handle, size_t byte, int64_t samples);
// Loop from `ms` milliseconds to the end (clears a loop end).
bool SetLoopPositionMs(int32_t handle, int64_t ms);
// Play position in milliseconds (set takes effect at the next play from the current position,
// or at once while playing).
bool SetPlayPositionMs(int32_t handle, int64_t ms);
int64_t GetPlayPositionMs(int32_t handle);
int64_t GetSoundLengthMs(int32_t handle);
int64_t GetSoundLengthSamples(int32_t handle);

// The older volume curve (a gentle one) instead of the normal one.
void SetVolumeCurve(bool older);
// The linear gain the curve gives a volume of 0..255.
double VolumeGain(int volume, bool older);

// --- Stream voices (movie sound) ----------------------------------------------------------
int32_t OpenStreamVoice(int rate, int channels);
// Appends interleaved frames as far as the voice's room (two seconds) allows; the frames taken,
// 0 when the voice is gone. A playing voice plays them as soon as they arrive.
size_t PushStreamSamples(int32_t handle, const float* frames, size_t count);
size_t StreamQueuedFrames(int32_t handle);
// A linear gain (0 silence, 1 unchanged) on top of the voice's volume.
bool SetStreamGain(int32_t handle, double gain);
void CloseStreamVoice(int32_t handle);

// --- Output -------------------------------------------------------------------------------
// Opens the output (closing any previous one). kSdl opens the default SDL audio device (float
// stereo at its own rate, default buffer); false when it cannot be opened, and the output is
// then none. kHeadless renders at `rate` on demand.
bool OpenAudioOutput(AudioOutputKind kind, int rate = 48000);
void CloseAudioOutput();
AudioOutputKind CurrentAudioOutput();
int OutputRate();
// The SDL device's buffer in frames (0 without a device).
int OutputBufferFrames();

// Headless: renders `frames` frames now and returns them (interleaved stereo).
std::vector<float> RenderAudioFrames(size_t frames);
// Headless: renders up to the backend's clock; the samples are kept for TakeRenderedAudio when
// capturing is on (off by default, so a long headless run keeps nothing).
void RenderAudioToClock();
void SetAudioCapture(bool on);
std::vector<float> TakeRenderedAudio();

// Mixes `frames` stereo frames into `out` (overwriting it): the device callback's and the
// benchmarks' entry. Only one thread may call it at a time.
void MixAudio(float* out, size_t frames);

// Everything back to the first state: handles deleted, output closed, MIDI stopped.
void ResetAudio();

}  // namespace kit
