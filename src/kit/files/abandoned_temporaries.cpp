#include "kit/files/abandoned_temporaries.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

namespace kit {

namespace {

// When this process started, near enough: its static data are made before main runs.
const timespec kProcessStart = [] {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now;
}();

bool Earlier(const timespec& a, const timespec& b) {
    return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes `path` when its writer is gone. The name is looked at (lstat) before anything is
// opened: opening a device or a FIFO can act on it. The file opened must be the one looked at,
// and the name must still lead to it under the lock.
bool RemoveIfAbandoned(const std::string& path) {
    struct stat named {};
    if (::lstat(path.c_str(), &named) != 0 || !S_ISREG(named.st_mode) ||
        !Earlier(named.st_mtim, kProcessStart))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat opened {};
    struct stat named_again {};
    const bool abandoned =
        ::fstat(fd, &opened) == 0 && SameFile(opened, named) && S_ISREG(opened.st_mode) &&
        Earlier(opened.st_mtim, kProcessStart) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::lstat(path.c_str(), &named_again) == 0 && SameFile(named_again, opened);
    const bool removed = abandoned && ::unlink(path.c_str()) == 0;
    ::close(fd);
    return removed;
}

}  // namespace

int RemoveAbandonedFiles(const std::string& folder,
                         const std::function<bool(std::string_view name)>& is_temporary) {
    DIR* listing = ::opendir(folder.c_str());
    if (listing == nullptr) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!is_temporary(entry->d_name)) continue;
        const std::string candidate =
            folder == "/" ? "/" + std::string(entry->d_name) : folder + "/" + entry->d_name;
        if (RemoveIfAbandoned(candidate)) ++removed;
    }
    ::closedir(listing);
    return removed;
}

void LockTemporaryForWriting(int fd) {
    ::flock(fd, LOCK_EX | LOCK_NB);
}

}  // namespace kit
