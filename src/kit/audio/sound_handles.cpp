// The game thread's side of sound handles: creation, play state and settings, each change
// handed to the mixer as a request.

#include <algorithm>
#include <cmath>

#include "kit/audio/audio.h"
#include "kit/audio/audio_system.h"
#include "kit/audio/played_length.h"
#include "kit/audio/rate_convert.h"

namespace kit {

namespace {

// Decoded effects longer than this are refused (10 minutes at 48 kHz).
constexpr int64_t kMaxDecodedFrames = int64_t(48000) * 600;

AudioCommand CommandFor(AudioCommand::Op op, const SoundHandleInfo& info) {
    AudioCommand command;
    command.op = op;
    command.voice = info.voice;
    return command;
}

void SendGain(const SoundHandleInfo& info) {
    AudioCommand command = CommandFor(AudioCommand::Op::kGain, info);
    command.c = VolumeGain(info.volume, Audio().older_curve) * info.stream_gain;
    Audio().Send(command);
}

int64_t MsToFrames(int64_t ms, int rate) {
    return ms * int64_t(rate) / 1000;
}

// Frames of the file clamped to its length.
int64_t ClampToLength(int64_t frame, const SoundHandleInfo& info) {
    frame = std::max<int64_t>(frame, 0);
    if (info.data && info.data->file_frames > 0) frame = std::min(frame, info.data->file_frames);
    return frame;
}

// The rate of the frames the voice plays (the file's, or the output's when converted at load).
int PlayedRate(const SoundHandleInfo& info) {
    return info.data ? info.data->rate : info.rate;
}

// A frame of the file as the voice counts it.
int64_t PlayedFrame(int64_t frame, const SoundHandleInfo& info) {
    return FrameAtRate(frame, info.rate, PlayedRate(info));
}

void SendLoop(const SoundHandleInfo& info) {
    AudioCommand command = CommandFor(AudioCommand::Op::kLoop, info);
    command.a = PlayedFrame(info.loop_start, info);
    command.b = PlayedFrame(info.loop_end, info);
    Audio().Send(command);
}

std::unique_ptr<Voice> NewVoice(const std::shared_ptr<const SoundData>& data,
                                const std::shared_ptr<VoiceStatus>& status) {
    std::unique_ptr<Decoder> decoder;
    if (data->storage == SoundStorage::kCompressed) {
        decoder = OpenDecoder(data->bytes);
        if (!decoder) return nullptr;
    }
    const int channels = decoder ? decoder->channels() : 0;
    auto voice = std::make_unique<Voice>(data, std::move(decoder), status);
    if (channels > 0) {
        // Else the voice moves a decoder that cannot seek itself.
        if (auto job = Audio().RewindJobFor(data->bytes, channels)) voice->SetRewindJob(job);
    }
    return voice;
}

}  // namespace

double VolumeGain(int volume, bool older) {
    if (volume <= 0) return 0.0;
    if (volume >= 255) return 1.0;
    // Attenuation in hundredths of a decibel: 100 x factor x log10(v / 255), at most -100 dB.
    const double factor = older ? 10.0 : 50.0;
    const double hundredths = std::max(-10000.0, 100.0 * factor * std::log10(volume / 255.0));
    return std::pow(10.0, hundredths / 2000.0);
}

void SetVolumeCurve(bool older) {
    AudioSystem& audio = Audio();
    if (audio.older_curve == older) return;
    audio.older_curve = older;
    // Every handle takes the new curve at its present volume.
    for (int32_t handle : audio.Handles()) SendGain(*audio.Find(handle));
}

int32_t CreateSoundFromMemory(const uint8_t* data, size_t size, SoundStorage storage) {
    if (data == nullptr || size == 0) return kNoSound;
    return CreateSoundFromBytes(std::make_shared<const std::vector<uint8_t>>(data, data + size),
                                storage);
}

int32_t CreateSoundFromBytes(SoundBytes bytes, SoundStorage storage) {
    if (!bytes || bytes->empty()) return kNoSound;
    auto sound = std::make_shared<SoundData>();
    sound->storage = storage;
    if (storage == SoundStorage::kDecoded) {
        DecodedSound decoded;
        if (!DecodeWholeSound(bytes, decoded, kMaxDecodedFrames)) return kNoSound;
        if (decoded.channels < 1 || decoded.rate <= 0) return kNoSound;
        sound->file_rate = sound->rate = decoded.rate;
        sound->channels = decoded.channels;
        sound->file_frames = sound->frames = decoded.frames();
        sound->part_rates = std::move(decoded.part_rates);
        sound->pcm = std::move(decoded.samples);
        // A decoded sound is converted to the output's rate once, here, with a band-limited
        // filter; played at its own frequency it is then copied sample for sample. Without an
        // output nothing is heard and nothing is converted (should an output open later, the
        // mixer's interpolation plays it at that output's rate).
        const AudioSystem& audio = Audio();
        if (audio.output != AudioOutputKind::kNone && sound->rate != audio.rate) {
            sound->pcm = ConvertRate(sound->pcm, sound->channels, sound->rate, audio.rate);
            sound->rate = audio.rate;
            sound->frames = int64_t(sound->pcm.size()) / sound->channels;
        }
    } else {
        std::unique_ptr<Decoder> probe = OpenDecoder(bytes);
        if (!probe) return kNoSound;
        sound->file_rate = sound->rate = probe->rate();
        sound->channels = probe->channels();
        sound->file_frames = sound->frames = probe->length();
        sound->part_rates = probe->part_rates();
        sound->bytes = bytes;
    }
    auto status = std::make_shared<VoiceStatus>();
    std::shared_ptr<const SoundData> shared = sound;
    std::unique_ptr<Voice> voice = NewVoice(shared, status);
    if (!voice) return kNoSound;
    SoundHandleInfo info;
    info.data = shared;
    info.status = status;
    info.rate = sound->file_rate;
    return Audio().AddHandle(std::move(info), voice.release());
}

int32_t DuplicateSound(int32_t handle) {
    SoundHandleInfo* source = Audio().Find(handle);
    if (source == nullptr || !source->data) return kNoSound;
    auto status = std::make_shared<VoiceStatus>();
    std::unique_ptr<Voice> voice = NewVoice(source->data, status);
    if (!voice) return kNoSound;
    SoundHandleInfo info;
    info.data = source->data;
    info.status = status;
    info.rate = source->rate;
    const int32_t copy = Audio().AddHandle(std::move(info), voice.release());
    // The duplicate starts with the source's volume and frequency.
    SoundHandleInfo* made = Audio().Find(copy);
    made->volume = Audio().Find(handle)->volume;
    made->frequency = Audio().Find(handle)->frequency;
    SendGain(*made);
    AudioCommand command = CommandFor(AudioCommand::Op::kFrequency, *made);
    command.a = made->frequency;
    Audio().Send(command);
    return copy;
}

bool DeleteSound(int32_t handle) {
    if (Audio().Find(handle) == nullptr) return false;
    Audio().RemoveHandle(handle);
    return true;
}

void DeleteAllSounds() {
    AudioSystem& audio = Audio();
    for (int32_t handle : audio.Handles()) {
        if (!audio.Find(handle)->ring) audio.RemoveHandle(handle);
    }
}

int CountSounds() {
    return Audio().Count();
}

bool PlaySound(int32_t handle, PlayMode mode, bool from_start) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return false;
    info->playing = true;
    info->looping = mode == PlayMode::kLoop;
    ++info->play;
    if (from_start) info->status->position.store(0, std::memory_order_relaxed);
    AudioCommand command = CommandFor(AudioCommand::Op::kPlay, *info);
    command.a = mode == PlayMode::kLoop ? 1 : 0;
    command.b = from_start ? 1 : 0;
    command.play = info->play;
    Audio().Send(command);
    return true;
}

bool StopSound(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return false;
    info->playing = false;
    Audio().Send(CommandFor(AudioCommand::Op::kStop, *info));
    return true;
}

int IsSoundPlaying(int32_t handle) {
    AudioSystem& audio = Audio();
    SoundHandleInfo* info = audio.Find(handle);
    if (info == nullptr) return -1;
    if (!info->playing) return 0;
    if (info->ring) return 1;
    // Without an output nothing advances: a sound played once counts as over at once.
    if (audio.output == AudioOutputKind::kNone && !info->looping) return 0;
    return info->status->ended_play.load(std::memory_order_acquire) == info->play ? 0 : 1;
}

bool SetSoundVolume(int32_t handle, int volume) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return false;
    volume = std::clamp(volume, 0, 255);
    if (info->volume == volume) return true;
    info->volume = volume;
    SendGain(*info);
    return true;
}

int GetSoundVolume(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    return info == nullptr ? -1 : info->volume;
}

bool SetSoundFrequency(int32_t handle, int frequency) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return false;
    // Frequencies outside what a resampler can take are held at its limits.
    frequency = frequency <= 0 ? -1 : std::clamp(frequency, 100, 1000000);
    if (info->frequency == frequency) return true;
    info->frequency = frequency;
    AudioCommand command = CommandFor(AudioCommand::Op::kFrequency, *info);
    command.a = frequency;
    Audio().Send(command);
    return true;
}

int GetSoundFrequency(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return -1;
    return info->frequency > 0 ? info->frequency : info->rate;
}

bool SetLoopSamples(int32_t handle, int64_t start, int64_t end) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return false;
    info->loop_start = ClampToLength(start, *info);
    info->loop_end = ClampToLength(end, *info);
    SendLoop(*info);
    return true;
}

int64_t SoundSamplesOfFilePart(int32_t handle, size_t byte, int64_t samples) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr) return -1;
    int rate = info->rate;
    if (info->data) {
        for (const PartRate& part : info->data->part_rates) {
            if (part.begin > byte) break;
            rate = part.rate;
        }
    }
    return FrameAtRate(samples, rate, info->rate);
}

bool SetLoopEndSamples(int32_t handle, int64_t end) {
    SoundHandleInfo* info = Audio().Find(handle);
    return info != nullptr && SetLoopSamples(handle, info->loop_start, end);
}

bool SetLoopPositionMs(int32_t handle, int64_t ms) {
    SoundHandleInfo* info = Audio().Find(handle);
    return info != nullptr && SetLoopSamples(handle, MsToFrames(ms, info->rate), 0);
}

bool SetPlayPositionMs(int32_t handle, int64_t ms) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || info->ring) return false;
    // A time falls on the played frames directly (not through the file's coarser samples).
    int64_t frame = std::max<int64_t>(MsToFrames(ms, PlayedRate(*info)), 0);
    if (info->data && info->data->frames > 0) frame = std::min(frame, info->data->frames);
    info->status->position.store(frame, std::memory_order_relaxed);
    AudioCommand command = CommandFor(AudioCommand::Op::kPosition, *info);
    command.a = frame;
    Audio().Send(command);
    return true;
}

int64_t GetPlayPositionMs(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || PlayedRate(*info) <= 0) return -1;
    return info->status->position.load(std::memory_order_relaxed) * 1000 / PlayedRate(*info);
}

namespace {

// The frames the sound plays at the file's rate. A decoded sound holds them; a compressed one's
// header may give no total, or more than its data holds, so they are counted once, when a game
// first asks (loading music costs nothing more, and a header that holds true costs one seek).
int64_t PlayedFrames(SoundHandleInfo& info) {
    if (info.data->storage == SoundStorage::kDecoded) return info.data->file_frames;
    if (info.played_frames < 0) info.played_frames = CountPlayedFrames(info.data->bytes);
    return info.played_frames;
}

}  // namespace

int64_t GetSoundLengthSamples(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || !info->data) return -1;
    return PlayedFrames(*info);
}

int64_t GetSoundLengthMs(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || !info->data || info->rate <= 0) return -1;
    return PlayedFrames(*info) * 1000 / info->rate;
}

int32_t OpenStreamVoice(int rate, int channels) {
    if (rate < 1000 || rate > 384000 || channels < 1 || channels > 8) return kNoSound;
    auto status = std::make_shared<VoiceStatus>();
    // Two seconds of room: a producer keeps a lead of a fraction of that.
    auto ring = std::make_shared<StreamRing>(size_t(rate) * 2, channels);
    auto voice = std::make_unique<Voice>(rate, channels, ring, status);
    SoundHandleInfo info;
    info.status = status;
    info.ring = ring;
    info.rate = rate;
    info.playing = true;
    info.looping = true;
    return Audio().AddHandle(std::move(info), voice.release());
}

size_t PushStreamSamples(int32_t handle, const float* frames, size_t count) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || !info->ring) return 0;
    return info->ring->Write(frames, count);
}

bool SetStreamGain(int32_t handle, double gain) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info == nullptr || !info->ring) return false;
    gain = std::clamp(gain, 0.0, 1.0);
    if (info->stream_gain == gain) return true;
    info->stream_gain = gain;
    SendGain(*info);
    return true;
}

size_t StreamQueuedFrames(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    return info == nullptr || !info->ring ? 0 : info->ring->Queued();
}

void CloseStreamVoice(int32_t handle) {
    SoundHandleInfo* info = Audio().Find(handle);
    if (info != nullptr && info->ring) Audio().RemoveHandle(handle);
}

}  // namespace kit
