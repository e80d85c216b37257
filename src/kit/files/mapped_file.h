#pragma once

// A real file mapped read-only into memory. A large data file read this way is parsed where it
// lies in the system's file cache: nothing is copied, and no fresh memory is touched for it.
//
// The mapping shows the file as it is on disk: a file cut shorter by another program while it is
// mapped makes a read past its new end fail hard, so a mapping is kept only while one file is
// parsed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kit {

class MappedFile {
  public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    ~MappedFile();

    std::span<const uint8_t> Bytes() const { return {data_, size_}; }

  private:
    friend std::optional<MappedFile> MapRealFile(const std::string& path);
    void Unmap();

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
};

// The real file that OpenFile(path) would open, mapped read-only (an empty file maps to no
// bytes); nullopt when that would open a file in an archive or nothing, or when the file cannot
// be mapped: the caller then reads it through OpenFile.
std::optional<MappedFile> MapRealFile(const std::string& path);

}  // namespace kit
