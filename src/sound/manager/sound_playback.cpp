// Playing the game's sounds: BGM and BGS with their cross-fades, the queue of sound effects
// with delays and tags, sounds played by file name through the by-name slots, the frame's
// sound step and the changes the system values make.

#include <algorithm>
#include <cmath>

#include "core/game_state.h"
#include "data/database/database.h"
#include "kit/audio/audio.h"
#include "kit/audio/midi.h"
#include "sound/manager/sound_context.h"
#include "sound/manager/sound_manager.h"
#include "sound/midi/midi_player.h"

namespace {

// A number of 0xffff given to PlaySound is read as -1, the stop request.
constexpr int kNumberReadAsStop = 0xffff;
// The count of by-name slots after each list's numbered entries; PlaySoundByName cycles through
// them with the append counter.
constexpr int kByNameSlots = 10;
// Returned by PlaySoundByName for INITIALIZE and for a by-name play that only changed the music
// already playing. Other plays return a slot number of 0 or more, or -1 on failure.
constexpr int kInitializeResult = -10;

// Truncates toward zero as a C cast does: 2.9 gives 2 and -2.9 gives -2.
int Trunc(double v) {
    return static_cast<int>(v);
}

// A list volume or pitch item of 0 means 100 percent.
int32_t PercentOr100(int32_t v) {
    return v == 0 ? 100 : v;
}

SystemState& State() {
    return Game().state;
}

SystemControl& Control() {
    return Game().control;
}

// The master volume percents of BGM, BGS and SE are SystemState's VolumeCorrections 0, 1 and 2.
int32_t BgmMaster() {
    return State().VolumeCorrections[0];
}

int32_t BgsMaster() {
    return State().VolumeCorrections[1];
}

int32_t SeMaster() {
    return State().VolumeCorrections[2];
}

int32_t Master(int kind) {
    return kind == kSoundBgm ? BgmMaster() : BgsMaster();
}

// The volume percent the system values gave the BGM or BGS.
int32_t& ControlVolume(int kind) {
    return kind == kSoundBgm ? Control().BgmValue : Control().BgsValue;
}

// What the saved game keeps of the current BGM or BGS: its number, its name and the volume,
// pitch and item 3 it was played with.
int32_t& CurrentNumber(int kind) {
    return kind == kSoundBgm ? State().BgmNumber : State().BgsNumber;
}

std::string& CurrentName(int kind) {
    return kind == kSoundBgm ? State().BgmName : State().BgsName;
}

std::array<int32_t, 3>& PlayedValues(int kind) {
    return kind == kSoundBgm ? State().BgmValues : State().BgsValues;
}

void SetFrequencyPercent(const SoundManager& m, int32_t handle, int32_t percent) {
    if (handle == 0) return;
    // A percent of the frequency recorded at load, computed in int64_t: 44100 at 150 gives 66150.
    kit::SetSoundFrequency(handle,
                           static_cast<int>(int64_t(m.DefaultFrequency(handle)) * percent / 100));
}

// Loop points of a sampled BGM or BGS at its start: the list's loop position in ms, or else the
// file's own loop start.
void SetLoopPoints(const SoundManager& m, int32_t handle, int32_t loop_ms, bool bgm) {
    if (loop_ms != 0) {
        kit::SetLoopPositionMs(handle, loop_ms);
    } else {
        auto start = m.LoopStarts.find(handle);
        // A tagged loop start of 0 counts as none, so the loop falls back to position 0 ms.
        if (start != m.LoopStarts.end() && start->second != 0) {
            kit::SetLoopSamples(handle, start->second, 0);
        } else {
            kit::SetLoopPositionMs(handle, 0);
        }
    }
    if (!bgm) return;
    auto end = m.LoopEnds.find(handle);
    if (end != m.LoopEnds.end() && end->second != 0) kit::SetLoopEndSamples(handle, end->second);
}

void StartLooping(int32_t handle, int position, bool restart) {
    // A position of 1 ms or more seeks and then plays. Position 0 restarts from the top only when
    // restart is set, and otherwise leaves the sound as it is.
    if (position >= 1) {
        kit::SetPlayPositionMs(handle, position);
        kit::PlaySound(handle, kit::PlayMode::kLoop, false);
    } else if (restart) {
        kit::PlaySound(handle, kit::PlayMode::kLoop, true);
    }
}

void RestartFade(MusicChannel& channel, int fade) {
    // Counter and total become fade + 1, so even fade 0 takes a step. Counter 1 draws the start of
    // the fade, EndFadeStep brings it to 0, the next step draws the full level, and the counter
    // then becomes -1.
    channel.FadeCounter = channel.FadeTotal = fade + 1;
}

// The channel's sound becomes `handle`, fading in to `level` while the one it replaces fades
// out from the level it had.
void FadeInChannel(MusicChannel& channel, int32_t handle, int32_t level, int fade) {
    channel.Handle = handle;
    channel.OldLevel = channel.Level;
    channel.Level = level;
    // FadeFromLevel 0 makes the new sound fade in from silence.
    channel.FadeFromLevel = 0;
    RestartFade(channel, fade);
}

// The channel plays nothing any more; its sound fades out from the level it had.
void SilenceChannel(MusicChannel& channel, int kind) {
    CurrentNumber(kind) = -1;
    channel.OldLevel = channel.Level;
    channel.Level = 0;
    channel.Handle = 0;
    channel.FadeFromLevel = 0;
    CurrentName(kind).clear();
}

// Number -1: the music stops, over `fade` ticks; without a fade a numbered sound is released at
// once.
void StopChannel(SoundManager& m, int kind, int fade) {
    MusicChannel& channel = m.Music(kind);
    const int32_t number = CurrentNumber(kind);
    if (kind == kSoundBgm) m.BgmIsMidi = 0;
    // Only a numbered list sound stopped without a fade is deleted here. By-name sounds and faded
    // stops stay as OldHandle, which the caller set to the old Handle, and EndFadeStep releases it
    // when the fade reaches 0.
    if (fade == 0 && number < SoundListCount(kind) && channel.Handle != 0) {
        kit::DeleteSound(channel.Handle);
        if (kind == kSoundBgm) m.DefaultFrequencies[channel.Handle] = 0;
        if (number >= 0) m.NumberHandles[static_cast<size_t>(kind)][number] = 0;
    }
    SilenceChannel(channel, kind);
    RestartFade(channel, fade);
}

// A sound that could not be loaded: the fade and the played values go on as if it played.
void KeepUnloadedSound(MusicChannel& channel, int kind, int fade, int32_t volume_item,
                       int32_t loop_ms_or_key_shift) {
    RestartFade(channel, fade);
    channel.Level = volume_item;
    PlayedValues(kind) = {volume_item, channel.PitchPercent, loop_ms_or_key_shift};
}

// The pitch a sampled sound starts with: `percent` of its own frequency, 0 for its own.
void StartPitch(const SoundManager& m, MusicChannel& channel, int32_t handle, int32_t percent) {
    if (percent != 0) {
        SetFrequencyPercent(m, handle, percent);
        channel.PitchPercent = percent;
    } else {
        kit::SetSoundFrequency(handle, -1);
        channel.PitchPercent = 100;
    }
}

void PlayBgm(SoundManager& m, int n, int fade, int position) {
    SystemState& state = State();
    SystemControl& control = Control();
    MusicChannel& bgm = m.Bgm;
    // The same number again does not restart the song. Only a non-zero position seeks (a MIDI song
    // restarts there), and the control volume is refreshed from the list; a repeated negative
    // number does nothing.
    if (n == state.BgmNumber) {
        if (n < 0) return;
        if (position != 0) {
            if (m.BgmIsMidi) {
                StopMidi();
                PlayMidi(m.MidiSongId, position, 0);
            } else {
                kit::StopSound(bgm.Handle);
                StartLooping(bgm.Handle, position, false);
            }
        }
        control.BgmValue = PercentOr100(SoundItem(kSoundBgm, n, 1));
        return;
    }
    // A sound still fading out from an earlier change is cut at once, unless it is the handle the
    // new number maps to, which is kept for reuse.
    if (bgm.OldHandle != 0 && bgm.OldHandle != m.Handle(kSoundBgm, n)) {
        kit::SetSoundVolume(bgm.OldHandle, 0);
        UnloadSoundHandle(kSoundBgm, bgm.OldHandle);
    }
    // A MIDI song still fading out stops now unless MIDI replaces it. The current MIDI state then
    // becomes the old state for the new fade.
    if (m.OldBgmIsMidi && !m.BgmIsMidi) StopMidi();
    m.OldBgmIsMidi = m.BgmIsMidi;
    bgm.OldHandle = bgm.Handle;
    if (n == -1) {
        StopChannel(m, kSoundBgm, fade);
        return;
    }
    // The number is stored before any load, so a failed load, a missing MIDI file, or MIDI while
    // it is disabled still count as the current BGM.
    state.BgmNumber = n;
    // Numbers below -1 are recorded and nothing plays.
    if (n < -1) return;
    const int32_t volume_item = SoundItem(kSoundBgm, n, 1);
    const int32_t pitch_item = SoundItem(kSoundBgm, n, 2);
    const int32_t loop_ms_or_key_shift = SoundItem(kSoundBgm, n, 3);
    if (m.MidiMark(n) == 1) {
        if (!MidiEnabled()) return;
        m.BgmIsMidi = 1;
        const int32_t p = PercentOr100(volume_item);
        // The handle stays 0 for MIDI, and the channel's Level drives the MIDI volume in
        // UpdateBgm; item 80 with master 50 gives Level 40.
        FadeInChannel(bgm, 0, p * BgmMaster() / 100, fade);
        SetMidiVolume(-127);
        bgm.PitchPercent = PercentOr100(pitch_item);
        // The pitch percent becomes a tempo factor, so 120 gives 1.2.
        SetMidiTempo(static_cast<float>(bgm.PitchPercent * 0.01));
        control.BgmValue = p;
        m.MidiSongId = n + 1;
        // The song id is number + 1, as PreloadSounds registered it, and item 3 is read as a key
        // shift clamped to ±24.
        PlayMidi(n + 1, position, std::clamp(loop_ms_or_key_shift, -24, 24));
        // A Level of 0, from master 0, starts the song paused.
        if (bgm.Level == 0) {
            PauseMidi();
            control.MidiPaused = 1;
        } else {
            control.MidiPaused = 0;
        }
        state.BgmName = SoundItemName(kSoundBgm, n);
        state.BgmValues = {p, bgm.PitchPercent, 0};
        return;
    }
    // Mark -1, a MIDI file PreloadSounds could not read, plays nothing.
    if (m.MidiMark(n) == -1) return;
    m.BgmIsMidi = 0;
    // One name-map entry of the replaced handle is dropped, so a later by-name play of that file
    // does not find it.
    if (bgm.OldHandle != 0) {
        auto& names = SoundNameMap(kSoundBgm);
        for (auto it = names.begin(); it != names.end(); ++it) {
            if (it->second == bgm.OldHandle) {
                names.erase(it);
                break;
            }
        }
    }
    if (!LoadSoundByNumber(kSoundBgm, n)) {
        KeepUnloadedSound(bgm, kSoundBgm, fade, volume_item, loop_ms_or_key_shift);
        return;
    }
    const int32_t h = m.Handle(kSoundBgm, n);
    // LoadSoundByNumber returns true without loading for by-name slot numbers, so the handle can
    // still be 0, and the BGM is then silenced.
    if (h == 0) {
        SilenceChannel(bgm, kSoundBgm);
        control.BgmValue = 0;
        return;
    }
    const int32_t p = PercentOr100(volume_item);
    FadeInChannel(bgm, h, p * BgmMaster() / 100, fade);
    control.BgmValue = p;
    SetLoopPoints(m, h, loop_ms_or_key_shift, true);
    // A BGM's negative pitch plays at its own frequency.
    StartPitch(m, bgm, h, std::max(pitch_item, 0));
    // A new handle starts silent and UpdateBgm fades it in. A handle reused from the replaced
    // sound keeps its volume and play position.
    if (h != bgm.OldHandle) kit::SetSoundVolume(h, 0);
    StartLooping(h, position, h != bgm.OldHandle);
    state.BgmName = SoundItemName(kSoundBgm, n);
    state.BgmValues = {p, bgm.PitchPercent, loop_ms_or_key_shift};
}

void PlayBgs(SoundManager& m, int n, int fade, int position) {
    SystemState& state = State();
    SystemControl& control = Control();
    MusicChannel& bgs = m.Bgs;
    // Unlike the BGM, repeating the current BGS number does nothing, not even a seek.
    if (n == state.BgsNumber) return;
    if (bgs.OldHandle != 0 && ((n >= 0 && bgs.OldHandle != m.Handle(kSoundBgs, n)) || n == -1)) {
        kit::SetSoundVolume(bgs.OldHandle, 0);
        UnloadSoundHandle(kSoundBgs, bgs.OldHandle);
    }
    bgs.OldHandle = bgs.Handle;
    if (n == -1) {
        StopChannel(m, kSoundBgs, fade);
        return;
    }
    // n is never -1 here, so the test only excludes numbers below -1 from loading.
    const bool loaded = n >= -1 && LoadSoundByNumber(kSoundBgs, n);
    // Numbers below -1, or a by-name slot with no handle, silence the channel, and the control
    // volume takes the last saved volume item.
    if (n < -1 || (loaded && m.Handle(kSoundBgs, n) == 0)) {
        SilenceChannel(bgs, kSoundBgs);
        RestartFade(bgs, fade);
        control.BgsValue = state.BgsValues[0];
        return;
    }
    const int32_t volume_item = SoundItem(kSoundBgs, n, 1);
    const int32_t pitch_item = SoundItem(kSoundBgs, n, 2);
    const int32_t loop_ms = SoundItem(kSoundBgs, n, 3);
    if (!loaded) {
        KeepUnloadedSound(bgs, kSoundBgs, fade, volume_item, loop_ms);
        return;
    }
    const int32_t h = m.Handle(kSoundBgs, n);
    state.BgsNumber = n;
    const int32_t p = PercentOr100(volume_item);
    // The BGS level is at least 1: item 1 with master 50 gives 0, which is raised to 1.
    FadeInChannel(bgs, h, std::max(1, p * BgsMaster() / 100), fade);
    control.BgsValue = p;
    SetLoopPoints(m, h, loop_ms, false);
    // The BGS takes a negative pitch item as it is, while the BGM floors it at 0.
    StartPitch(m, bgs, h, pitch_item);
    // The BGS always starts afresh, from the top or from the position, and is then set silent for
    // the fade-in.
    StartLooping(h, position, true);
    kit::SetSoundVolume(h, 0);
    state.BgsName = SoundItemName(kSoundBgs, n);
    state.BgsValues = {volume_item, bgs.PitchPercent, loop_ms};
}

void PlaySe(SoundManager& m, int n, int delay, int tag) {
    // Nothing is queued or played at an SE master of 0 or below. Here the fade argument is the
    // delay in ticks.
    if (SeMaster() <= 0) return;
    if (n >= 0) LoadSoundByNumber(kSoundSe, n);
    if (n == -1) {
        // A stop without delay runs at once; with a delay it is queued as a -1 handle entry.
        if (delay == 0) {
            StopSe(tag);
        } else {
            m.SeQueue.Append(-1, delay, tag);
        }
        return;
    }
    const int32_t base = m.Handle(kSoundSe, n);
    int32_t handle = base;
    // A tagged SE plays on a duplicate handle, so StopSe(tag) can stop and delete it alone. A
    // failed duplicate or a missing base is queued as -1.
    if (tag != 0) {
        handle = base != 0 ? kit::DuplicateSound(base) : -1;
        if (handle <= 0) handle = -1;
    }
    m.SeQueue.Append(handle, delay, tag);
    // The entry is queued even without a usable handle, but then no volume or pitch is set.
    if (handle <= 0) return;
    const int32_t volume_item = SoundItem(kSoundSe, n, 1);
    // A volume item of 0 means 100, and a non-zero item stays at least 1 after the master. Item 60
    // with master 50 gives 30, and VolumeScale 2.5 makes that 75 for the kit.
    const int32_t level =
        volume_item != 0 ? std::max(1, volume_item * SeMaster() / 100) : 100 * SeMaster() / 100;
    kit::SetSoundVolume(handle, Trunc(level * m.VolumeScale));
    const int32_t pitch_item = SoundItem(kSoundSe, n, 2);
    if (pitch_item != 0) {
        kit::SetSoundFrequency(
            handle, static_cast<int>(int64_t(m.DefaultFrequency(base)) * pitch_item / 100));
    } else {
        kit::SetSoundFrequency(handle, -1);
    }
}

// The MIDI volume of an outgoing song at fade step c of T.
void FadeOutMidi(const SoundManager& m, int c, int t) {
    // Maps the old level onto the MIDI scale as (OldLevel − 110) × 1.27 and lowers it by up to 127
    // as c falls. OldLevel 100, t 10 and c 5 give −12.7 − 63.5 = −76.2, which truncates to −76; at
    // c 0 the song stops.
    const int v = Trunc((m.Bgm.OldLevel - 110) * 1.27 - (t - c) * 127.0 / t);
    SetMidiVolume(MidiVolumeCurve(v));
    if (c == 0) StopMidi();
}

// The volume of a replaced sampled sound at fade step c of t.
int32_t FadingOutVolume(const SoundManager& m, const MusicChannel& channel, int c, int t) {
    // c/t of OldLevel, truncated, then times VolumeScale: OldLevel 80, c 3 and t 4 give 60, which
    // is 150 at scale 2.5.
    return Trunc(Trunc(double(c) / t * channel.OldLevel) * m.VolumeScale);
}

// The replaced sound fades out unless it is the sound heard now.
void FadeOutReplaced(const SoundManager& m, MusicChannel& channel, int c, int t) {
    // A replaced sound that has come back as the current one is no longer faded out.
    if (channel.OldHandle == channel.Handle) channel.OldHandle = 0;
    if (channel.OldHandle != 0)
        kit::SetSoundVolume(channel.OldHandle, FadingOutVolume(m, channel, c, t));
}

// The end of a fade step: a replaced sound is released once the fade is over.
void EndFadeStep(int kind, MusicChannel& channel, int c) {
    if (c == 0 && channel.OldHandle != 0) {
        UnloadSoundHandle(kind, channel.OldHandle);
        channel.OldHandle = 0;
    }
    // The counter falls by TicksPerFrame per step, stays at 0 for one step, then goes to -1, which
    // ends the steps UpdateSound runs. From 5 at 2 ticks per frame it goes 5, 3, 1, 0, -1.
    channel.FadeCounter =
        channel.FadeCounter <= 0 ? -1 : std::max(0, channel.FadeCounter - TicksPerFrame());
}

void UpdateBgm(SoundManager& m) {
    MusicChannel& bgm = m.Bgm;
    const int c = bgm.FadeCounter;
    const int t = std::max(1, bgm.FadeTotal);
    const double s = m.VolumeScale;
    // With the BGM stopped only the outgoing sound is faded. At c 0 a sampled one is stopped, and
    // EndFadeStep then releases it.
    if (State().BgmNumber == -1) {
        if (m.OldBgmIsMidi) {
            FadeOutMidi(m, c, t);
        } else if (bgm.OldHandle != 0) {
            kit::SetSoundVolume(bgm.OldHandle, FadingOutVolume(m, bgm, c, t));
            if (c == 0) kit::StopSound(bgm.OldHandle);
        }
    } else {
        if (m.OldBgmIsMidi && !m.BgmIsMidi) FadeOutMidi(m, c, t);
        if (!m.OldBgmIsMidi) FadeOutReplaced(m, bgm, c, t);
        if (m.BgmIsMidi) {
            SystemControl& control = Control();
            // The song pauses once the fade ends at level 0 or master 0, and it resumes when the
            // level is non-zero again.
            if ((bgm.Level == 0 || BgmMaster() == 0) && c == 0) {
                if (!control.MidiPaused) PauseMidi();
                control.MidiPaused = 1;
            } else {
                if (control.MidiPaused && bgm.Level != 0) {
                    control.MidiPaused = 0;
                    RestartMidi();
                }
                // Mixes the target level and FadeFromLevel by c/t and maps the result onto the
                // MIDI scale. Level 100, FadeFromLevel 0, t 4 and c 1 give 75, then (75 − 110) ×
                // 1.27 = −44.45, which truncates to −44.
                const int v =
                    Trunc((double(t - c) / t * bgm.Level + c * bgm.FadeFromLevel / t - 110) * 1.27);
                SetMidiVolume(MidiVolumeCurve(v));
            }
        } else if (bgm.Handle != 0) {
            // The same mix for a sampled BGM: t 4, c 1, Level 100 and FadeFromLevel 0 give 75,
            // which is 187 at scale 2.5.
            kit::SetSoundVolume(
                bgm.Handle,
                Trunc((Trunc(double(t - c) / t * bgm.Level) + c * bgm.FadeFromLevel / t) * s));
        }
    }
    EndFadeStep(kSoundBgm, bgm, c);
}

void UpdateBgs(SoundManager& m) {
    MusicChannel& bgs = m.Bgs;
    const int c = bgs.FadeCounter;
    const int t = std::max(1, bgs.FadeTotal);
    const double s = m.VolumeScale;
    FadeOutReplaced(m, bgs, c, t);
    if (bgs.Handle != 0) {
        kit::SetSoundVolume(
            bgs.Handle,
            Trunc(Trunc(double(t - c) / t * bgs.Level + c * bgs.FadeFromLevel / t) * s));
    }
    EndFadeStep(kSoundBgs, bgs, c);
}

void UpdateSeQueue(SoundManager& m) {
    SeQueueEntries& q = m.SeQueue;
    // Starts the entries whose delay has reached 0. Any entry's handle that does not report
    // playing (1) is stopped first, including -1 and 0 entries.
    for (size_t i = 0; i < q.size(); ++i) {
        const int32_t handle = q.handles[i];
        if (kit::IsSoundPlaying(handle) != 1) kit::StopSound(handle);
        if (q.delays[i] != 0) continue;
        // A due stop command runs StopSe(tag), which erases entries from this queue, so the pass
        // ends there.
        if (handle == -1) {
            StopSe(q.tags[i]);
            break;
        }
        kit::PlaySound(handle, kit::PlayMode::kOnce, true);
    }
    for (size_t i = 0; i < q.size();) {
        const int32_t handle = q.handles[i];
        // A delay below 0 marks a started entry. Once it is silent, a tagged duplicate is deleted,
        // and the handle then goes to UnloadSoundHandle, which keeps it while another queued entry
        // holds it.
        if (q.delays[i] < 0 && kit::IsSoundPlaying(handle) != 1) {
            if (q.tags[i] != 0) {
                kit::StopSound(handle);
                kit::DeleteSound(handle);
            }
            q.Erase(i);
            UnloadSoundHandle(kSoundSe, handle);
            continue;
        }
        ++i;
    }
    // A delay of 0 (just started) becomes -1, and positive delays fall by TicksPerFrame down to 0.
    // From 5 at 2 ticks it goes 3, 1, 0, and then -1 after the play.
    for (int32_t& delay : q.delays) delay = delay <= 0 ? -1 : std::max(0, delay - TicksPerFrame());
}

// Numbers 0xffff and fades below 0 as the commands mean them.
void ResetFields(SoundManager& m) {
    // Every field returns to its default except the MIDI marks and OldBgmIsMidi, which are carried
    // over.
    const uint8_t old_midi = m.OldBgmIsMidi;
    std::vector<int32_t> marks = std::move(m.MidiMarks);
    m = SoundManager{};
    m.MidiMarks = std::move(marks);
    m.OldBgmIsMidi = old_midi;
}

}  // namespace

void PlaySound(int kind, int number, int fade, int position, int tag) {
    SoundManager& m = TheSoundManager();
    if (kind < kSoundBgm || kind > kSoundSe) return;
    // With the kind off, BGM and BGS still record numbers from -1 up as current in SystemState,
    // while an SE is dropped.
    if (!SoundKindOn(kind)) {
        if (kind != kSoundSe && number >= -1) CurrentNumber(kind) = number;
        return;
    }
    if (number == kNumberReadAsStop) number = -1;
    if (!m.Preloaded) PreloadSounds();
    // Negative fades, or SE delays, become 0.
    fade = std::max(fade, 0);
    if (kind == kSoundBgm) {
        PlayBgm(m, number, fade, position);
    } else if (kind == kSoundBgs) {
        PlayBgs(m, number, fade, position);
    } else {
        PlaySe(m, number, fade, tag);
    }
}

void StopSe(int tag) {
    SoundManager& m = TheSoundManager();
    SeQueueEntries& q = m.SeQueue;
    for (size_t i = 0; i < q.size();) {
        // Tag -1 removes every queued entry, and any other tag removes only entries with that tag,
        // deleting the duplicates of tagged entries.
        if (tag == -1 || q.tags[i] == tag) {
            kit::StopSound(q.handles[i]);
            if (q.tags[i] != 0) kit::DeleteSound(q.handles[i]);
            q.Erase(i);
            continue;
        }
        ++i;
    }
    // Tags 0 and -1 also stop every numbered SE and the SEs whose by-name slot was reused while
    // they played.
    if (tag != 0 && tag != -1) return;
    for (int32_t n = 0; n < SoundListCount(kSoundSe); ++n) {
        const int32_t handle = m.Handle(kSoundSe, n);
        if (handle != 0) kit::StopSound(handle);
    }
    for (int32_t handle : m.ReplacedSeHandles) {
        if (kit::IsSoundPlaying(handle) == 1) kit::StopSound(handle);
    }
    m.ReplacedSeHandles.clear();
}

void UpdateSound() {
    // A sound font that finished loading takes over the song asked for meanwhile.
    kit::PollMidiSynth();
    kit::RenderAudioToClock();
    SoundManager& m = TheSoundManager();
    // VolumeScale follows the data version: 2.5 above 210, otherwise 1.0.
    m.VolumeScale = DataVersion() > 210 ? 2.5 : 1.0;
    // A channel is stepped only while its fade counter is not -1.
    if (m.Bgm.FadeCounter != -1) UpdateBgm(m);
    if (m.Bgs.FadeCounter != -1) UpdateBgs(m);
    UpdateSeQueue(m);
}

bool ClearSeQueue() {
    TheSoundManager().SeQueue.Clear();
    return true;
}

int MidiVolumeCurve(int volume) {
    // Above 210, volumes below −110 lose half their excess, so −150 gives −150 − (−40)/2 = −130.
    // Otherwise negative volumes are halved, so −40 gives −20.
    if (DataVersion() > 210) return volume < -110 ? volume - (volume + 110) / 2 : volume;
    return volume <= 0 ? volume / 2 : volume;
}

bool ResetSoundManager() {
    // The tables are sized first, then every sound is deleted, then the fields are cleared while
    // the MIDI marks are kept.
    ResizeSoundTables();
    ReleaseSounds(true);
    ResetFields(TheSoundManager());
    SoundNameMap(kSoundBgm).clear();
    SoundNameMap(kSoundSe).clear();
    return true;
}

void ReplaceSoundManager() {
    // Unlike ResetSoundManager, the MIDI marks are rebuilt as zeros; Preloaded is back at 0 in
    // both.
    kit::DeleteAllSounds();
    TheSoundManager() = SoundManager{};
    SoundNameMap(kSoundBgm).clear();
    SoundNameMap(kSoundSe).clear();
    ResizeSoundTables();
}

int PlaySoundByName(int kind, int fade, int loop_ms_or_key_shift, int volume, int pitch,
                    int position, const std::string& name_given) {
    SoundManager& m = TheSoundManager();
    if (kind < kSoundBgm || kind > kSoundSe) return -1;
    if (name_given == "INITIALIZE") {
        // INITIALIZE stops both channels without a fade and resets the manager.
        PlaySound(kSoundBgm, -1, 0, 0, -1);
        PlaySound(kSoundBgs, -1, 0, 0, -1);
        ResetSoundManager();
        return kInitializeResult;
    }
    SystemControl& control = Control();
    control.LastByNameVolume = volume;
    // The slot cycles over the 10 by-name entries after the list: a list count of 50 with counter
    // 3 gives slot 53.
    const int32_t slot = SoundListCount(kind) + SoundAppendCounter(kind);
    Database& db = SystemDB();
    if (DbDataCount(db, kind + 1) <= slot) SetDbDataCount(db, kind + 1, slot + 1);
    std::string name = name_given;
    name.erase(std::remove(name.begin(), name.end(), '\r'), name.end());
    const size_t first_feed = name.find('\n');
    // Fails on an empty name or on a first line of 0 or 1 characters.
    if (name.empty() || first_feed == 0 || first_feed == 1) return -1;
    // Further lines: volume, pitch, loop position or key shift (the rest of the name).
    std::string file = name.substr(0, first_feed);
    if (first_feed != std::string::npos) {
        std::vector<std::string> lines;
        size_t at = first_feed + 1;
        // Reads up to three lines after the file name; the third takes the rest of the text, line
        // feeds included.
        for (int line = 0; line < 3; ++line) {
            if (at > name.size()) break;
            const size_t end = line == 2 ? std::string::npos : name.find('\n', at);
            lines.push_back(
                name.substr(at, end == std::string::npos ? std::string::npos : end - at));
            if (end == std::string::npos) break;
            at = end + 1;
        }
        // Parses a leading integer after blanks and a sign and stops at the first non-digit. The
        // magnitude is capped at 0x7FFFFFFF, no digits give 0, and " -75x" gives −75.
        auto number = [](const std::string& text) {
            size_t i = 0;
            while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
            bool negative = false;
            if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
            int64_t v = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                v = std::min<int64_t>(v * 10 + (text[i++] - '0'), 0x7FFFFFFF);
            }
            return static_cast<int>(negative ? -v : v);
        };
        if (lines.size() > 0) volume = number(lines[0]);
        if (lines.size() > 1) pitch = number(lines[1]);
        if (lines.size() > 2) loop_ms_or_key_shift = number(lines[2]);
        control.LastByNameVolume = volume;
    }
    const std::string path = DataFolderName() + file;
    if (position != 0) ForgetSoundName(path);
    LoadSoundByName(kind, slot, file);
    auto& names = SoundNameMap(kind);
    auto found = names.find(path);
    const int32_t h = found == names.end() ? 0 : found->second;
    SystemState& state = State();
    // The music playing now, played again: only its volume, pitch and position change.
    const bool bgm_again =
        kind == kSoundBgm && (m.BgmIsMidi ? file == state.BgmName : h != 0 && h == m.Bgm.Handle);
    if (bgm_again || (kind == kSoundBgs && h == m.Bgs.Handle)) {
        MusicChannel& channel = m.Music(kind);
        channel.FadeFromLevel = channel.OldLevel = channel.Level;
        // At least one fade step from the level heard now; fade 0 gives counter 1.
        channel.FadeCounter = channel.FadeTotal = std::max(1, fade + 1);
        channel.PitchPercent = pitch;
        // The level is the volume times the master, so 80 and 50 give 40; the pitch is stored as
        // given.
        channel.Level = volume * Master(kind) / 100;
        if (kind == kSoundBgm && m.BgmIsMidi) {
            SetMidiTempo(static_cast<float>(pitch * 0.01));
            if (position != 0) {
                StopMidi();
                PlayMidi(m.MidiSongId, position, 0);
            }
        } else {
            // A BGS keeps its position.
            if (kind == kSoundBgm && position != 0) {
                kit::StopSound(channel.Handle);
                StartLooping(channel.Handle, position, false);
            }
            SetFrequencyPercent(m, channel.Handle, pitch);
        }
        PlayedValues(kind)[0] = channel.Level;
        PlayedValues(kind)[1] = channel.PitchPercent;
        return kInitializeResult;
    }
    if (kind == kSoundSe) {
        // An SE still playing in the slot about to be reused is remembered once, so that StopSe
        // can still stop it.
        const int32_t previous = m.Handle(kSoundSe, slot);
        if (previous != 0 && kit::IsSoundPlaying(previous) != 0 &&
            std::find(m.ReplacedSeHandles.begin(), m.ReplacedSeHandles.end(), previous) ==
                m.ReplacedSeHandles.end()) {
            m.ReplacedSeHandles.push_back(previous);
        }
    }
    // The slot takes the handle, or 0 when the load failed or went to the MIDI player.
    m.NumberHandles[static_cast<size_t>(kind)][slot] = h;
    DbSetString(db, kind + 1, slot, 0, file);
    DbSetInt(db, kind + 1, slot, 1, volume);
    DbSetInt(db, kind + 1, slot, 2, pitch);
    if (kind != kSoundSe) DbSetInt(db, kind + 1, slot, 3, loop_ms_or_key_shift);
    int32_t& counter = SoundAppendCounter(kind);
    // The slot before the counter's, with wrap-around: counter 3 uses count + 3 now and blanks
    // count + 2, and counter 0 blanks count + 9.
    const int32_t previous_slot =
        SoundListCount(kind) + ((counter % kByNameSlots) + kByNameSlots - 1) % kByNameSlots;
    if (previous_slot != slot) DbSetString(db, kind + 1, previous_slot, 0, "");
    counter = (counter + 1) % kByNameSlots;
    return slot;
}

void SetVolumePercent(int kind, int32_t v) {
    MusicChannel& channel = TheSoundManager().Music(kind);
    PlayedValues(kind)[0] = v;
    ControlVolume(kind) = v;
    // A 3-tick fade starts only when none runs; a running fade keeps its counter but now starts
    // from the old target level.
    if (channel.FadeCounter < 0) channel.FadeCounter = channel.FadeTotal = 3;
    channel.FadeFromLevel = channel.Level;
    channel.Level = v * Master(kind) / 100;
}

void SetPitchPercent(int kind, int32_t v) {
    SoundManager& m = TheSoundManager();
    MusicChannel& channel = m.Music(kind);
    channel.PitchPercent = v;
    if (kind == kSoundBgm && m.BgmIsMidi) {
        SetMidiTempo(static_cast<float>(v * 0.01));
    } else {
        SetFrequencyPercent(m, channel.Handle, v);
    }
}

void SetMasterVolume(int kind, int32_t v, bool live) {
    if (!live) return;
    MusicChannel& channel = TheSoundManager().Music(kind);
    // With no fade running, a one-step fade at counter 0 applies the new level on the next
    // UpdateSound.
    if (channel.FadeCounter < 0) {
        channel.FadeTotal = 1;
        channel.FadeCounter = 0;
    }
    // The new master times the control volume: master 50 with volume 80 gives 40.
    channel.Level = v * ControlVolume(kind) / 100;
}

void RestartVolumeFade(int kind, int32_t target) {
    MusicChannel& channel = TheSoundManager().Music(kind);
    int32_t now = channel.Level;
    if (channel.FadeCounter >= 0) {
        const int t = std::max(1, channel.FadeTotal);
        // The level heard now, by the same mix UpdateBgs uses: t 3, counter 2, Level 90 and
        // FadeFromLevel 30 give 30 + 20 = 50.
        now = Trunc(double(t - channel.FadeCounter) / t * channel.Level) +
              channel.FadeCounter * channel.FadeFromLevel / t;
    } else {
        channel.FadeCounter = channel.FadeTotal = 3;
    }
    channel.FadeFromLevel = now;
    channel.Level = target;
}

int32_t SoundFileLengthMs(const std::string& path) {
    kit::SoundBytes image = ReadSoundFile(path);
    if (!image) return -1;
    const int32_t handle =
        kit::CreateSoundFromBytes(std::move(image), kit::SoundStorage::kCompressed);
    // The handle exists only to measure the length and is deleted right after. The length is
    // clamped to the int32_t range, with −1 as its floor.
    if (handle <= 0) return -1;
    const int64_t length = kit::GetSoundLengthMs(handle);
    kit::DeleteSound(handle);
    return static_cast<int32_t>(std::clamp<int64_t>(length, -1, 0x7FFFFFFF));
}

int32_t CurrentSoundPositionMs(int kind) {
    const SoundManager& m = TheSoundManager();
    if (CurrentNumber(kind) < 0) return 0;
    if (kind == kSoundBgm && m.BgmIsMidi) {
        std::array<uint8_t, 20> block{};
        GetMidiStatus(block);
        // The position is read as a little-endian 32-bit value from bytes 8..11 of the MIDI status
        // block.
        return static_cast<int32_t>(uint32_t(block[8]) | uint32_t(block[9]) << 8 |
                                    uint32_t(block[10]) << 16 | uint32_t(block[11]) << 24);
    }
    const int32_t handle = m.Music(kind).Handle;
    if (handle == 0) return 0;
    return static_cast<int32_t>(std::max<int64_t>(0, kit::GetPlayPositionMs(handle)));
}

int32_t CurrentSoundLengthMs(int kind) {
    const SoundManager& m = TheSoundManager();
    if (CurrentNumber(kind) < 0) return 0;
    if (kind == kSoundBgm && m.BgmIsMidi) {
        std::array<uint8_t, 36> block{};
        GetMidiSongInfo(block, m.MidiSongId);
        // The length is read as a little-endian 32-bit value from bytes 4..7 of the song's info
        // block.
        return static_cast<int32_t>(uint32_t(block[4]) | uint32_t(block[5]) << 8 |
                                    uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24);
    }
    const int32_t handle = m.Music(kind).Handle;
    if (handle == 0) return 0;
    return static_cast<int32_t>(std::max<int64_t>(0, kit::GetSoundLengthMs(handle)));
}
