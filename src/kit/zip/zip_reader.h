#pragma once

// Reading zip archives entry by entry, streamed (an entry is never held whole in memory). The
// reader reports names and kinds as the archive states them; deciding which names are safe to
// write is the caller's business.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace kit {

struct ZipEntryInfo {
    std::string name;           // as stored ("/" or "\" separated)
    bool name_is_utf8 = false;  // the archive marks the name as UTF-8
    bool is_symlink = false;    // a Unix symbolic link entry
    uint64_t compressed_size = 0;
    uint64_t uncompressed_size = 0;
};

enum class ZipStep { Ok, End, Error };

class ZipReader {
  public:
    // Null when the archive cannot be opened. The first entry is current.
    static std::unique_ptr<ZipReader> OpenFile(const std::string& path);
    // Reads an archive held in memory; `bytes` must outlive the reader.
    static std::unique_ptr<ZipReader> OpenMemory(const void* bytes, size_t size);
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    // The current entry's information; End for an archive without entries.
    ZipStep Current(ZipEntryInfo& info);
    // Moves to the next entry: End after the last.
    ZipStep Next();

    // Opens the current entry's data; false when it cannot be read (an unknown method, a
    // damaged header, encryption).
    bool OpenEntry();
    // Up to `capacity` bytes of the open entry: 0 at its end, negative on a data error.
    int Read(char* buffer, size_t capacity);
    // Closes the open entry; false when its data did not match its checksum.
    bool CloseEntry();

  private:
    struct State;
    explicit ZipReader(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace kit
