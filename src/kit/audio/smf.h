#pragma once

// A reader of Standard MIDI Files that builds the tempo map, so that positions can be given in
// milliseconds, and writes the file anew in the strict form every reader takes, so that the
// synthesizer plays what the common players play.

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
    // The song's ticks a second at its fastest tempo, the tempo a song plays at before its first
    // tempo event counted too: what bounds how soon a player can reach a tick.
    double FastestTicksPerSecond() const;
};

struct MidiSongFile {
    MidiTempoMap tempo_map;
    // The ticks at which any track of the image has an event, in order, each once.
    std::vector<int64_t> event_ticks;
    // The file in the strict form: every channel event with its own status byte, every track
    // closed by an end-of-track event, chunks of other kinds left out.
    std::vector<uint8_t> image;
};

// Reads a Standard MIDI File of format 0 or 1 with a ticks-per-quarter division (time-code
// divisions are refused). Forms the common players accept are read as they read them: running
// status carried across meta and system-exclusive events, chunks of other kinds between the
// tracks skipped, and a track cut short (by the file's end, or at an event that cannot be read)
// kept up to the cut. False when the header is no such file's or no event can be read.
bool ReadMidiFile(const uint8_t* data, size_t size, MidiSongFile& song);

}  // namespace kit
