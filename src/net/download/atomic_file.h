#pragma once

// A file written beside its final name and renamed into place only when all of it was written:
// a failure, a cancel or a crash never leaves half a file under the final name. The temporary
// name is the final one with "_tmp" appended (then "_tmp1" to "_tmp99" when taken); it is
// always created anew, never through a symbolic link, and locked while it is open, as the kit's
// atomic replace locks its own. Temporaries that killed players left under these names are
// removed once the first name is found taken (only files their writers abandoned: see
// kit/files/abandoned_temporaries.h), so they never take every name. Plain POSIX calls on
// absolute paths, so the download worker may use it.

#include <cstddef>
#include <cstdint>
#include <string>

class AtomicFile {
  public:
    AtomicFile() = default;
    ~AtomicFile();  // removes the temporary file unless it was committed or kept
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Creates the temporary file for `target`. False when no name could be created.
    bool Create(const std::string& target);
    bool Write(const char* bytes, size_t count);
    // Flushes and closes the file; it stays under its temporary name (Commit or Discard next).
    bool Close();
    // Closes the file without waiting for the disk, for a caller that writes many files and
    // flushes them all at once (FlushFileSystemOf) before it commits any.
    bool CloseUnflushed();
    // Closes (when open) and renames the file over the target. False when either fails; the
    // temporary file is then removed.
    bool Commit();
    void Discard();

    const std::string& temp_path() const { return temp_path_; }
    const std::string& target() const { return target_; }

  private:
    int fd_ = -1;
    uint64_t written_ = 0;
    uint64_t flushed_ = 0;
    std::string target_;
    std::string temp_path_;
};

// Waits until everything written to the file system that holds `path` is on the disk.
bool FlushFileSystemOf(const std::string& path);
