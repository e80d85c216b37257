#include "net/download/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// How many numbered temporary names are tried before giving up.
constexpr int kTempNameTries = 100;
// Written bytes are handed to the disk in steps of this size.
constexpr uint64_t kWriteBehindBytes = uint64_t(8) << 20;

}  // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Create(const std::string& target) {
    Discard();
    target_ = target;
    for (int n = 0; n < kTempNameTries; ++n) {
        std::string name = target + "_tmp";
        if (n > 0) name += std::to_string(n);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            fd_ = fd;
            written_ = flushed_ = 0;
            temp_path_ = name;
            return true;
        }
        if (errno != EEXIST) break;
    }
    return false;
}

bool AtomicFile::Write(const char* bytes, size_t count) {
    if (fd_ < 0) return false;
    while (count > 0) {
        const ssize_t n = ::write(fd_, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        count -= size_t(n);
        written_ += uint64_t(n);
    }
    // Start writing what arrived to the disk while more arrives, so that the flush before the
    // rename has little left to wait for.
    if (written_ - flushed_ >= kWriteBehindBytes) {
        ::sync_file_range(fd_, off64_t(flushed_), off64_t(written_ - flushed_),
                          SYNC_FILE_RANGE_WRITE);
        flushed_ = written_;
    }
    return true;
}

bool AtomicFile::Close() {
    if (fd_ < 0) return !temp_path_.empty();
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
}

bool AtomicFile::CloseUnflushed() {
    if (fd_ < 0) return !temp_path_.empty();
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return closed;
}

bool FlushFileSystemOf(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::syncfs(fd) == 0;
    ::close(fd);
    return synced;
}

bool AtomicFile::Commit() {
    if (temp_path_.empty()) return false;
    if (!Close() || ::rename(temp_path_.c_str(), target_.c_str()) != 0) {
        Discard();
        return false;
    }
    temp_path_.clear();
    return true;
}

void AtomicFile::Discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
}
