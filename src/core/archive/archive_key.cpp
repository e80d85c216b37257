/*
 * Builds the 256-entry CRC table at compile time and uses it for plain CRCs and for keys. A key is
 * made from the CRCs of a text's even-position and odd-position bytes. Applying a key depends only
 * on a byte's position modulo 7, so any slice of keyed data can be unkeyed on its own once its
 * absolute position is known.
 */
#include "core/archive/archive_key.h"

#include <cstring>
#include <string>

#include "core/archive/archive_format.h"

namespace {

struct CrcTable {
    std::array<uint32_t, 256> values{};
    constexpr CrcTable() {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            values[i] = c;
        }
    }
};

constexpr CrcTable kCrcTable;

// Starting at `first` and stepping by two, this hashes only the even positions (first 0) or only
// the odd ones (first 1) of the text.
uint32_t Crc32OfEveryOther(const std::string& text, size_t first) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = first; i < text.size(); i += 2) {
        crc = kCrcTable.values[(crc ^ static_cast<uint8_t>(text[i])) & 0xFF] ^ (crc >> 8);
    }
    return crc ^ 0xFFFFFFFFu;
}

}  // namespace

uint32_t ComputeCrc32(const uint8_t* bytes, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = kCrcTable.values[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

ArchiveKey MakeArchiveKey(std::string_view text) {
    std::string full(text);
    // Texts of 0 to 3 bytes get the default string appended, so both CRC halves are taken over
    // more than the short text alone.
    if (full.size() < 4) full += archive_format::kDefaultKeyString;
    const uint32_t even = Crc32OfEveryOther(full, 0);
    const uint32_t odd = Crc32OfEveryOther(full, 1);
    return {static_cast<uint8_t>(even),       static_cast<uint8_t>(even >> 8),
            static_cast<uint8_t>(even >> 16), static_cast<uint8_t>(even >> 24),
            static_cast<uint8_t>(odd),        static_cast<uint8_t>(odd >> 8),
            static_cast<uint8_t>(odd >> 16)};
}

void XorArchiveData(uint8_t* bytes, size_t size, const ArchiveKey& key, uint64_t position) {
    // Example: position 10 starts at key index 3, so the run's first byte is XORed with key[3] and
    // the next with key[4].
    const size_t start = static_cast<size_t>(position % key.size());
    // 56 bytes hold the key a whole number of times and are seven 64-bit words: long runs are
    // XORed a word at a time.
    constexpr size_t kBlock = 56;
    if (size >= kBlock) {
        uint64_t words[kBlock / 8];
        uint8_t pattern[kBlock];
        // The pattern is the key rotated to `start` and repeated eight times (56 = 8 × 7), so
        // every 56-byte block from the run's start lines up with it again.
        for (size_t i = 0; i < kBlock; ++i) pattern[i] = key[(start + i) % key.size()];
        std::memcpy(words, pattern, kBlock);
        size_t done = 0;
        for (; done + kBlock <= size; done += kBlock) {
            uint64_t block[kBlock / 8];
            std::memcpy(block, bytes + done, kBlock);
            for (size_t w = 0; w < kBlock / 8; ++w) block[w] ^= words[w];
            std::memcpy(bytes + done, block, kBlock);
        }
        // The tail shorter than 56 bytes reuses the same pattern; because 56 is a multiple of 7, i
        // mod 56 keeps the key phase right.
        for (size_t i = done; i < size; ++i) bytes[i] ^= pattern[i % kBlock];
        return;
    }
    // Runs under 56 bytes walk the key one byte at a time, wrapping from index 6 back to 0.
    size_t k = start;
    for (size_t i = 0; i < size; ++i) {
        bytes[i] ^= key[k];
        if (++k == key.size()) k = 0;
    }
}
