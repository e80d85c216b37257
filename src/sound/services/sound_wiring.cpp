/*
 * Keeps the chosen output kind in the game state's SoundOutputChoice part and opens or closes the
 * kit's audio output to follow SEandBGM, skipping further opens after a failure until a new choice
 * clears it.
 */
#include "core/game_state.h"
#include "kit/audio/audio.h"
#include "sound/services/sound_services.h"

void ChooseSoundOutput(kit::AudioOutputKind kind) {
    SoundOutputChoice& choice = Game().Part<SoundOutputChoice>();
    choice.Kind = kind;
    choice.OpenFailed = false;
}

void EnsureSoundOutput() {
    const bool sound_on = Game().ini.SEandBGM != 0;
    const kit::AudioOutputKind current = kit::CurrentAudioOutput();
    if (!sound_on) {
        if (current != kit::AudioOutputKind::kNone) kit::CloseAudioOutput();
        return;
    }
    SoundOutputChoice& choice = Game().Part<SoundOutputChoice>();
    // An output already open stays as it is, even when its kind differs from the one chosen.
    if (current == kit::AudioOutputKind::kNone && !choice.OpenFailed) {
        // A device that cannot be opened leaves the game silent; it plays on.
        choice.OpenFailed = !kit::OpenAudioOutput(choice.Kind);
    }
}
