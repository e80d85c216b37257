#include "net/download/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

#include "kit/files/abandoned_temporaries.h"

namespace {

// How many numbered temporary names are tried before giving up.
constexpr int kTempNameTries = 100;
// Written bytes are handed to the disk in steps of this size.
constexpr uint64_t kWriteBehindBytes = uint64_t(8) << 20;
constexpr std::string_view kTempMark = "_tmp";

std::string TempName(const std::string& target, int n) {
    std::string name = target + std::string(kTempMark);
    if (n > 0) name += std::to_string(n);
    return name;
}

// `name` is one of the names Create tries for a target named `target_name`: "_tmp" added, then
// "_tmp1" to "_tmp99".
bool IsTempNameOf(std::string_view name, std::string_view target_name) {
    if (!name.starts_with(target_name)) return false;
    name.remove_prefix(target_name.size());
    if (!name.starts_with(kTempMark)) return false;
    name.remove_prefix(kTempMark.size());
    if (name.empty()) return true;
    if (name.size() > 2 || name[0] == '0') return false;
    for (char c : name)
        if (c < '0' || c > '9') return false;
    return true;
}

// Removes the temporaries of `target` that writers killed before they were done left behind.
int RemoveAbandonedTempFiles(const std::string& target) {
    const size_t slash = target.rfind('/');
    if (slash == std::string::npos) return 0;
    const std::string folder = slash == 0 ? "/" : target.substr(0, slash);
    const std::string target_name = target.substr(slash + 1);
    return kit::RemoveAbandonedFiles(
        folder, [&](std::string_view name) { return IsTempNameOf(name, target_name); });
}

}  // namespace

AtomicFile::~AtomicFile() {
    Discard();
}

bool AtomicFile::Create(const std::string& target) {
    Discard();
    target_ = target;
    bool cleared = false;
    for (int n = 0; n < kTempNameTries; ++n) {
        const std::string name = TempName(target, n);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd >= 0) {
            kit::LockTemporaryForWriting(fd);
            fd_ = fd;
            written_ = flushed_ = 0;
            temp_path_ = name;
            return true;
        }
        if (errno != EEXIST) break;
        // The first name is taken: usually by a writer that was killed, whose temporaries
        // would otherwise stay for ever and at last take every name. They go once, and the
        // names are tried again from the first.
        if (n == 0 && !cleared) {
            cleared = true;
            if (RemoveAbandonedTempFiles(target) > 0) n = -1;
        }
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
