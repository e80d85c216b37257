#include "core/game_state.h"
#include "kit/audio/audio.h"
#include "sound/services/sound_services.h"

void ChooseSoundOutput(kit::AudioOutputKind kind) {
    Game().Part<SoundOutputChoice>().Kind = kind;
}

void EnsureSoundOutput() {
    const bool sound_on = Game().ini.SEandBGM != 0;
    const kit::AudioOutputKind current = kit::CurrentAudioOutput();
    if (!sound_on) {
        if (current != kit::AudioOutputKind::kNone) kit::CloseAudioOutput();
        return;
    }
    if (current == kit::AudioOutputKind::kNone) {
        // A device that cannot be opened leaves the game silent; it plays on.
        kit::OpenAudioOutput(Game().Part<SoundOutputChoice>().Kind);
    }
}
