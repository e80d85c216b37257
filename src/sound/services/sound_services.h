#pragma once

// What the rest of the runtime asks of the sound subsystem: the sound manager's operations
// (sound/manager/sound_manager.h), the MIDI player binding (sound/midi/midi_player.h), and
// the choice of the audio output. Kinds: 0 BGM, 1 BGS, 2 sound effect.

#include "kit/audio/audio.h"
#include "sound/manager/sound_manager.h"
#include "sound/midi/midi_player.h"

// The output the sound manager opens at the next start when "Game.ini" lets any sound play:
// the SDL device for the player, the headless buffer (the default) for tests. With SEandBGM 0
// no output is opened and every call still keeps the manager's state.
struct SoundOutputChoice {
    kit::AudioOutputKind Kind = kit::AudioOutputKind::kHeadless;
    // The chosen output could not be opened. It is not asked for again at a return to the
    // title: on a machine without a sound device every attempt would search for one anew, and
    // the sound library would print its complaints again each time.
    bool OpenFailed = false;
};
// Chooses the output anew (an earlier failure to open one is forgotten).
void ChooseSoundOutput(kit::AudioOutputKind kind);
// Opens the chosen output when none is open, sound is switched on and the output has not failed
// to open before; closes it when sound is switched off. An open output stays open from one start
// of the game to the next (a return to the title).
void EnsureSoundOutput();
