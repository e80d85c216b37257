#pragma once

// The file layer every loader reads through. Files are opened by path ("\" and "/" both separate,
// any case; see path_resolver.h) and read through int32 handles; 0 is never a valid handle and
// means failure. An archive reader can plug in (ArchiveProvider) so that files packed in archives
// open exactly like real files.
//
// All functions are safe to call from several threads; one handle is used by one thread at a
// time.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/files/file_stamp.h"

namespace kit {

using FileHandle = int32_t;
constexpr FileHandle kNoFile = 0;

enum class SeekOrigin { kBegin, kCurrent, kEnd };

// One result of a file search.
struct FindEntry {
    std::string name;  // as written on disk or in the archive
    bool is_folder = false;
    int64_t size = 0;
    int64_t creation_time = 0;  // seconds since 1970-01-01 UTC (0 when unknown)
    int64_t write_time = 0;
};

// --- Archive hook ---------------------------------------------------------------------------

// A file opened inside an archive.
class ArchiveStream {
  public:
    virtual ~ArchiveStream() = default;
    // Reads up to `size` bytes; returns the number read (0 at the end).
    virtual int64_t Read(void* buffer, int64_t size) = 0;
    // Moves the position; the result is kept within 0..Size(). False on a bad request.
    virtual bool Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual int64_t Tell() const = 0;
    virtual bool AtEnd() const = 0;
    virtual int64_t Size() const = 0;
    // The whole contents, handed over without a copy when the stream holds them decoded in
    // memory and nothing was read yet (the stream is empty afterwards); nothing when they are
    // to be read.
    virtual std::optional<std::vector<uint8_t>> TakeWhole() { return std::nullopt; }
};

// The archive half of the file layer. Paths handed to it are absolute, "/"-separated and as the
// caller wrote them (case not resolved: archives match names their own way).
class ArchiveProvider {
  public:
    virtual ~ArchiveProvider() = default;
    // Opens a file inside an archive; null when the path lies in no archive or the archive does
    // not hold it.
    virtual std::unique_ptr<ArchiveStream> Open(const std::string& absolute_path) = 0;
    // Size of a file inside an archive, -1 when not there.
    virtual int64_t SizeOf(const std::string& absolute_path) {
        auto stream = Open(absolute_path);
        return stream ? stream->Size() : -1;
    }
    // Lists the entries of an archive folder whose names match the wildcard pattern (the last
    // part of `absolute_pattern`). Returns false when the folder lies in no archive; then the
    // real folder is searched.
    virtual bool Find(const std::string& absolute_pattern, std::vector<FindEntry>* out) = 0;
};

enum class ArchivePriority { kArchivesFirst, kRealFilesFirst };

// Installs (or with null removes) the archive reader. The layer keeps it alive.
void SetArchiveProvider(std::shared_ptr<ArchiveProvider> provider);
// Whether archives or real files are asked first; the other side is asked when the first has
// nothing. The default is kArchivesFirst.
void SetArchivePriority(ArchivePriority priority);

// --- Handles --------------------------------------------------------------------------------

// Opens a file for reading. Returns kNoFile when it exists neither as a real file nor in an
// archive, or when it is a folder.
FileHandle OpenFile(const std::string& path);
// Reads up to `size` bytes; returns the number read, 0 at the end, -1 for a bad handle.
int64_t ReadFile(FileHandle handle, void* buffer, int64_t size);
// Moves the position, kept within 0..size. Returns 0 on success, -1 for a bad handle.
int SeekFile(FileHandle handle, int64_t offset, SeekOrigin origin);
// Position, or -1 for a bad handle.
int64_t TellFile(FileHandle handle);
// True when the position has reached the end (also for a bad handle).
bool FileAtEnd(FileHandle handle);
// Size in bytes, or -1 for a bad handle.
int64_t FileSize(FileHandle handle);
// Closes a handle; false when it was not open.
bool CloseFile(FileHandle handle);
// Number of handles open now.
int OpenFileCount();

// Size of a file by path, -1 when it does not exist.
int64_t FileSizeOf(const std::string& path);
// Whether a file exists as a real file or in an archive.
bool FileExists(const std::string& path);

// The stamp of the real file OpenFile(path) would open now; nullopt when it would open a file in
// an archive, or nothing.
std::optional<RealFileStamp> StampOfRealFile(const std::string& path);
// The whole contents of a file, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);
// The whole contents of a file in one block that nothing else holds: read straight into it, or
// handed over by an archive that holds the file decoded in memory, so that a big file is never
// held twice. The read goes in pieces and asks `keep_going` (when given) before each: a read it
// stops gives nothing, as does a file that cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadWholeFileBytes(const std::string& path,
                                                       bool (*keep_going)() = nullptr);

// --- Search ---------------------------------------------------------------------------------

using FindHandle = int32_t;
constexpr FindHandle kNoFind = -1;

// Starts a search: the folder part of `pattern` names the folder, the last part is a wildcard
// pattern ("*" any run, "?" one character; case ignored). Real folders list "." and ".." first
// (except the root), then the entries sorted by name. Returns kNoFind when nothing matches;
// otherwise fills `first`.
FindHandle FindFirst(const std::string& pattern, FindEntry* first);
// Next result; false at the end or for a bad handle.
bool FindNext(FindHandle handle, FindEntry* next);
void FindClose(FindHandle handle);
// All results of a search at once.
std::vector<FindEntry> FindAll(const std::string& pattern);

}  // namespace kit
