#pragma once

// The bytes of a save file. A 20-byte head holds three key bytes (offsets 0, 3 and 9), the check
// value of the body (offset 2), the text-encoding mark (offset 6, "U" for UTF-8) and random
// filler. The body from offset 20 is stored scrambled with the keys (plain when all three are
// 0): a start marker, the game's title and the format version, the seven sections of a
// snapshot, and a trailer marker.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/random/ms_crt_random.h"

class SaveStream;
struct SaveSnapshot;

inline constexpr int16_t kSaveFormatVersion = 142;
inline constexpr uint8_t kSaveMarker = 0x19;
inline constexpr size_t kSaveHeadBytes = 20;
inline constexpr std::array<size_t, 3> kSaveKeyOffsets{0, 3, 9};
inline constexpr size_t kSaveCheckOffset = 2;
inline constexpr size_t kSaveEncodingOffset = 6;
inline constexpr size_t kSaveSecondCheckOffset = 8;
// More bytes than this left after the last section make a file damaged.
inline constexpr size_t kMostBytesAfterSections = 200;

// The title and the format version (int16 length with the NUL, the title, NUL, int16 version);
// sets the stream's format version.
bool WriteSaveHeader(SaveStream& stream, std::string_view title);

// The whole file of `snapshot` under `title`. Key bytes and filler come from `random` (low 8
// bits of each value); three zero keys are drawn once more, and zero again leaves the body plain.
std::vector<uint8_t> AssembleSaveFile(SaveSnapshot& snapshot, std::string_view title,
                                      MsCrtRandom& random);
// The same file written into `buffer`, kept by the caller from one save to the next so that a
// save neither allocates nor clears memory once a save of about its size was made: the file is
// the first bytes of the buffer, as many as returned; the bytes after them mean nothing.
size_t AssembleSaveFile(SaveSnapshot& snapshot, std::string_view title, MsCrtRandom& random,
                        std::vector<uint8_t>& buffer);

// Taking a file apart, step by step; the save manager decides what each outcome means.
enum class SaveHeaderCheck {
    Accepted,
    TooShort,      // no byte 20: refused without a message
    BadMarker,     // damaged
    HeaderCutOff,  // the header runs past the data: refused without a message
    AnotherGame,
    NewerVersion,
};

struct OpenedSave {
    std::array<uint8_t, 3> keys{};
    std::string title;  // as the file holds it (UTF-8)
    int16_t version = 0;
    // The 8-bit sum of every byte after the head once unscrambled, taken while unscrambling.
    uint8_t sum_after_head = 0;
};

// Unscrambles the body of `bytes` in place, hands them to `stream` (standing at section 1 when
// accepted) and checks the start marker and the header against `game_title`.
SaveHeaderCheck OpenSaveFile(std::vector<uint8_t> bytes, SaveStream& stream,
                             std::string_view game_title, OpenedSave& opened);

enum class SaveTrailerCheck {
    Accepted,
    Damaged,          // a section ran past the data, or too many bytes are left
    TrailerMissing,   // the file ends right after the sections: refused without a message
    BadTrailer,       // damaged
    CheckValueWrong,  // the body's check value differs: the file was changed
};

// After the sections were read: the overrun flag, the bytes left, the trailer and (for a keyed
// file) the check value over the body up to and including the trailer.
SaveTrailerCheck CheckSaveTrailer(SaveStream& stream, const OpenedSave& opened);
