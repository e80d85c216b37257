#pragma once

// Writes archive key files (the current form and the older "GameFile.data" container) with the
// layout constants the runtime shares.

#include <cstdint>
#include <string>
#include <vector>

namespace gamebuild {

struct ArchiveKeyFileOptions {
    std::string key;          // at most 127 bytes
    int extension_index = 0;  // 0 ".zorv" ... 7 ".resource"
    uint8_t seed = 0x5A;      // seeds the scrambling
    bool legacy = false;      // the older container (no extension index)
    bool wrong_marker = false;
    // Writes only the first bytes of the file (0: all of it).
    size_t cut_to = 0;
};

std::vector<uint8_t> BuildArchiveKeyFile(const ArchiveKeyFileOptions& options);

}  // namespace gamebuild
