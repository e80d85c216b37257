#include "core/errors/runtime_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <mutex>

#include "kit/files/atomic_file.h"
#include "kit/files/path_resolver.h"

namespace {

// Process wiring rather than game state: the file stays open from the start-up to the end.
struct RuntimeLog {
    std::mutex lock;
    std::FILE* file = nullptr;
};

RuntimeLog& Log() {
    static RuntimeLog log;
    return log;
}

// The log started anew as an empty regular file of its own, as the player's other files are
// written: a link or a FIFO in its place is replaced, never written through or waited on. A file
// with a second name by the time it is opened (a hard link put in its place meanwhile) is not
// written either.
std::FILE* StartLogFile(const std::string& path) {
    const std::string resolved = kit::ResolvePath(path);
    if (!kit::ReplaceFileAtomically(resolved, {})) return nullptr;
    const int fd =
        ::open(resolved.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st;
    std::FILE* file = nullptr;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1) file = ::fdopen(fd, "ab");
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

void SwitchRuntimeLog(bool on, const std::string& folder) {
    RuntimeLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file != nullptr) {
        std::fclose(log.file);
        log.file = nullptr;
    }
    if (on) log.file = StartLogFile(folder + kRuntimeLogName);
}

void AppendRuntimeLog(std::string_view text) {
    RuntimeLog& log = Log();
    std::lock_guard<std::mutex> guard(log.lock);
    if (log.file == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), log.file);
    std::fflush(log.file);
}
