// The MIDI module's only exported symbol: FluidSynth behind the plain C table of
// kit/audio/midi_module_api.h. No exception leaves the module.

#include <fluidsynth.h>

#include <new>
#include <string_view>

#include "kit/audio/midi_module_api.h"

namespace {

constexpr int kDrumChannel = 9;

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    int key_shift = 0;

    ~Synth() {
        StopPlayer();
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
    }
    void StopPlayer() {
        if (player != nullptr) {
            fluid_player_stop(player);
            delete_fluid_player(player);
            player = nullptr;
        }
        if (synth != nullptr) {
            fluid_synth_all_sounds_off(synth, -1);
            fluid_synth_system_reset(synth);
        }
    }
};

}  // namespace

struct PeltaMidiSynth {
    Synth s;
};

namespace {

void QuietLog(int, const char*, void*) {}

// Notes are shifted on their way from the file to the synthesizer; the file's events stay as
// they are, so a loop does not shift twice.
int ShiftKeys(void* data, fluid_midi_event_t* event) {
    auto* s = static_cast<Synth*>(data);
    const int type = fluid_midi_event_get_type(event);
    const int channel = fluid_midi_event_get_channel(event);
    if (s->key_shift != 0 && channel != kDrumChannel &&
        (type == 0x90 || type == 0x80 || type == 0xA0)) {
        const int key = fluid_midi_event_get_key(event) + s->key_shift;
        if (key < 0 || key > 127) return FLUID_OK;
        const int value = fluid_midi_event_get_velocity(event);
        if (type == 0x90 && value > 0) return fluid_synth_noteon(s->synth, channel, key, value);
        if (type == 0xA0) return fluid_synth_key_pressure(s->synth, channel, key, value);
        return fluid_synth_noteoff(s->synth, channel, key);
    }
    return fluid_synth_handle_midi_event(s->synth, event);
}

PeltaMidiSynth* Create(const char* font_path, int32_t rate, double gain) {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
        fluid_set_log_function(level, QuietLog, nullptr);
    }
    auto* made = new (std::nothrow) PeltaMidiSynth;
    if (made == nullptr) return nullptr;
    Synth& s = made->s;
    s.settings = new_fluid_settings();
    if (s.settings != nullptr) {
        fluid_settings_setnum(s.settings, "synth.sample-rate", double(rate));
        fluid_settings_setnum(s.settings, "synth.gain", gain);
        // Only the samples of the instruments a song uses are read from the (large) font.
        fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 1);
        // One thread at a time uses the synthesizer: the loader, then the mixer.
        fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
        s.synth = new_fluid_synth(s.settings);
    }
    if (s.synth == nullptr || fluid_synth_sfload(s.synth, font_path, 1) == FLUID_FAILED) {
        delete made;
        return nullptr;
    }
    return made;
}

void Destroy(PeltaMidiSynth* synth) {
    delete synth;
}

int Play(PeltaMidiSynth* synth, const uint8_t* bytes, size_t size, int64_t tick, int32_t key_shift,
         double tempo) {
    Synth& s = synth->s;
    s.StopPlayer();
    s.player = new_fluid_player(s.synth);
    if (s.player == nullptr) return 0;
    s.key_shift = key_shift;
    fluid_player_set_playback_callback(s.player, ShiftKeys, &s);
    if (fluid_player_add_mem(s.player, bytes, size) != FLUID_OK) {
        s.StopPlayer();
        return 0;
    }
    fluid_player_set_loop(s.player, -1);
    fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, tempo);
    // Before the player starts: once it plays, it refuses a seek until it has read the file in
    // its first rendering, where the song's opening would already sound.
    if (tick > 0) fluid_player_seek(s.player, int(tick));
    fluid_player_play(s.player);
    return 1;
}

void Stop(PeltaMidiSynth* synth) {
    synth->s.StopPlayer();
}

void SetTempo(PeltaMidiSynth* synth, double tempo) {
    if (synth->s.player != nullptr)
        fluid_player_set_tempo(synth->s.player, FLUID_PLAYER_TEMPO_INTERNAL, tempo);
}

void Render(PeltaMidiSynth* synth, float* left, float* right, int32_t frames) {
    fluid_synth_write_float(synth->s.synth, frames, left, 0, 1, right, 0, 1);
}

int64_t Tick(PeltaMidiSynth* synth) {
    return synth->s.player != nullptr ? fluid_player_get_current_tick(synth->s.player) : 0;
}

int Ended(PeltaMidiSynth* synth) {
    return synth->s.player != nullptr &&
                   fluid_player_get_status(synth->s.player) == FLUID_PLAYER_DONE
               ? 1
               : 0;
}

constexpr PeltaMidiModuleFunctions kFunctions{
    PELTA_MIDI_MODULE_VERSION, Create, Destroy, Play, Stop, SetTempo, Render, Tick, Ended,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PeltaMidiModuleFunctions*
pelta_midi_module_functions(uint32_t version) {
    return version == PELTA_MIDI_MODULE_VERSION ? &kFunctions : nullptr;
}

// The kit looks the entry up by this name and calls it through this type.
static_assert(std::string_view(PELTA_MIDI_MODULE_ENTRY) == "pelta_midi_module_functions");
[[maybe_unused]] static constexpr PeltaMidiModuleEntry kEntryHasItsType =
    pelta_midi_module_functions;
