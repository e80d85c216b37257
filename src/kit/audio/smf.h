#pragma once

// A reader of Standard MIDI Files that checks the structure and builds the tempo map, so that
// positions can be given in milliseconds and a damaged file is refused before the synthesizer
// sees it.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

struct MidiTempoMap {
    int division = 0;  // ticks per quarter note
    int64_t last_tick = 0;
    // (tick, microseconds per quarter note) in tick order; the first is at tick 0.
    std::vector<std::pair<int64_t, int64_t>> tempos;

    int64_t TickToMs(int64_t tick) const;
    int64_t MsToTick(int64_t ms) const;
    int64_t LengthMs() const { return TickToMs(last_tick); }
};

// False when the image is no well-formed Standard MIDI File of format 0 or 1 with a
// ticks-per-quarter division (time-code divisions are refused).
bool ReadMidiTempoMap(const uint8_t* data, size_t size, MidiTempoMap& map);

}  // namespace kit
