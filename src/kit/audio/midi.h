#pragma once

// The MIDI synthesizer: Standard MIDI Files played by FluidSynth (in the MIDI module, loaded
// with the sound font: kit/audio/midi_module.h) with a General MIDI sound font, rendered into
// the mixer beside the sound handles. Songs are registered from file images under a song id and
// played by id; one song plays at a time, looping.
//
// Units: positions and lengths in milliseconds, key shift in semitones (drums are not
// shifted), tempo as a factor of the file's own tempo, volume as the sound manager computes
// it (-127 silence, 0 full level, linear in between; above 0 louder, up to +127 for double).
// Game thread only; requests reach the mixer through its queue.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// Starts the synthesizer with the sound font at `font_path`, or, when that is empty, with the
// first General MIDI font found in the system's sound-font folders. False when no font or no
// MIDI module loads (MIDI then stays off). Starting again is harmless.
bool StartMidiSynth(const std::string& font_path);
// The same start with the font read on a thread of its own, so that the caller does not wait for
// it: false at once when there is no font file, otherwise true, and the synthesizer counts as
// started. The font (and the MIDI module) is read once the first song is added, so a game that
// never plays one never reads it. Songs may be played meanwhile; a song asked for before the font
// is ready starts at the position asked for once it is (with the tempo, volume and pause asked for
// meanwhile), and its position reads that start until then. A font that then fails to load
// (or whose load needs more memory than can be had) leaves MIDI off, as if it had never
// started, and the error output says why.
bool StartMidiSynthInBackground(const std::string& font_path);
// Held, the font read that an added song begins waits until it is let go (WaitForMidiSynth still
// reads at once); let go, it begins when a song was added meanwhile. A start holds it so that
// the read's disk and processor time do not delay its first frame.
void HoldMidiFontRead(bool hold);
// Takes a font that finished loading (the game thread calls this every frame; every MIDI call
// does it too). WaitForMidiSynth waits for it first.
void PollMidiSynth();
void WaitForMidiSynth();
bool MidiSynthStarted();
// True while a font's read has begun and not ended. Nothing waits for such a read unless asked
// to (WaitForMidiSynth): the process may end meanwhile, and ResetMidi leaves it to end alone.
bool MidiFontStillLoading();
// The first default font present, or empty.
std::string FindDefaultSoundFont();
// Why the sound font at `path` cannot be read, in the system's words ("No such file or
// directory", "Is a directory", "Permission denied"); empty when it can be opened for reading.
// Only a font that can be is started.
std::string WhySoundFontUnreadable(const std::string& path);
// The Debian package that installs a General MIDI sound font where FindDefaultSoundFont looks.
inline constexpr const char* kDefaultSoundFontPackage = "fluid-soundfont-gm";

// False when the image is no MIDI file that can be read (smf.h; nothing is registered).
bool AddMidiSong(int32_t song_id, const uint8_t* data, size_t size);
void DeleteMidiSong(int32_t song_id);
void ClearMidiSongs();
// Plays a registered song from `position_ms`, looping. False when there is no such song or
// the synthesizer is not started.
bool PlayMidiSong(int32_t song_id, int64_t position_ms, int key_shift);
void StopMidiSong();
void PauseMidiSong();
void ResumeMidiSong();
void SetMidiSongTempo(float rate);
void SetMidiSongVolume(int volume);
// The playing song's position, 0 when none plays.
int64_t MidiSongPositionMs();
// Length of a registered song, 0 when unknown.
int64_t MidiSongLengthMs(int32_t song_id);
bool MidiSongPlaying();

// Stops the synthesizer and forgets the songs (tests; the process end). A font still being read
// is not waited for; its read ends alone and frees what it built.
void ResetMidi();

}  // namespace kit
