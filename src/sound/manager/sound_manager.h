#pragma once

// The sound manager: the game's music (BGM), background sound (BGS) and sound effects (SE) on
// the kit's sound handles, and MIDI music through the MIDI player. Kinds: 0 BGM, 1 BGS, 2 SE,
// listed in the system database's types 1, 2 and 3, whose last 10 entries are the by-name
// slots. Kit handles in these tables: 0 is none.
//
// The record lives in the game state (Game().Part<SoundManager>()), so one reset of the game
// state resets it; the kit handles it names are deleted by ReplaceSoundManager. Nothing of it
// is saved: a saved game keeps the SystemState fields it writes (current numbers and names,
// master volumes, the volume, pitch and item 3 as played).

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Sound kinds.
constexpr int kSoundBgm = 0;
constexpr int kSoundBgs = 1;
constexpr int kSoundSe = 2;

struct SeQueueEntries {
    // One entry per queued or playing sound effect, in parallel arrays.
    std::vector<int32_t> handles;  // -1: a delayed stop command
    std::vector<int32_t> delays;   // ticks still to wait; -1 once started
    std::vector<int32_t> tags;     // 0 none; non-zero plays on its own duplicate handle
    size_t size() const { return handles.size(); }
    void Append(int32_t handle, int32_t delay, int32_t tag) {
        handles.push_back(handle);
        delays.push_back(delay);
        tags.push_back(tag);
    }
    void Erase(size_t i) {
        handles.erase(handles.begin() + static_cast<std::ptrdiff_t>(i));
        delays.erase(delays.begin() + static_cast<std::ptrdiff_t>(i));
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(i));
    }
    void Clear() {
        handles.clear();
        delays.clear();
        tags.clear();
    }
};

// One music channel, the BGM's or the BGS's: the sound heard now, the sound it replaced (faded
// out while this one fades in) and the volume fade between them. Levels are volume percents with
// the master volume applied.
struct MusicChannel {
    int32_t Handle = 0;
    int32_t OldHandle = 0;
    // Ticks left of the fade (-1: no fade runs) and its length.
    int32_t FadeCounter = -1;
    int32_t FadeTotal = -1;
    // The level the fade leads to, the level the replaced sound fades out from, and the level
    // this sound fades in from.
    int32_t Level = 100;
    int32_t OldLevel = 0;
    int32_t FadeFromLevel = 0;
    int32_t PitchPercent = 100;
};

struct SoundManager {
    std::array<std::map<int32_t, int32_t>, 3> NumberHandles;
    std::map<int32_t, int32_t> DefaultFrequencies;
    std::map<int32_t, int32_t> LoopStarts;
    std::map<int32_t, int32_t> LoopEnds;
    MusicChannel Bgm;
    MusicChannel Bgs;
    SeQueueEntries SeQueue;
    std::vector<int32_t> MidiMarks;
    uint8_t BgmIsMidi = 0;
    uint8_t OldBgmIsMidi = 0;
    uint8_t Preloaded = 0;
    int32_t MidiSongId = 0;
    std::vector<int32_t> ReplacedSeHandles;
    double VolumeScale = 2.5;

    // The channel of kSoundBgm or kSoundBgs.
    MusicChannel& Music(int kind) { return kind == kSoundBgm ? Bgm : Bgs; }
    const MusicChannel& Music(int kind) const { return kind == kSoundBgm ? Bgm : Bgs; }
    // Reads the handle of a number (0 when there is none).
    int32_t Handle(int kind, int32_t number) const;
    int32_t DefaultFrequency(int32_t handle) const;
    // The MIDI mark of a BGM number; numbers outside the table read 0 and are never written.
    int32_t MidiMark(int32_t number) const;
    void SetMidiMark(int32_t number, int32_t mark);
};

// Sounds loaded by file name: [0] BGM and BGS, [1] SE; keyed by DataFolderName + file name.
struct SoundNameMaps {
    std::array<std::map<std::string, int32_t>, 2> Maps;
};

SoundManager& TheSoundManager();
std::map<std::string, int32_t>& SoundNameMap(int kind);

// --- Playback (sound_playback.cpp) --------------------------------------------------------
// (The windows play their sound effects through PlaySeIfSet of presentation/windows.)
void PlaySound(int kind, int number, int fade, int position, int tag);
int PlaySoundByName(int kind, int fade, int loop_ms_or_key_shift, int volume, int pitch,
                    int position, const std::string& name);
void StopSe(int tag);
void UpdateSound();
bool ClearSeQueue();
int MidiVolumeCurve(int volume);
bool ResetSoundManager();
// Deletes every kit sound handle, builds a fresh manager over the old one and sizes its tables
// (every start and return to the title).
void ReplaceSoundManager();

// Changes the system values make to the current sounds. `live`: the value is set on the live
// SystemState (not on a saved copy). The master volumes themselves are stored by the caller
// (the system-value setter), raised to 0. `kind` is kSoundBgm or kSoundBgs.
void SetVolumePercent(int kind, int32_t v);
void SetPitchPercent(int kind, int32_t v);
void SetMasterVolume(int kind, int32_t v, bool live);

// The map music's volume step: the kind's fade restarts from the level heard now toward
// `target` (a running fade keeps its counter; otherwise a 3-tick fade begins).
void RestartVolumeFade(int kind, int32_t target);
// The play time of a sound file (through the file layer) in milliseconds, -1 when it cannot be
// loaded as a sound; the sound is released again.
int32_t SoundFileLengthMs(const std::string& path);

// Play position and total length in milliseconds of the current BGM (kind 0) or BGS (kind 1);
// a MIDI BGM through the MIDI player; 0 when none plays.
int32_t CurrentSoundPositionMs(int kind);
int32_t CurrentSoundLengthMs(int kind);

// --- Loading and release (sound_loading.cpp) ------------------------------------------------
bool LoadSoundByNumber(int kind, int number);
void PreloadSounds();
void LoadSoundByName(int kind, int slot, const std::string& name);
void ReadLoopTags(int32_t handle, const uint8_t* image, size_t size);
bool UnloadSound(int kind, int number);
void UnloadSoundHandle(int kind, int32_t handle);
bool ReleaseSounds(bool all);
void ForgetSoundName(const std::string& path);
int CountLoadedSounds();
bool ResizeSoundTables();
// The loaded sounds' names for the test-play overlay: numbered sounds by kind, then by name.
std::vector<std::string> LoadedSoundNames();

// The reset frame's replay of music played by file name: the entry appended to the system
// database and the handle entered under its number.
void AppendSoundEntry(int kind, int number, const std::string& name,
                      const std::array<int32_t, 3>& values);
void LoadKeptSoundByName(int kind, int number, const std::string& name);

// The list entry count of a kind (system database type kind + 1).
int32_t SoundListEntryCount(int kind);
