/*
 * Builds an archive key file. It fills a buffer with pseudo-random filler, then writes the seed,
 * key length, optional extension index, spread-out key bytes and end marker at offsets from the
 * chosen layout. Finally it XORs everything from kScrambleStart on with a second generator seeded
 * by the seed itself. Options can flip the marker or cut the output short.
 */
#include "archive_key_writer.h"

#include <stdexcept>

#include "core/archive/archive_key_constants.h"
#include "core/random/ms_crt_random.h"
#include "scramble_writer.h"

namespace gamebuild {

std::vector<uint8_t> BuildArchiveKeyFile(const ArchiveKeyFileOptions& options) {
    const archive_keys::KeyFileLayout& layout =
        options.legacy ? archive_keys::kLegacyKeyFile : archive_keys::kKeyFile;
    if (options.key.size() > archive_keys::kMaxKeyLength) {
        throw std::runtime_error("an archive key is at most 127 bytes");
    }
    // Filler that looks like the rest; the first two bytes are never "DX", so the file is not
    // taken for an archive.
    std::vector<uint8_t> bytes(layout.region_end + 1);
    // The filler generator is seeded differently from the scrambler, so the two byte streams
    // differ.
    MsCrtRandom filler(options.seed * 7919u + 17u);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(filler.Next() >> 3);
    bytes[0] = 'P';
    bytes[1] = 'K';
    bytes[layout.seed_offset] = options.seed;
    bytes[layout.count_offset] = static_cast<uint8_t>(options.key.size());
    if (layout.extension_offset >= 0) {
        bytes[static_cast<size_t>(layout.extension_offset)] =
            static_cast<uint8_t>(options.extension_index);
    }
    if (!options.key.empty()) {
        // Key bytes are spread evenly: the stride is stride_constant over the key length, so a
        // constant of 120 with 8 key bytes places one every 15 bytes.
        const size_t stride = layout.stride_constant / options.key.size();
        for (size_t i = 0; i < options.key.size(); ++i) {
            bytes[layout.key_start + i * stride] = static_cast<uint8_t>(options.key[i]);
        }
    }
    bytes[layout.region_end] =
        options.wrong_marker ? static_cast<uint8_t>(layout.marker ^ 0xFF) : layout.marker;
    // Scrambling runs last, so every field placed from kScrambleStart on is XORed and must be
    // unscrambled with the same seed before it is read.
    MsCrtRandom random(options.seed);
    for (size_t i = archive_keys::kScrambleStart; i < bytes.size(); ++i) {
        bytes[i] ^= static_cast<uint8_t>(random.Next() >> layout.shift);
    }
    // A cut_to of 0, or one at or past the size, leaves the file whole.
    if (options.cut_to > 0 && options.cut_to < bytes.size()) bytes.resize(options.cut_to);
    return bytes;
}

}  // namespace gamebuild
