#include "core/game_state.h"
#include "core/startup/subsystem_hooks.h"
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

void WireSoundHooks(SubsystemHooks& h) {
    h.ResetSoundManager = [] { ResetSoundManager(); };
    h.WriteSoundValue = [](int32_t x, int32_t value, bool live) {
        switch (x) {
            case 95:
                SetVolumePercent(kSoundBgm, value);
                break;
            case 96:
                SetPitchPercent(kSoundBgm, value);
                break;
            case 97:
                SetVolumePercent(kSoundBgs, value);
                break;
            case 98:
                SetPitchPercent(kSoundBgs, value);
                break;
            case 100:
                SetMasterVolume(kSoundBgm, value, live);
                break;
            case 101:
                SetMasterVolume(kSoundBgs, value, live);
                break;
            default:
                break;
        }
    };
    h.ReadSoundValue = [](int32_t x) {
        const SoundManager& m = TheSoundManager();
        return x == 96 ? m.Bgm.PitchPercent : m.Bgs.PitchPercent;
    };
}
