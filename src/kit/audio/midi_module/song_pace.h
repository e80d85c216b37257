#pragma once

// From where a song's events lie and how fast a player can move through it, how many blocks of
// the synthesizer can be rendered in one write before the player could reach its next event. The
// synthesizer gives the samples of rendering block by block only where a write holds none of the
// player's events past its first block, so the module writes many blocks at once between the events
// and block by block near them.

#include <stdint.h>

#include <vector>

namespace midi_module {

// The song's timing as the kit read it with the song (kit/audio/midi_module_api.h).
struct SongTiming {
    // The song's ticks a second at its fastest tempo and tempo factor 1; 0 when unknown.
    double fastest_ticks_per_second = 0;
    // The ticks at which any track has an event, in order, each once.
    std::vector<int64_t> event_ticks;
};

// The first tick after `tick` where an event lies; -1 when there is none. The player plays the
// events of a tick in the timer that brings it to that tick, so those of the tick it stands on
// are played.
int64_t NextEventTick(const SongTiming& timing, int64_t tick);

// What bounds the player's next blocks.
struct PlayerPace {
    int64_t tick = 0;             // the player's tick now
    int64_t next_event_tick = 0;  // the first tick where it may play something
    double ticks_per_second = 0;  // at the fastest tempo, times the tempo factor
    int32_t rate = 0;             // frames a second
    int32_t block = 0;            // frames a block
};

// The number of blocks (at least 1, at most `most`) in none of which the player can reach its
// next event; 1 when it may reach it in the first. The player's timer runs once per block and
// sets the tick from the time played; a margin of milliseconds and a tick covers its rounding.
int64_t BlocksBeforeTheNextEvent(const PlayerPace& pace, int64_t most);

}  // namespace midi_module
