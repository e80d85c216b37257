#include "kit/audio/smf.h"

#include <algorithm>

namespace kit {

namespace {

constexpr int64_t kDefaultTempo = 500000;  // 120 beats a minute
// More events than this in one file is taken as damage.
constexpr size_t kMaxEvents = 4'000'000;

struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool ok = true;
    uint8_t Byte() {
        if (at >= size) {
            ok = false;
            return 0;
        }
        return data[at++];
    }
    uint32_t Big(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
        return v;
    }
    uint32_t VarLen() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            const uint8_t b = Byte();
            v = (v << 7) | (b & 0x7F);
            if ((b & 0x80) == 0) return v;
        }
        ok = false;
        return 0;
    }
    void Skip(size_t n) {
        if (n > size - at) {
            ok = false;
            at = size;
        } else {
            at += n;
        }
    }
};

// Reads one track's events, adding its tempo changes; false when damaged.
bool ReadTrack(Cursor& c, size_t end, MidiTempoMap& map, size_t& events) {
    int64_t tick = 0;
    uint8_t running = 0;
    while (c.ok && c.at < end) {
        tick += c.VarLen();
        if (++events > kMaxEvents) return false;
        uint8_t status = c.Byte();
        if (status < 0x80) {
            if (running == 0) return false;
            status = running;
            --c.at;  // the byte was data
        }
        if (status == 0xFF) {
            const uint8_t type = c.Byte();
            const uint32_t length = c.VarLen();
            if (type == 0x51 && length == 3) {
                const int64_t tempo = c.Big(3);
                if (tempo > 0) map.tempos.emplace_back(tick, tempo);
            } else {
                c.Skip(length);
            }
            if (type == 0x2F) break;
            running = 0;
        } else if (status == 0xF0 || status == 0xF7) {
            c.Skip(c.VarLen());
            running = 0;
        } else if (status >= 0xF0) {
            return false;
        } else {
            running = status;
            const uint8_t kind = status & 0xF0;
            c.Skip(kind == 0xC0 || kind == 0xD0 ? 1 : 2);
        }
        map.last_tick = std::max(map.last_tick, tick);
    }
    return c.ok;
}

}  // namespace

bool ReadMidiTempoMap(const uint8_t* data, size_t size, MidiTempoMap& map) {
    map = MidiTempoMap{};
    if (data == nullptr || size < 14) return false;
    Cursor c{data, size};
    if (c.Big(4) != 0x4D546864) return false;  // "MThd"
    const uint32_t header = c.Big(4);
    if (header < 6 || header > size) return false;
    const uint32_t format = c.Big(2);
    const uint32_t tracks = c.Big(2);
    const uint32_t division = c.Big(2);
    if (!c.ok || format > 1 || tracks == 0 || division == 0 || (division & 0x8000) != 0)
        return false;
    c.Skip(header - 6);
    map.division = int(division);
    size_t events = 0;
    for (uint32_t t = 0; t < tracks; ++t) {
        if (c.Big(4) != 0x4D54726B) return false;  // "MTrk"
        const uint32_t length = c.Big(4);
        if (!c.ok || length > c.size - c.at) return false;
        const size_t end = c.at + length;
        if (!ReadTrack(c, end, map, events)) return false;
        c.at = end;
    }
    std::stable_sort(map.tempos.begin(), map.tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (map.tempos.empty() || map.tempos.front().first != 0)
        map.tempos.insert(map.tempos.begin(), {0, kDefaultTempo});
    return true;
}

int64_t MidiTempoMap::TickToMs(int64_t tick) const {
    if (division <= 0) return 0;
    int64_t us = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
        const int64_t from = tempos[i].first;
        if (from >= tick) break;
        const int64_t to = i + 1 < tempos.size() ? std::min(tempos[i + 1].first, tick) : tick;
        us += (to - from) * tempos[i].second / division;
    }
    return us / 1000;
}

int64_t MidiTempoMap::MsToTick(int64_t ms) const {
    if (division <= 0 || ms <= 0) return 0;
    const int64_t target = ms * 1000;
    int64_t us = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
        const int64_t from = tempos[i].first;
        const int64_t per_tick_us = tempos[i].second;
        const bool last = i + 1 == tempos.size();
        const int64_t span = last ? INT64_MAX : tempos[i + 1].first - from;
        const int64_t span_us = last ? INT64_MAX : span * per_tick_us / division;
        if (last || us + span_us >= target) {
            return from + (target - us) * division / std::max<int64_t>(per_tick_us, 1);
        }
        us += span_us;
    }
    return 0;
}

}  // namespace kit
