#pragma once

// Reads a whole data file into memory. All data-file loaders read through here, so the file
// layer (folders, archives, names in any case) is reached from one place.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "kit/files/mapped_file.h"

// The bytes of the file as the file layer finds it (a real file or one in an archive), or
// nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadDataFileBytes(std::string_view path);

// The bytes of a real file on disk at a host path, never one from an archive (files that
// decide how archives are read), or nullopt.
std::optional<std::vector<uint8_t>> ReadDiskFileBytes(std::string_view path);

// A data file's bytes read where they lie: a real file mapped read-only, so that a large file is
// parsed without a copy in fresh memory, or the bytes of a file in an archive read into memory.
class DataFileBytes {
  public:
    explicit DataFileBytes(std::vector<uint8_t> bytes) : owned_(std::move(bytes)) {}
    explicit DataFileBytes(kit::MappedFile mapping) : mapping_(std::move(mapping)), mapped_(true) {}

    std::span<const uint8_t> View() const {
        return mapped_ ? mapping_.Bytes() : std::span<const uint8_t>(owned_);
    }
    size_t size() const { return View().size(); }
    // The bytes in memory of their own, to be changed in place (a scrambled body): a mapped file
    // is copied once and unmapped.
    std::vector<uint8_t>& Writable();
    // The bytes as a vector, taken out (the object is left empty).
    std::vector<uint8_t> Take();

  private:
    kit::MappedFile mapping_;
    bool mapped_ = false;
    std::vector<uint8_t> owned_;
};

// The file as the file layer finds it, mapped when it is a real file; nullopt when it cannot be
// opened or read.
std::optional<DataFileBytes> ReadDataFileInPlace(std::string_view path);
