#pragma once

// The interface between the kit and the MIDI synthesizer module: a shared module of its own
// (pelta-midi.so, next to the player) that holds the only code linking FluidSynth, so that a
// start of the player maps none of its libraries (a dozen and more) until a game asks for MIDI.
//
// Plain C types only, as for the movie module (kit/movie/movie_module_api.h): the module offers
// one symbol, PELTA_MIDI_MODULE_ENTRY, a function that hands out the table below for the version
// asked for (null for a version it does not know). A synthesizer is used by one thread at a time:
// the thread that creates it (it reads the sound font), then the mixer.
//
// Positions are in ticks of the song; tempo is a factor of the song's own.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELTA_MIDI_MODULE_VERSION 2u

typedef struct PeltaMidiSynth PeltaMidiSynth;

// Where a song's events lie and how fast its player can reach them, read by the kit with the
// song: the synthesizer renders many blocks at once between the events.
typedef struct PeltaMidiSongTiming {
    // The ticks at which any track has an event, in order, each once.
    const int64_t* event_ticks;
    size_t event_count;
    // The song's ticks a second at its fastest tempo and tempo factor 1; 0 when unknown.
    double fastest_ticks_per_second;
} PeltaMidiSongTiming;

typedef struct PeltaMidiModuleFunctions {
    uint32_t version;
    // A synthesizer rendering at `rate` with `gain`, the sound font at `font_path` read (only
    // the samples of the instruments a song uses are read, when it first uses them); null when
    // either fails.
    PeltaMidiSynth* (*create)(const char* font_path, int32_t rate, double gain);
    void (*destroy)(PeltaMidiSynth* synth);
    // Plays the Standard MIDI File `bytes` (copied) from `tick`, looping, with every note but
    // the drum channel's moved by `key_shift` semitones and at `tempo`; 0 when it cannot. The
    // song's `timing` (copied) may be null: it is then rendered a block of 64 frames at a time.
    int (*play)(PeltaMidiSynth* synth, const uint8_t* bytes, size_t size, int64_t tick,
                int32_t key_shift, double tempo, const PeltaMidiSongTiming* timing);
    // Stops the song and silences every voice.
    void (*stop)(PeltaMidiSynth* synth);
    void (*set_tempo)(PeltaMidiSynth* synth, double tempo);
    // Renders the next `frames` frames into `left` and `right` (silence while no song plays).
    void (*render)(PeltaMidiSynth* synth, float* left, float* right, int32_t frames);
    // The song's tick, and 1 once it has ended (0 while it plays or none was played).
    int64_t (*tick)(PeltaMidiSynth* synth);
    int (*ended)(PeltaMidiSynth* synth);
} PeltaMidiModuleFunctions;

typedef const PeltaMidiModuleFunctions* (*PeltaMidiModuleEntry)(uint32_t version);

#define PELTA_MIDI_MODULE_ENTRY "pelta_midi_module_functions"

#ifdef __cplusplus
}
#endif
