#pragma once

// Archive keying: the 7-byte keys made from key texts and the XOR that undoes them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

using ArchiveKey = std::array<uint8_t, 7>;

// CRC-32 of IEEE 802.3 (reflected polynomial 0xEDB88320, initial value and final XOR all ones).
uint32_t ComputeCrc32(const uint8_t* bytes, size_t size);

// The 7-byte key of a text: CRC-32 of its bytes at even positions (4 bytes, low first), then
// the low 3 bytes of the CRC-32 of its bytes at odd positions. A text shorter than 4 bytes has
// the default key string appended first.
ArchiveKey MakeArchiveKey(std::string_view text);

// XORs `size` bytes whose first byte stands at key position `position`: byte p of the run gets
// key[p mod 7].
void XorArchiveData(uint8_t* bytes, size_t size, const ArchiveKey& key, uint64_t position);
