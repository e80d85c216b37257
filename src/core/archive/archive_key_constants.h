#pragma once

// The built-in keys of the archive formats and the layout constants of the archive key file.
// They are one setting of the whole program: the runtime's archive start-up reads them here and
// the game writer in tools/gamebuild includes this same header, so archives and key files that
// gamebuild writes open in the runtime. Changing a value makes every archive or key file made
// with the old one unreadable.
//
// The header depends on nothing so that any tool can include it on its own.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace archive_keys {

// Key string of archives whose format mark is 0 (probe result 10).
inline constexpr std::string_view kFormat10Key = "Pelta/fmt10:Wq3vZk8Rn2Lx7Ty5Hc";
// Key string of archives whose format mark is 300 (probe result 11).
inline constexpr std::string_view kFormat11Key = "Pelta/fmt11:Gd4Jm9Sv1Bq6Xe8Np3Kw5Ur7Fz2Y";
static_assert(kFormat10Key.size() == 30);
static_assert(kFormat11Key.size() == 40);

// The key string of archives whose format mark is 314 (probe result 12) is generated: a linear
// congruential generator (state = state * multiplier + increment, modulo 2^32) starts from the
// seed; each of the 45 characters is 1 + ((state >> shift) mod 255) after one step, so no
// character is 0.
inline constexpr uint32_t kFormat12Seed = 0x5E17A314u;
inline constexpr uint32_t kFormat12Multiplier = 1664525u;
inline constexpr uint32_t kFormat12Increment = 1013904223u;
inline constexpr uint32_t kFormat12Shift = 16;
inline constexpr size_t kFormat12Length = 45;

// Layout of a key file. Bytes from kScrambleStart up to and including `region_end` (or up to
// the end of a shorter file) are XORed with ((rand() >> shift) & 0xFF) of the C runtime
// generator seeded with the byte at `seed_offset`. The key's N bytes lie in that region at
// key_start, key_start + stride, ... with stride = stride_constant / N; the marker byte sits at
// `region_end`. The count byte N and the extension index are in the plain header.
struct KeyFileLayout {
    size_t seed_offset;
    size_t count_offset;
    int extension_offset;  // -1: the layout has no extension index
    size_t region_end;
    size_t key_start;
    size_t stride_constant;
    uint32_t shift;
    uint8_t marker;
};

inline constexpr size_t kScrambleStart = 20;
inline constexpr size_t kMaxKeyLength = 127;

// The current key file ("Game.zorv", "List.pak", ... next to the program or in the data folder).
inline constexpr KeyFileLayout kKeyFile{7, 11, 13, 255, 24, 224, 3, 0xA7};
// The older key container ("GameFile.data" in the data folder).
inline constexpr KeyFileLayout kLegacyKeyFile{3, 9, -1, 159, 22, 130, 5, 0x5C};

// Every key byte lies inside the region and before the marker, whatever N (1 to 127) is.
static_assert(kKeyFile.key_start + kKeyFile.stride_constant <= kKeyFile.region_end);
static_assert(kLegacyKeyFile.key_start + kLegacyKeyFile.stride_constant <=
              kLegacyKeyFile.region_end);
static_assert(kKeyFile.stride_constant >= kMaxKeyLength);
static_assert(kLegacyKeyFile.stride_constant >= kMaxKeyLength);

}  // namespace archive_keys
