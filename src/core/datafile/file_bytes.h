#pragma once

// Reads a whole data file into memory. All data-file loaders read through here, so the file
// layer (folders, archives, names in any case) is reached from one place.
//
// A file is read into memory of its own, never mapped, and parsed there: another program (an
// author's editor saving the file during a test play) may cut a file short at any moment, and a
// mapping cut short under its parse ends the process with a bus error, while bytes read stay as
// they were read. A scrambled file is unscrambled in the same memory, so a file costs its size
// once (core/datafile/file_buffer.h).

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/datafile/file_buffer.h"

// The bytes of the file as the file layer finds it (a real file or one in an archive), or
// nullopt when it cannot be opened or read. A file cut short while it is read gives the bytes it
// still held, which its loader refuses as it refuses any short file.
std::optional<FileBuffer> ReadDataFileBytes(std::string_view path);

// The bytes of a real file on disk at a host path, never one from an archive (files that
// decide how archives are read), or nullopt.
std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path);
