#pragma once

// Scrambling, check value and header forms of the game's data files.
//
// The editor writes each data file plain, scrambled or keyed. A scrambled body is XORed in
// three passes with sequences of the C runtime's generator seeded by three header bytes; a
// one-byte sum of the plain body, kept in the header, catches damage. Loaders read the file (a
// very large one by its first piece, then whole when their parse needs it: file_bytes.h), call
// OpenDataFileBody (unscramble, skip a key block), parse, then VerifyDataFileBody over what they
// parsed. The save writer scrambles with the same XOR passes (XorScrambleWithCheck).
//
// A failed check renames the file to "<name>.broken", reports it on the error screen and makes
// the caller's load fatal: the loader returns DataLoadStatus::Fatal and the start-up (or the
// frame that loaded) ends the program with exit code 1. Nothing here exits.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Outcome of loading a data file.
enum class DataLoadStatus {
    Ok,
    Failed,  // the file was refused (reported as the file's format says); the game goes on
    Fatal,   // the program must end with exit code 1 (missing database, failed check value)
};

// Where the bytes of a kind of data file are (positions in the header).
struct DataFileLayout {
    size_t header_size;                  // 10 or 20
    std::array<size_t, 3> seed_offsets;  // seeds of pass 1, 2, 3
    int check_offset;                    // the check byte, -1 when the kind has no check value
    size_t utf8_offset;                  // "U" here: the texts are UTF-8
    char kind_letter;                    // plain-form kind letter of a 10-byte header
};

inline constexpr DataFileLayout kGameSettingsFileLayout{10, {0, 8, 6}, -1, 9, 'M'};
inline constexpr DataFileLayout kDatabaseFileLayout{10, {0, 3, 9}, 2, 6, 'M'};
inline constexpr DataFileLayout kCommonEventFileLayout{10, {0, 3, 9}, 2, 6, 'C'};
inline constexpr DataFileLayout kTilesetFileLayout{10, {0, 3, 9}, 2, 6, 'M'};
// Map files (and save files) have a 20-byte header with no keyed form.
inline constexpr DataFileLayout kMapFileLayout{20, {0, 3, 9}, 2, 16, 'M'};

enum class DataFileForm { Plain, Keyed, Scrambled };

// The form the header shows. `buffer` must hold at least the header.
DataFileForm DetectDataFileForm(std::span<const uint8_t> buffer, const DataFileLayout& layout);

// A data file whose body has been unscrambled in place.
struct OpenedDataFile {
    DataFileForm form = DataFileForm::Plain;
    std::array<uint8_t, 3> seeds{};
    bool utf8 = false;
    size_t body_start = 0;           // first byte after the header and any key block
    std::vector<uint8_t> key_bytes;  // the n bytes of a keyed file's key block
};

// Reads the header of `buffer`, unscrambles [header size, end) unless the form is plain and
// skips a keyed file's key block. nullopt when the buffer is shorter than the header or the key
// block does not fit: the caller reports the file as damaged.
std::optional<OpenedDataFile> OpenDataFileBody(std::span<uint8_t> buffer,
                                               const DataFileLayout& layout);

// The check after parsing: when any seed byte is non-zero (whatever the form), the sum of
// [header size, end) must equal the check byte. On a mismatch the file is renamed and reported
// (BreakDataFile) and the result is false. Always true for a kind without check value.
bool VerifyDataFileBody(std::span<const uint8_t> buffer, const DataFileLayout& layout,
                        const OpenedDataFile& file, size_t end, std::string_view file_name);

// The scrambling routine itself: its XOR passes are their own inverse, so the same call
// scrambles (the save writer) and unscrambles (the loaders). `buffer` is changed in place over
// [start, end).
//  - seed_count 0..3 with `seeds`; when it is 1 or more and every seed is 0 nothing happens.
//  - check_count > 0: after the passes, the 8-bit sum of [start, end) must equal
//    buffer[check_offset]; check_count < 0: the sum of [start, end) before the passes is stored
//    there (the save writer); 0: no check.
// Returns false only when a check failed; the file has then been renamed and reported.
bool XorScrambleWithCheck(std::span<uint8_t> buffer, size_t start, size_t end, int seed_count,
                          const uint8_t* seeds, int check_count, size_t check_offset,
                          std::string_view file_name);

// The 8-bit wrapping sum of a range.
uint8_t DataFileCheckSum(std::span<const uint8_t> bytes);

// Unscrambles [start, end) as XorScrambleWithCheck does without a check, and gives the 8-bit sum
// of [start, end) afterwards: each block is added up while the passes have it in the cache,
// which saves reading a large body from memory a second time.
uint8_t UnscrambleAndSum(std::span<uint8_t> buffer, size_t start, size_t end, int seed_count,
                         const uint8_t* seeds);

// XORs every byte with the low 8 bits of successive values of the generator seeded with
// `seed` (a signed byte widened to 32 bits): the ".project" file of a keyed database.
void XorWithProjectSequence(std::span<uint8_t> bytes, int8_t seed);

// A failed check value: moves the file to "<name>.broken" (one more "x" while that name is
// taken, giving up after a bounded number of tries), then shows the damaged-file message with
// the old name on the error screen.
void BreakDataFile(std::string_view file_name);
