#pragma once

// Reads a whole data file into memory. All data-file loaders read through here, so the file
// layer (folders, archives, names in any case) is reached from one place.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The bytes of the file, or nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadDataFileBytes(std::string_view path);
