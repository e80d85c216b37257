#include "kit/audio/midi_module/song_pace.h"

#include <algorithm>
#include <cmath>

namespace midi_module {

namespace {

// The rounding the player's time and ticks may hold beyond the time played.
constexpr double kSlackSeconds = 0.002;
constexpr double kSlackTicks = 1;

}  // namespace

int64_t NextEventTick(const SongTiming& timing, int64_t tick) {
    const auto next = std::upper_bound(timing.event_ticks.begin(), timing.event_ticks.end(), tick);
    return next == timing.event_ticks.end() ? -1 : *next;
}

int64_t BlocksBeforeTheNextEvent(const PlayerPace& pace, int64_t most) {
    most = std::max<int64_t>(most, 1);
    if (pace.ticks_per_second <= 0 || pace.rate <= 0 || pace.block <= 0) return 1;
    // n blocks move the player at most (n * block seconds + slack seconds) * ticks a second +
    // slack ticks; it stays short of the event while that is less than the ticks left.
    const double left = double(pace.next_event_tick - pace.tick) - kSlackTicks;
    const double block_seconds = double(pace.block) / double(pace.rate);
    // The most whole blocks strictly within that.
    const double safe =
        std::ceil((left / pace.ticks_per_second - kSlackSeconds) / block_seconds) - 1;
    if (!(safe >= 1)) return 1;
    if (safe >= double(most)) return most;
    return int64_t(safe);
}

}  // namespace midi_module
