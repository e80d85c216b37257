// Loaded into the real player by its tests (LD_PRELOAD): cuts the file whose name ends in
// PELTA_CUT_FILE short, to PELTA_CUT_FILE_TO bytes, just before the program first reads or maps
// it, once the program has opened it and taken its size. This is what another program (an
// author's editor saving the file) does to a game that reads the file at that moment, made
// certain instead of a race.

#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "preload_named_file.h"

namespace {

std::atomic<bool> cut{false};

// Cuts the file open at `fd` when it is the one named and was not cut yet.
void CutIfNamed(int fd) {
    if (fd < 0 || cut.load()) return;
    const char* name = std::getenv("PELTA_CUT_FILE");
    const char* to = std::getenv("PELTA_CUT_FILE_TO");
    char path[PATH_MAX];
    if (to == nullptr || !preload::OpenFileEndsIn(fd, name, path)) return;
    if (cut.exchange(true)) return;
    if (::truncate(path, off_t(std::strtoll(to, nullptr, 10))) != 0) std::abort();
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    static const auto next = Next<void* (*)(void*, size_t, int, int, int, off_t)>("mmap");
    if ((flags & MAP_ANONYMOUS) == 0) CutIfNamed(fd);
    return next(address, length, protection, flags, fd, offset);
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    return mmap(address, length, protection, flags, fd, offset);
}

ssize_t read(int fd, void* buffer, size_t count) {
    static const auto next = Next<ssize_t (*)(int, void*, size_t)>("read");
    CutIfNamed(fd);
    return next(fd, buffer, count);
}

size_t fread(void* buffer, size_t size, size_t count, FILE* file) {
    static const auto next = Next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    CutIfNamed(::fileno(file));
    return next(buffer, size, count, file);
}

}  // extern "C"
