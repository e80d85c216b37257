#pragma once

// Writing side of the data-file container: header forms (plain, keyed, scrambled), key block,
// check value and scrambling. Every data-file writer of gamebuild builds its body with a
// DataWriter (data_writer.h) and wraps it with BuildDataFile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "data_writer.h"

namespace gamebuild {

enum class FileForm { Plain, Keyed, Scrambled };

// Where a kind of data file keeps its header bytes.
struct HeaderSpec {
    size_t header_size;
    std::array<size_t, 3> seed_offsets;
    int check_offset;  // -1: no check value
    size_t utf8_offset;
    char kind_letter;
};

HeaderSpec GameSettingsHeader();
HeaderSpec DatabaseHeader();
HeaderSpec CommonEventHeader();
HeaderSpec TilesetHeader();
HeaderSpec MapHeader();  // 20-byte header, no keyed form

struct ContainerOptions {
    FileForm form = FileForm::Plain;
    std::array<uint8_t, 3> seeds{0, 0, 0};
    bool utf8 = true;
    std::vector<uint8_t> key;  // the key block's bytes (keyed form)
    // Writes a check byte one off from the right value (files for damage tests).
    bool wrong_check = false;
};

// A whole file: header, key block (keyed form), `body`; the check byte is the sum of the plain
// bytes from the end of the header over the key block and the first `checked_body_size` bytes
// of `body` (all of it by default); then, unless plain or all seeds are 0, everything after the
// header is scrambled.
std::vector<uint8_t> BuildDataFile(const HeaderSpec& header, const std::vector<uint8_t>& body,
                                   const ContainerOptions& options,
                                   size_t checked_body_size = std::numeric_limits<size_t>::max());

// The three XOR passes over [start, end). Nothing happens when all seeds are 0.
void ScrambleRange(std::vector<uint8_t>& bytes, size_t start, size_t end,
                   const std::array<uint8_t, 3>& seeds);

// XOR of a whole ".project" file with the low bytes of the generator seeded by `seed`.
void XorProjectFile(std::vector<uint8_t>& bytes, int8_t seed);

}  // namespace gamebuild
