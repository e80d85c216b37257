#include "net/download/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace {

// How many numbered temporary names are tried before giving up.
constexpr int kTempNameTries = 100;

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
