#pragma once

// Layout of a DXA archive (version 8): a 64-byte header that is never keyed, the data area, and
// the header block with the name, file and directory tables. All integers are little-endian.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace archive_format {

inline constexpr uint16_t kVersion = 8;
inline constexpr size_t kHeaderSize = 64;
inline constexpr size_t kFileEntrySize = 72;
inline constexpr size_t kDirectoryRecordSize = 32;

// A 64-bit field with every bit set: "none" (no LZ stage, no Huffman stage, no parent).
inline constexpr uint64_t kNone = ~uint64_t{0};

// Header offsets.
inline constexpr size_t kMagicOffset = 0;
inline constexpr size_t kVersionOffset = 2;
inline constexpr size_t kBlockSizeOffset = 4;
inline constexpr size_t kDataAreaOffset = 8;
inline constexpr size_t kBlockOffset = 16;
inline constexpr size_t kFileTableOffset = 24;
inline constexpr size_t kDirectoryTableOffset = 32;
inline constexpr size_t kCodePageOffset = 40;
inline constexpr size_t kFlagsOffset = 44;
inline constexpr size_t kHuffmanKbOffset = 48;

inline constexpr uint32_t kFlagNoKey = 1;
inline constexpr uint32_t kFlagBlockStored = 2;

inline constexpr uint64_t kAttributeDirectory = 0x10;

// H = 255: Huffman codes whole files.
inline constexpr uint8_t kHuffmanWholeFiles = 255;

// The high 16 bits of the flags word name the archive format.
inline constexpr uint32_t kFormatMark11 = 300;
inline constexpr uint32_t kFormatMark12 = 314;
inline constexpr uint32_t kFormatMarkKeyFile = 1000;

// Key string used when none is set, and appended to key texts shorter than 4 bytes.
inline constexpr std::string_view kDefaultKeyString = "QKMWTZPJ";
inline constexpr size_t kMaxKeyStringLength = 63;

}  // namespace archive_format
