/*
 * Reads a Standard MIDI File into a rewritten image, a tempo map and the sorted set of ticks that
 * carry events, and converts between ticks and milliseconds with that map. ReadMidiFile checks the
 * header and writes a fresh one whose track count is zero at first. It hands each track chunk to
 * CopyTrack through a Cursor that ends at that chunk. Afterwards it patches the lengths and the
 * count, sorts the tempos, gives tick 0 a tempo if it has none, and sorts and deduplicates the
 * ticks. TickToMs and MsToTick rely on that order: tempos sorted by tick, the first at tick 0.
 */
#include "kit/audio/smf.h"

#include <algorithm>

namespace kit {

namespace {

constexpr int64_t kDefaultTempo = 500000;  // 120 beats a minute
// More events than this in one file is taken as damage.
constexpr size_t kMaxEvents = 4'000'000;
constexpr uint32_t kHeaderId = 0x4D546864;  // "MThd"
constexpr uint32_t kTrackId = 0x4D54726B;   // "MTrk"
constexpr uint8_t kMeta = 0xFF;
constexpr uint8_t kEndOfTrack = 0x2F;
constexpr uint8_t kSetTempo = 0x51;

// Reads up to `size`, the end of the file or of the track being read.
struct Cursor {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    // Once any read runs past `size`, ok stays false and every later Byte returns 0.
    bool ok = true;
    uint8_t Byte() {
        if (at >= size) {
            ok = false;
            return 0;
        }
        return data[at++];
    }
    // Big-endian: the bytes 00 06 with n = 2 give 6.
    uint32_t Big(int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | Byte();
        return v;
    }
    // Seven bits per byte, high bit set while more follow; 81 00 gives (1 << 7) | 0 = 128. A fifth
    // byte fails the read.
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
    // The next `n` bytes, or null (and not ok) when fewer are left.
    const uint8_t* Take(size_t n) {
        // Comparing with `size - at` cannot wrap, since `at` never passes `size`.
        if (!ok || n > size - at) {
            ok = false;
            at = size;
            return nullptr;
        }
        at += n;
        return data + at - n;
    }
};

void PutBig(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

// Overwrites bytes reserved earlier with PutBig(…, 0, …), most significant first.
void PatchBig(std::vector<uint8_t>& out, size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out[at + size_t(i)] = uint8_t(value >> (8 * (bytes - 1 - i)));
}

// Groups are gathered low first and written high first, all but the last with bit 7 set: 200 gives
// groups {72, 1} and writes 0x81 0x48.
void PutVarLen(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n > 1) out.push_back(groups[--n] | 0x80);
    out.push_back(groups[0]);
}

// Copies one track's events from `c` (which ends with the track) to `out` in the strict form
// and adds its tempo changes to `map`. The track ends at its end-of-track event, at its last
// byte, or before the first event that cannot be read. The ticks of its events, in order, go to
// `ticks`. The events read, or -1 when the file holds more events than any song does.
int64_t CopyTrack(Cursor c, MidiTempoMap& map, std::vector<uint8_t>& out,
                  std::vector<int64_t>& ticks, size_t& events) {
    int64_t copied = 0;
    int64_t tick = 0;
    uint8_t running = 0;
    bool ended = false;
    while (!ended && c.at < c.size) {
        // Where this event's output begins, so an event cut short is removed whole by
        // resize(start).
        const size_t start = out.size();
        const int64_t at = tick + c.VarLen();
        uint8_t status = c.Byte();
        if (!c.ok) break;
        // `events` is shared by every track, so the limit counts the whole file.
        if (++events > kMaxEvents) return -1;
        if (status < 0x80) {
            // Running status, which meta and system-exclusive events leave as it was.
            if (running == 0) break;
            status = running;
            // The byte read as a status is really the first data byte; stepping back lets Take
            // read it as part of the body.
            --c.at;
        }
        // Delta rewritten against this track's previous event, so the image keeps the same
        // absolute ticks.
        PutVarLen(out, uint32_t(at - tick));
        out.push_back(status);
        if (status == kMeta) {
            const uint8_t type = c.Byte();
            const uint32_t length = c.VarLen();
            const uint8_t* body = c.Take(length);
            if (body == nullptr) {
                out.resize(start);
                break;
            }
            out.push_back(type);
            PutVarLen(out, length);
            out.insert(out.end(), body, body + length);
            if (type == kSetTempo && length == 3) {
                const int64_t tempo = (int64_t(body[0]) << 16) | (body[1] << 8) | body[2];
                if (tempo > 0) map.tempos.emplace_back(at, tempo);
            }
            ended = type == kEndOfTrack;
        } else if (status == 0xF0 || status == 0xF7) {
            const uint32_t length = c.VarLen();
            const uint8_t* body = c.Take(length);
            if (body == nullptr) {
                out.resize(start);
                break;
            }
            PutVarLen(out, length);
            out.insert(out.end(), body, body + length);
        } else if (status > 0xF0) {
            out.resize(start);  // no event of a file
            break;
        } else {
            running = status;
            const uint8_t kind = status & 0xF0;
            // Program change (0xC0) and channel pressure (0xD0) take one data byte; the other
            // channel messages take two.
            const size_t length = kind == 0xC0 || kind == 0xD0 ? 1 : 2;
            const uint8_t* body = c.Take(length);
            if (body == nullptr) {
                out.resize(start);
                break;
            }
            out.insert(out.end(), body, body + length);
        }
        tick = at;
        // Ticks inside a track never go down, so checking the last entry is enough here.
        // Duplicates across tracks are removed after all tracks are read.
        if (ticks.empty() || ticks.back() != tick) ticks.push_back(tick);
        ++copied;
    }
    if (!ended) {
        // A track without its own end-of-track gets one at delta zero, at its last event's tick.
        out.insert(out.end(), {0, kMeta, kEndOfTrack, 0});
        if (ticks.empty() || ticks.back() != tick) ticks.push_back(tick);
    }
    map.last_tick = std::max(map.last_tick, tick);
    return copied;
}

}  // namespace

bool ReadMidiFile(const uint8_t* data, size_t size, MidiSongFile& song) {
    song = MidiSongFile{};
    MidiTempoMap& map = song.tempo_map;
    std::vector<uint8_t>& out = song.image;
    // 14 bytes is the smallest header chunk: an 8-byte chunk head plus 6 bytes of fields.
    if (data == nullptr || size < 14) return false;
    Cursor c{data, size};
    if (c.Big(4) != kHeaderId) return false;
    const uint32_t header = c.Big(4);
    if (header < 6 || header > size - 8) return false;
    const uint32_t format = c.Big(2);
    const uint32_t tracks = c.Big(2);
    const uint32_t division = c.Big(2);
    // Bit 15 of the division marks a time-code division.
    if (!c.ok || format > 1 || tracks == 0 || division == 0 || (division & 0x8000) != 0)
        return false;
    // Skips any header bytes beyond the six fields read.
    c.Take(header - 6);
    map.division = int(division);
    PutBig(out, kHeaderId, 4);
    PutBig(out, 6, 4);
    PutBig(out, format, 2);
    const size_t track_count_at = out.size();
    PutBig(out, 0, 2);
    PutBig(out, division, 2);
    size_t events = 0;
    int64_t events_copied = 0;
    uint32_t copied = 0;
    while (copied < tracks && c.ok && c.at < c.size) {
        const uint32_t id = c.Big(4);
        const uint32_t length = c.Big(4);
        if (!c.ok) break;
        // A chunk that claims more than the file holds is read only to the file's end.
        const size_t end = c.at + std::min<size_t>(length, c.size - c.at);
        if (id == kTrackId) {
            PutBig(out, kTrackId, 4);
            const size_t length_at = out.size();
            PutBig(out, 0, 4);
            const int64_t track_events =
                CopyTrack(Cursor{c.data, end, c.at}, map, out, song.event_ticks, events);
            if (track_events < 0) return false;
            events_copied += track_events;
            // The chunk length counts the bytes after the 4-byte length field.
            PatchBig(out, length_at, uint32_t(out.size() - length_at - 4), 4);
            ++copied;
        }
        c.at = end;
    }
    if (events_copied == 0) return false;
    PatchBig(out, track_count_at, copied, 2);
    // Stable, so tempos at the same tick keep file order. In TickToMs the earlier one then spans
    // zero ticks and the later one wins.
    std::stable_sort(map.tempos.begin(), map.tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (map.tempos.empty() || map.tempos.front().first != 0)
        map.tempos.insert(map.tempos.begin(), {0, kDefaultTempo});
    std::vector<int64_t>& ticks = song.event_ticks;
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    return true;
}

// Sums each tempo's stretch up to `tick`. With division 480 and 500000 µs per quarter, tick 960
// gives 960 × 500000 / 480 = 1,000,000 µs, so 1000 ms.
int64_t MidiTempoMap::TickToMs(int64_t tick) const {
    if (division <= 0) return 0;
    int64_t us = 0;
    for (size_t i = 0; i < tempos.size(); ++i) {
        const int64_t from = tempos[i].first;
        if (from >= tick) break;
        const int64_t to = i + 1 < tempos.size() ? std::min(tempos[i + 1].first, tick) : tick;
        // Each stretch is divided separately, so truncation can add up over many tempo changes.
        us += (to - from) * tempos[i].second / division;
    }
    return us / 1000;
}

double MidiTempoMap::FastestTicksPerSecond() const {
    int64_t fastest = kDefaultTempo;
    for (const auto& change : tempos) fastest = std::min(fastest, change.second);
    // The smallest µs per quarter is the fastest tempo. With division 480 and 250000 µs, this
    // gives 480 × 1e6 / 250000 = 1920 ticks a second.
    return double(division) * 1e6 / double(fastest);
}

int64_t MidiTempoMap::MsToTick(int64_t ms) const {
    // Inverse of TickToMs. It walks the stretches until the time reached covers `target`, then
    // converts the rest at that stretch's tempo; the last tempo runs without end. With division
    // 480 and 500000 µs, 1000 ms gives 1e6 × 480 / 500000 = 960.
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
    // Reached only when `tempos` is empty.
    return 0;
}

}  // namespace kit
