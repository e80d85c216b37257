#pragma once

// Where an archive's bytes come from: a file on disk, read on demand, or a whole copy in
// memory (a preloaded archive, or an image handed over by the caller).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ArchiveSource {
  public:
    virtual ~ArchiveSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies `size` bytes from `offset`; false when they do not all lie in the source or the
    // read fails. Safe to call from several threads at once.
    virtual bool ReadAt(uint64_t offset, void* out, uint64_t size) const = 0;
    // The whole contents when they are held in memory, else null.
    virtual uint8_t* MemoryData() { return nullptr; }
};

// Opens a file for reading on demand; null when it cannot be opened.
std::unique_ptr<ArchiveSource> OpenArchiveFileSource(const std::string& path);
// Reads a whole file into memory; null when it cannot be read (or memory runs out).
std::unique_ptr<ArchiveSource> ReadArchiveFileIntoMemory(const std::string& path);
std::unique_ptr<ArchiveSource> MakeArchiveMemorySource(std::vector<uint8_t> bytes);
