#pragma once

// The archive key file: a small scrambled file next to the program (or in the data folder) that
// selects the archive extension and may carry the key string of the archives. Its layout
// constants are in archive_key_constants.h, shared with the tool that writes key files.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/archive/archive_key_constants.h"

// The eight archive extensions a key file can select, by index.
inline constexpr const char* kArchiveExtensions[8] = {".zorv",   ".data",    ".pak", ".bin",
                                                      ".assets", ".content", ".res", ".resource"};
// Base names of key files, tried in this order, each with every extension.
inline constexpr const char* kArchiveKeyFileBaseNames[5] = {"Game", "List", "Data2", "GameFile",
                                                            "BasicData2"};

// What a key file holds once unscrambled.
struct ArchiveKeyFileContents {
    int count = 0;             // N, the key length
    int extension_index = -1;  // -1: the layout has none
    bool marker_matches = false;
    std::string key;  // the N key bytes
};

// Unscrambles and reads a whole key file. Nothing when the file is too short for its header or
// its key bytes, or N is above 127.
std::optional<ArchiveKeyFileContents> DecodeArchiveKeyFile(
    std::vector<uint8_t> bytes, const archive_keys::KeyFileLayout& layout);

enum class ArchiveKeyPlace { kProgramFolder, kDataFolder };

// Finds and reads the key file. `program_folder` ends with "/"; `data_folder_name` is the data
// folder relative to it, with its final "/". When the file's marker matches, *archive_extension
// becomes the extension it selects. Returns the key text (possibly empty).
std::string LoadArchiveKey(ArchiveKeyPlace place, const std::string& program_folder,
                           const std::string& data_folder_name, std::string* archive_extension);

// The key text of the older key container "GameFile.data" in the data folder, or "".
std::string ReadLegacyKeyFile(const std::string& program_folder,
                              const std::string& data_folder_name);
