#pragma once

// What the rest of the runtime asks of the sound manager. Kinds: 0 BGM, 1 BGS, 2 sound effect.
// The bodies here play nothing; the sound subsystem replaces them without changing these
// declarations.

#include <string>

void ResizeSoundTables();
void ResetSoundManager();
void PlaySound(int kind, int number, int frames, int start, int tag);
int PlaySoundByName(int kind, int frames, int further, int volume, int pitch, int start,
                    const std::string& name);
void LoadSoundByNumber(int kind, int number);
void UnloadSound(int kind, int number);
void ReleaseSounds(bool all);
void StopSe(int tag);
void UpdateSound();
int CountLoadedSounds();
// 0 when the MIDI player was loaded, 1 when it is missing.
int LoadMidiPlayer();
void OpenMidiDevice(int device);
void StopMidi();
void ClearMidiList();
