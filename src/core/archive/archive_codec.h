#pragma once

// The two compression stages of archives: the LZ stage (escape-byte matches) and the Huffman
// stage (a 256-symbol tree built from weights stored in the stream's header). Both decoders
// trust nothing: a stream that is cut short, a match reaching before the start of the output or
// past its end, or a declared size that differs from the expected one makes them fail, and they
// never read or write outside the spans they are given.

#include <cstdint>
#include <optional>
#include <span>

// Unpacked size that an LZ stream declares in its header, or nothing when the header is cut.
std::optional<uint64_t> ArchiveLzUnpackedSize(std::span<const uint8_t> source);
// Decodes an LZ stream into `destination`, whose size must equal the stream's unpacked size.
bool DecodeArchiveLz(std::span<const uint8_t> source, std::span<uint8_t> destination);

// Unpacked size that a Huffman stream declares in its header, or nothing when the header is
// cut or damaged.
std::optional<uint64_t> ArchiveHuffmanUnpackedSize(std::span<const uint8_t> source);
// Decodes a Huffman stream into `destination`, whose size must equal the stream's unpacked size.
bool DecodeArchiveHuffman(std::span<const uint8_t> source, std::span<uint8_t> destination);

// The Huffman stage of a file of `target_size` bytes with the partial rule of part size
// `huffman_kb` (255: whole files): `stored` holds the Huffman block of `block_size` bytes and,
// when only the two ends of the target are coded, the raw middle after it. Fills `target`
// (target_size bytes). False when the stored bytes do not fit the rule.
bool DecodeArchiveHuffmanPartial(std::span<const uint8_t> stored, uint64_t block_size,
                                 uint8_t huffman_kb, std::span<uint8_t> target);

// Whether a Huffman target of `target_size` bytes is coded only at its two ends.
bool ArchiveHuffmanIsPartial(uint64_t target_size, uint8_t huffman_kb);
// Bytes that a Huffman-coded target occupies in the archive: the block and the raw middle.
// Nothing when the sizes cannot belong together.
std::optional<uint64_t> ArchiveHuffmanStoredSize(uint64_t target_size, uint64_t block_size,
                                                 uint8_t huffman_kb);
