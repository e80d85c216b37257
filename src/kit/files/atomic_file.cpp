#include "kit/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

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
    std::string temporary = target + ".tmpXXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) return false;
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

}  // namespace kit
