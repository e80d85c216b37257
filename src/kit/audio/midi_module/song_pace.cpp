#include "kit/audio/midi_module/song_pace.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace midi_module {

namespace {

// The tempo a song plays at until its first tempo event: 120 quarter notes a minute.
constexpr uint32_t kDefaultMicrosecondsPerQuarter = 500000;
// The rounding the player's time and ticks may hold beyond the time played.
constexpr double kSlackSeconds = 0.002;
constexpr double kSlackTicks = 1;

struct Reader {
    const uint8_t* at;
    const uint8_t* end;

    bool Has(size_t n) const { return size_t(end - at) >= n; }
    uint32_t Big(int bytes) {
        uint32_t value = 0;
        for (int i = 0; i < bytes; ++i) value = value << 8 | *at++;
        return value;
    }
    // A variable-length quantity; false when it runs past the end or over four bytes.
    bool Variable(uint32_t& value) {
        value = 0;
        for (int i = 0; i < 4; ++i) {
            if (at == end) return false;
            const uint8_t byte = *at++;
            value = value << 7 | (byte & 0x7F);
            if ((byte & 0x80) == 0) return true;
        }
        return false;
    }
    bool Skip(uint32_t n) {
        if (!Has(n)) return false;
        at += n;
        return true;
    }
};

// The least microseconds a quarter among the tempo events of one track, and the ticks of its
// events; false when the track cannot be read through.
bool ReadTrack(Reader track, uint32_t& fastest, std::vector<int64_t>& ticks) {
    uint8_t status = 0;
    int64_t tick = 0;
    while (track.at != track.end) {
        uint32_t delta = 0;
        if (!track.Variable(delta) || track.at == track.end) return false;
        tick += delta;
        ticks.push_back(tick);
        if (*track.at & 0x80) status = *track.at++;
        if (status == 0) return false;
        uint32_t length = 0;
        if (status == 0xFF) {
            if (track.at == track.end) return false;
            const uint8_t type = *track.at++;
            if (!track.Variable(length) || !track.Has(length)) return false;
            if (type == 0x51 && length >= 3) {
                Reader tempo{track.at, track.at + 3};
                fastest = std::min(fastest, tempo.Big(3));
            }
            track.at += length;
            if (type == 0x2F) return true;
        } else if (status == 0xF0 || status == 0xF7) {
            if (!track.Variable(length) || !track.Skip(length)) return false;
        } else if (status >= 0xF0) {
            return false;
        } else {
            const uint32_t data = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            if (!track.Skip(data)) return false;
        }
    }
    return true;
}

}  // namespace

SongTiming ReadSongTiming(const uint8_t* bytes, size_t size) {
    SongTiming timing;
    Reader file{bytes, bytes + size};
    if (!file.Has(14) || std::string_view(reinterpret_cast<const char*>(bytes), 4) != "MThd")
        return {};
    file.at += 4;
    const uint32_t header = file.Big(4);
    if (header < 6 || !file.Has(header)) return {};
    file.at += 4;  // format and track count
    const uint32_t division = file.Big(2);
    file.at += header - 6;
    if (division == 0 || (division & 0x8000) != 0) return {};
    uint32_t fastest = kDefaultMicrosecondsPerQuarter;
    while (file.at != file.end) {
        if (!file.Has(8)) return {};
        const bool track = std::string_view(reinterpret_cast<const char*>(file.at), 4) == "MTrk";
        file.at += 4;
        const uint32_t length = file.Big(4);
        if (!file.Has(length)) return {};
        if (track && !ReadTrack(Reader{file.at, file.at + length}, fastest, timing.event_ticks))
            return {};
        file.at += length;
    }
    if (fastest == 0) return {};
    std::sort(timing.event_ticks.begin(), timing.event_ticks.end());
    timing.event_ticks.erase(std::unique(timing.event_ticks.begin(), timing.event_ticks.end()),
                             timing.event_ticks.end());
    timing.fastest_ticks_per_second = double(division) * 1e6 / double(fastest);
    return timing;
}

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
