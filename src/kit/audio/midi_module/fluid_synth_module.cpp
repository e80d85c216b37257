// The MIDI module's only exported symbol: FluidSynth behind the plain C table of
// kit/audio/midi_module_api.h. No exception leaves the module.

#include <fluidsynth.h>

#include <algorithm>
#include <new>
#include <string_view>
#include <vector>

#include "kit/audio/midi_module/song_pace.h"
#include "kit/audio/midi_module_api.h"

namespace {

constexpr int kDrumChannel = 9;
// The synthesizer runs its player once per block of this many frames; a song that has reached
// its end is started again at the next block.
constexpr int32_t kPlayerBlock = 64;
// Frames rendered a block at a time after the player is started or its tempo changes, before
// the pace of its ticks bounds larger writes again: the start's seek and a new tempo take effect
// at the player's next timer, which runs within any 64 frames rendered.
constexpr int32_t kSettlingFrames = 2 * kPlayerBlock;
// A round of a song, from its start to its next start, lasts at least its own length, at least
// this long, and at least a frame at 48 kHz for every byte of the song: every round hands the
// library the song anew, which reads it, hands out each of its events again and starts the notes
// of its first tick, so a song that ends at once (thousands of events on its first tick) would
// otherwise cost that work hundreds of times a second. A real song's round is far longer than
// either bound.
constexpr int64_t kShortestRoundMs = 50;
constexpr int64_t kSongBytesPerSecond = 48000;

struct Synth {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    fluid_player_t* player = nullptr;
    // The song's last tick, asked of the player once it knows it (0 until then): the player
    // works it out anew, track by track, at every asking, and it does not change while the
    // player plays its one song.
    int total_ticks = 0;
    int key_shift = 0;
    double tempo = 1.0;
    int32_t rate = 0;
    // The song that plays, kept to start it again at its end, and where its events lie (with a
    // pace of 0 when unknown, and then it is rendered block by block).
    std::vector<uint8_t> song;
    midi_module::SongTiming timing;
    // The tick the player was started from, and the frames still to render a block at a time.
    int64_t start_tick = 0;
    int32_t settling = 0;
    // The frames rendered since the player was started, and the fewest a round lasts.
    int64_t round_frames = 0;
    int64_t shortest_round = 0;
    bool failed = false;  // the song could not be started again at its end

    ~Synth() {
        StopPlayer();
        if (synth != nullptr) delete_fluid_synth(synth);
        if (settings != nullptr) delete_fluid_settings(settings);
    }
    void DropPlayer() {
        if (player != nullptr) {
            fluid_player_stop(player);
            delete_fluid_player(player);
            player = nullptr;
        }
        total_ticks = 0;
    }
    void StopPlayer() {
        DropPlayer();
        failed = false;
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
    s.rate = rate;
    s.settings = new_fluid_settings();
    if (s.settings != nullptr) {
        fluid_settings_setnum(s.settings, "synth.sample-rate", double(rate));
        fluid_settings_setnum(s.settings, "synth.gain", gain);
        // Only the samples of the instruments a song uses are read from the (large) font.
        fluid_settings_setint(s.settings, "synth.dynamic-sample-loading", 1);
        // One thread at a time uses the synthesizer: the loader, then the mixer.
        fluid_settings_setint(s.settings, "synth.threadsafe-api", 0);
        // The player's time is the samples rendered, so a write of many blocks moves it as the
        // same blocks written one by one do.
        fluid_settings_setstr(s.settings, "player.timing-source", "sample");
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

// A new player of the kept song from `tick`. The song loops by being started again from its
// start once it ends, not by the library's own looping: that seeks back to tick 0, and a seek
// plays no note of the tick it lands on, so the song's first notes would be lost on every
// round. A player started afresh plays them.
bool StartPlayer(Synth& s, int64_t tick) {
    s.DropPlayer();
    s.player = new_fluid_player(s.synth);
    if (s.player == nullptr) return false;
    fluid_player_set_playback_callback(s.player, ShiftKeys, &s);
    if (fluid_player_add_mem(s.player, s.song.data(), s.song.size()) != FLUID_OK) {
        s.DropPlayer();
        return false;
    }
    fluid_player_set_tempo(s.player, FLUID_PLAYER_TEMPO_INTERNAL, s.tempo);
    // Before the player starts: once it plays, it refuses a seek until it has read the file in
    // its first rendering, where the song's opening would already sound.
    if (tick > 0) fluid_player_seek(s.player, int(tick));
    fluid_player_play(s.player);
    s.start_tick = tick;
    s.settling = kSettlingFrames;
    s.round_frames = 0;
    return true;
}

int Play(PeltaMidiSynth* synth, const uint8_t* bytes, size_t size, int64_t tick, int32_t key_shift,
         double tempo, const PeltaMidiSongTiming* timing) {
    Synth& s = synth->s;
    s.StopPlayer();
    s.key_shift = key_shift;
    s.tempo = tempo;
    try {
        s.song.assign(bytes, bytes + size);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    s.shortest_round = std::max(int64_t(s.rate) * kShortestRoundMs / 1000,
                                int64_t(size) * s.rate / kSongBytesPerSecond);
    s.timing = {};
    if (timing != nullptr && timing->event_ticks != nullptr) {
        try {
            s.timing.event_ticks.assign(timing->event_ticks,
                                        timing->event_ticks + timing->event_count);
            s.timing.fastest_ticks_per_second = timing->fastest_ticks_per_second;
        } catch (const std::bad_alloc&) {
            s.timing = {};
        }
    }
    if (!StartPlayer(s, tick)) {
        s.StopPlayer();
        return 0;
    }
    return 1;
}

void Stop(PeltaMidiSynth* synth) {
    synth->s.StopPlayer();
}

void SetTempo(PeltaMidiSynth* synth, double tempo) {
    synth->s.tempo = tempo;
    if (synth->s.player != nullptr) {
        fluid_player_set_tempo(synth->s.player, FLUID_PLAYER_TEMPO_INTERNAL, tempo);
        synth->s.settling = kSettlingFrames;
    }
}

// The song has reached its last tick (where its longest track ends). The player itself counts
// as done only seconds later, once the voices have died away; it is not waited for.
bool SongOver(Synth& s) {
    if (s.player == nullptr) return false;
    if (fluid_player_get_status(s.player) == FLUID_PLAYER_DONE) return true;
    if (s.total_ticks <= 0) s.total_ticks = fluid_player_get_total_ticks(s.player);
    return s.total_ticks > 0 && fluid_player_get_current_tick(s.player) >= s.total_ticks;
}

// How many blocks the next write may span. Every write costs the library a parallel region (two
// wakes of the thread) whatever its length, but a write gives the samples of writing its blocks
// one by one only while the player plays nothing in it past its first block; a note the player
// plays later in a write may sound otherwise. So the blocks before the player's next event are
// written at once, and the blocks near an event one by one: the song's end, the last event, is
// then looked for after the block that reaches it.
int64_t BlocksToWrite(Synth& s, int64_t most) {
    if (s.player == nullptr) return most;
    // The song is over before its round is (a new round starts once a write reaches that): the
    // player has nothing left to play.
    if (SongOver(s)) {
        const int64_t left = (s.shortest_round - s.round_frames + kPlayerBlock - 1) / kPlayerBlock;
        return std::clamp<int64_t>(left, 1, most);
    }
    if (s.settling > 0 || s.total_ticks <= 0) return 1;
    const int64_t tick = fluid_player_get_current_tick(s.player);
    if (tick < s.start_tick) return 1;  // the seek to the start has not been taken yet
    const int64_t next = midi_module::NextEventTick(s.timing, tick);
    midi_module::PlayerPace pace;
    pace.tick = tick;
    pace.next_event_tick = next < 0 ? s.total_ticks : std::min<int64_t>(next, s.total_ticks);
    pace.ticks_per_second = s.timing.fastest_ticks_per_second * s.tempo;
    pace.rate = s.rate;
    pace.block = kPlayerBlock;
    return midi_module::BlocksBeforeTheNextEvent(pace, most);
}

void Render(PeltaMidiSynth* synth, float* left, float* right, int32_t frames) {
    Synth& s = synth->s;
    for (int32_t done = 0; done < frames;) {
        const int64_t most = (frames - done + kPlayerBlock - 1) / kPlayerBlock;
        const auto n =
            int32_t(std::min<int64_t>(BlocksToWrite(s, most) * kPlayerBlock, frames - done));
        fluid_synth_write_float(s.synth, n, left + done, 0, 1, right + done, 0, 1);
        done += n;
        s.settling = std::max(s.settling - n, 0);
        s.round_frames += n;
        // The song ends here, and starts again once its round has lasted long enough.
        if (SongOver(s) && s.round_frames >= s.shortest_round && !StartPlayer(s, 0))
            s.failed = true;
    }
}

int64_t Tick(PeltaMidiSynth* synth) {
    return synth->s.player != nullptr ? fluid_player_get_current_tick(synth->s.player) : 0;
}

// A song loops until it is stopped: it ends only when it cannot be started again. A player done
// with its song while the song's round lasts on has not ended it.
int Ended(PeltaMidiSynth* synth) {
    return synth->s.failed ? 1 : 0;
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
