#include "kit/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "kit/files/abandoned_temporaries.h"
#include "kit/files/path.h"
#include "kit/files/path_resolver.h"

namespace kit {

namespace {

// Written in pieces: one write() of a body of a hundred megabytes cost the kernel several times
// the processor time of the same bytes written a megabyte at a time (measured on ext4).
constexpr size_t kChunk = size_t(1) << 20;

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, std::min(bytes.size() - done, kChunk));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

constexpr std::string_view kTemporaryMark = ".tmp";
// mkstemp replaces these by letters and digits.
constexpr std::string_view kTemporaryPattern = "XXXXXX";

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// `name` is a temporary file name that ReplaceFileAtomically makes for `target_name`.
bool IsTemporaryName(std::string_view name, std::string_view target_name) {
    if (name.size() != target_name.size() + kTemporaryMark.size() + kTemporaryPattern.size())
        return false;
    if (!name.starts_with(target_name)) return false;
    name.remove_prefix(target_name.size());
    if (!name.starts_with(kTemporaryMark)) return false;
    name.remove_prefix(kTemporaryMark.size());
    return std::all_of(name.begin(), name.end(), IsAsciiLetterOrDigit);
}

// Makes the rename itself durable; a folder that cannot be synced does not undo the write.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes) {
    const std::string target = ResolvePath(path);
    const std::string folder = ParentPath(target);
    std::string temporary = target;
    temporary += kTemporaryMark;
    temporary += kTemporaryPattern;
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
    // Tells RemoveAbandonedTemporaries of another process that this file is being written.
    LockTemporaryForWriting(fd);
    bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // mkstemp makes the file readable by its owner only; a replaced file keeps the usual mode.
    ::fchmod(fd, 0644);
    ok = ::close(fd) == 0 && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    ForgetFolderListings(folder);
    if (ok) SyncFolder(folder);
    return ok;
}

int RemoveAbandonedTemporaries(const std::string& path) {
    const std::string target = ResolvePath(path);
    const std::string folder = ParentPath(target);
    const std::string target_name = LastPathPart(target);
    const int removed = RemoveAbandonedFiles(
        folder, [&](std::string_view name) { return IsTemporaryName(name, target_name); });
    if (removed > 0) ForgetFolderListings(folder);
    return removed;
}

}  // namespace kit
