// Loaded into the real player by its tests (LD_PRELOAD): the moment the player has read the file
// whose path ends in PELTA_SWAP_FILE to its end, the file PELTA_SWAP_FILE_WITH is renamed over
// that path. This is what someone who may write into the folder does to a program that checks a
// file and then opens it again by its name, made certain instead of a race.

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "preload_named_file.h"

namespace {

std::atomic<bool> swapped{false};

// Renames the replacement over the file open at `fd` when it is the one named and was not
// replaced yet.
void SwapIfNamed(int fd) {
    if (fd < 0 || swapped.load()) return;
    const char* name = std::getenv("PELTA_SWAP_FILE");
    const char* with = std::getenv("PELTA_SWAP_FILE_WITH");
    char path[PATH_MAX];
    if (with == nullptr || !preload::OpenFileEndsIn(fd, name, path)) return;
    if (swapped.exchange(true)) return;
    if (::rename(with, path) != 0) std::abort();
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto next =
        reinterpret_cast<ssize_t (*)(int, void*, size_t)>(::dlsym(RTLD_NEXT, "read"));
    const ssize_t got = next(fd, buffer, count);
    if (got == 0 && count > 0) SwapIfNamed(fd);
    return got;
}
