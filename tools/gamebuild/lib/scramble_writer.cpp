/*
 * Builds the bytes of the game's data-file containers. Each header function gives where one kind
 * of file keeps its seeds, check byte, UTF-8 mark and kind letter. BuildDataFile lays out the
 * header, an optional key block and the body, sums the check byte over the plain bytes, and then
 * scrambles everything past the header with ScrambleRange. ScrambleRange runs three XOR passes,
 * each from its own seed byte and stride. XorProjectFile is a separate XOR over a whole file.
 */
#include "scramble_writer.h"

#include <stdexcept>

#include "core/datafile/scramble_constants.h"
#include "core/random/ms_crt_random.h"

namespace gamebuild {

// The fields, in order: header size, seed offsets, check offset, UTF-8 offset and kind letter. A
// check offset of -1 means this kind has no check byte.
HeaderSpec GameSettingsHeader() {
    return {10, {0, 8, 6}, -1, 9, 'M'};
}
HeaderSpec DatabaseHeader() {
    return {10, {0, 3, 9}, 2, 6, 'M'};
}
HeaderSpec CommonEventHeader() {
    return {10, {0, 3, 9}, 2, 6, 'C'};
}
HeaderSpec TilesetHeader() {
    return {10, {0, 3, 9}, 2, 6, 'M'};
}
HeaderSpec MapHeader() {
    return {20, {0, 3, 9}, 2, 16, 'M'};
}

void ScrambleRange(std::vector<uint8_t>& bytes, size_t start, size_t end,
                   const std::array<uint8_t, 3>& seeds) {
    // With all-zero seeds the bytes stay as they are, so a scrambled-form file with zero seeds
    // reads like plain data.
    if (seeds[0] == 0 && seeds[1] == 0 && seeds[2] == 0) return;
    // Clamping lets callers pass any end; a start at or past the end gives no iterations.
    end = std::min(end, bytes.size());
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass restarts the generator from its own seed. The passes are independent XOR
        // streams, so running the same call again undoes them.
        MsCrtRandom random(seeds[pass]);
        const size_t stride = scramble_format::kPassStrides[pass];
        for (size_t p = start; p < end; p += stride) {
            bytes[p] ^= static_cast<uint8_t>(random.Next() >> scramble_format::kRandShift);
        }
    }
}

void XorProjectFile(std::vector<uint8_t>& bytes, int8_t seed) {
    // Casting through int32_t sign-extends the seed, so seed -1 seeds the generator with
    // 0xFFFFFFFF, not 255.
    MsCrtRandom random(static_cast<uint32_t>(static_cast<int32_t>(seed)));
    for (uint8_t& b : bytes) b ^= static_cast<uint8_t>(random.Next() & 0xFF);
}

std::vector<uint8_t> BuildDataFile(const HeaderSpec& header, const std::vector<uint8_t>& body,
                                   const ContainerOptions& options, size_t checked_body_size) {
    if (options.form == FileForm::Keyed && header.header_size != 10) {
        throw std::runtime_error("this kind of file has no keyed form");
    }
    std::vector<uint8_t> file(header.header_size, 0);
    // The seeds go in before the form's letters, which may land on a seed offset. The seeds the
    // scrambler uses are read back from the header afterwards.
    for (size_t i = 0; i < 3; ++i) file[header.seed_offsets[i]] = options.seeds[i];
    file[header.utf8_offset] = options.utf8 ? 'U' : 0;
    auto put = [&](size_t at, char c) { file[at] = static_cast<uint8_t>(c); };
    if (header.header_size == 20) {
        if (options.form == FileForm::Plain) {
            put(10, 'Z'), put(11, 'O'), put(12, 'R'), put(13, 'V'), put(14, header.kind_letter);
        } else {
            put(10, 'S');
        }
    } else if (options.form == FileForm::Plain) {
        put(1, 'Z'), put(4, 'O'), put(5, 'R'), put(7, 'V'), put(8, header.kind_letter);
    } else if (options.form == FileForm::Keyed) {
        put(1, 'P'), put(5, 'T'), put(7, 'K');
    } else {
        put(1, 'S');
    }
    // The bytes the header reads as seeds, after the letters of the form took their places.
    std::array<uint8_t, 3> seeds;
    for (size_t i = 0; i < 3; ++i) seeds[i] = file[header.seed_offsets[i]];

    if (options.form == FileForm::Keyed) {
        DataWriter block;
        // The key block is five marker bytes 0xA0 to 0xA4, an int32 length and the key bytes. That
        // is 9 plus the key size, which the settings writer counts when it computes file offsets.
        for (int i = 0; i < 5; ++i) block.Byte(static_cast<uint8_t>(0xA0 + i));
        block.Int32(static_cast<int32_t>(options.key.size()));
        block.Raw(std::string(options.key.begin(), options.key.end()));
        file.insert(file.end(), block.bytes().begin(), block.bytes().end());
    }
    const size_t body_at = file.size();
    file.insert(file.end(), body.begin(), body.end());
    // The min keeps the default maximum from overflowing body_at and limits the check to the body
    // that exists.
    const size_t checked_end = body_at + std::min(checked_body_size, body.size());

    if (header.check_offset >= 0) {
        uint8_t sum = 0;
        // The sum starts at the end of the header, so it covers the key block too. It wraps modulo
        // 256: bytes 200 and 100 give 44.
        for (size_t p = header.header_size; p < checked_end; ++p) sum += file[p];
        if (options.wrong_check) sum += 1;
        file[static_cast<size_t>(header.check_offset)] = sum;
    }
    // Scrambling comes after the sum, so the check byte describes the plain bytes. The keyed form
    // is scrambled as well.
    if (options.form != FileForm::Plain) {
        ScrambleRange(file, header.header_size, file.size(), seeds);
    }
    return file;
}

}  // namespace gamebuild
