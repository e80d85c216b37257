#pragma once

// The MIDI player binding: the calls the sound manager, the start-up, the frame loop and the
// variable command make to play MIDI songs. The player is the kit's synthesizer (FluidSynth
// with a General MIDI sound font); "loading the player" starts it with the font that
// "Game.ini" names (SoundFont=...) or the system's default one. While it is not loaded every
// call does nothing, and those that answer give 15.
//
// Units: positions and lengths in milliseconds; tempo a factor of the song's own; volume
// -127 (silence) .. 0 (full) .. 127; key shift in semitones.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kit/system/module_failure.h"

// Begins loading the synthesizer's module (and FluidSynth's libraries) on a thread of its own,
// for a start that will load the player: the start goes on meanwhile, and LoadMidiPlayer waits
// only for what is left of the load.
void BeginLoadingMidiPlayer();
// 0 loaded (or loaded before); 1 the synthesizer's module could not be loaded, the sound font
// "Game.ini" names cannot be read, or no sound font was found (WhyMidiPlayerIsMissing says
// which). The module is loaded here, so that what is
// missing is known at the start; the font is read once the first song is loaded.
int LoadMidiPlayer();
// The font's read, begun by the first song loaded, waits from HoldMidiFontRead until
// ReleaseMidiFontRead: the start holds it until its first frame is on the screen.
void HoldMidiFontRead();
void ReleaseMidiFontRead();

// Why the last LoadMidiPlayer gave 1.
struct MidiPlayerMissing {
    // The module could not be loaded: why (trouble kNone when it loaded).
    kit::ModuleFailure module;
    // The module loaded, and no sound font was found.
    bool no_sound_font = false;
    // The module loaded, and the sound font "Game.ini" names (SoundFont=) cannot be read: its
    // path, the system's words for why, and the General MIDI font installed where the player
    // looks when no font is named (empty when none is). MIDI then stays off: the font the game
    // names is the one it is to sound with.
    std::string unreadable_font;
    std::string unreadable_reason;
    std::string installed_font;
};
MidiPlayerMissing WhyMidiPlayerIsMissing();
int OpenMidiDevice(int device);
int PlayMidi(int32_t song_id, int32_t position, int32_t key_shift);
void StopMidi();
void PauseMidi();
void RestartMidi();
void SetMidiTempo(float rate);
void SetMidiVolume(int32_t volume);
// The status block: the position (ms) is the little-endian integer at byte 8, 1 at byte 0
// while a song plays.
void GetMidiStatus(std::array<uint8_t, 20>& block);
int AddMidiFromMemory(const uint8_t* image, size_t size, int32_t song_id);
void DeleteMidiListItem(int32_t song_id);
void ClearMidiList();
// The song information block: the length (ms) is the little-endian integer at byte 4.
int GetMidiSongInfo(std::array<uint8_t, 36>& block, int32_t song_id);

// The result of a call that could not be made.
constexpr int kMidiCallMissing = 15;
// AddMidiFromMemory's result for an image that is no MIDI file the player can read.
constexpr int kMidiFileUnreadable = 1;
