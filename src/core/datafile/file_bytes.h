#pragma once

// Reads a whole data file into memory. All data-file loaders read through here, so the file
// layer (folders, archives, names in any case) is reached from one place.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// The bytes of the file as the file layer finds it (a real file or one in an archive), or
// nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadDataFileBytes(std::string_view path);

// The bytes of a real file on disk at a host path, never one from an archive (files that
// decide how archives are read), or nullopt.
std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path);
