#include "sound/services/sound_services.h"

void ResizeSoundTables() {}
void ResetSoundManager() {}
void PlaySound(int, int, int, int, int) {}
int PlaySoundByName(int, int, int, int, int, int, const std::string&) {
    return -10;
}
void LoadSoundByNumber(int, int) {}
void UnloadSound(int, int) {}
void ReleaseSounds(bool) {}
void StopSe(int) {}
void UpdateSound() {}
int CountLoadedSounds() {
    return 0;
}
// No MIDI player is bound yet: a game that asks for MIDI runs without it.
int LoadMidiPlayer() {
    return 1;
}
void OpenMidiDevice(int) {}
void StopMidi() {}
void ClearMidiList() {}
