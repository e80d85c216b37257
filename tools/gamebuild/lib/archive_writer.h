#pragma once

// Writes DXA archives (version 8) in every form the runtime reads: keyed or not, each file
// stored, LZ-compressed, Huffman-coded (whole or only its two ends) or both, the header block
// compressed or stored, any format mark. The encoders here are gamebuild's own.

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace gamebuild {

enum class ArchiveCompression { kStored, kLz, kHuffman, kLzHuffman };

struct ArchiveFile {
    std::string path;  // inside the archive, UTF-8, "/" between folders
    std::vector<uint8_t> bytes;
    ArchiveCompression compression = ArchiveCompression::kStored;
    uint64_t creation_time = 0;  // Windows file times
    uint64_t write_time = 0;
};

struct ArchiveOptions {
    // High 16 bits of the flags word: 0 (first format), 300, 314, or 1000 (key from the key file).
    uint16_t format_mark = 0;
    bool keyed = true;
    // The archive key string (cut to 63 bytes like the runtime does); empty: the default
    // key string "QKMWTZPJ".
    std::string key_text;
    bool header_block_stored = false;
    uint8_t huffman_kb = 255;  // Huffman part size in KB; 255 codes whole files
    uint32_t code_page = 65001;
    uint16_t version = 8;
};

// The archive's bytes. Folders named in the files' paths are created. Throws
// std::runtime_error for a path that cannot be written.
std::vector<uint8_t> BuildArchive(const std::vector<ArchiveFile>& files,
                                  const ArchiveOptions& options);

// Packs every file below `folder` (names relative to it) with one compression for all.
std::vector<uint8_t> PackFolder(const std::filesystem::path& folder, const ArchiveOptions& options,
                                ArchiveCompression compression);

// The key string that the runtime uses for archives of probe result 10, 11 or 12 (the
// built-in keys); throws for any other format.
std::string BuiltinArchiveKey(int format);
// The format mark that gives probe result `format` (10, 11, 12, 1000).
uint16_t FormatMarkOf(int format);

// Packs folders of a written game as its description asks ("archives"), and writes the archive
// key file ("archive_key_file"). `data_folder` is the game's data folder below `target`.
//   "archives": {"format": 10 | 11 | 12 | 1000, "key": text (format 1000), "keyed": bool,
//                "compression": "stored" | "lz" | "huffman" | "lz_huffman", "huffman_kb": n,
//                "header_block_stored": bool, "extension": ".zorv", "whole": bool (the whole
//                data folder as one archive next to it), "folders": [names in the data folder],
//                "keep_folders": bool}
//   "archive_key_file": {"name": "Game.zorv", "in_data_folder": bool, "key": text,
//                        "extension_index": 0..7}
void PackFoldersFromDescription(const nlohmann::json& description,
                                const std::filesystem::path& target,
                                const std::filesystem::path& data_folder);

// The two encoders on their own (tests and benchmarks).
std::vector<uint8_t> EncodeLz(const std::vector<uint8_t>& plain);
std::vector<uint8_t> EncodeHuffman(const std::vector<uint8_t>& plain);
// The 7-byte key of a key text, written independently of the runtime.
std::vector<uint8_t> ArchiveKeyOf(std::string_view text);

}  // namespace gamebuild
