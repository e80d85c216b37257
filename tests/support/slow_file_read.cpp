// Loaded into the real player by its tests (LD_PRELOAD): every read through the C library's
// streams of a file whose name ends in PELTA_SLOW_FILE waits PELTA_SLOW_FILE_WAIT_MS
// milliseconds first, as a file on a slow or stalled disk does, and the first opening of such a
// file leaves the file PELTA_SLOW_FILE_OPENED (when set), holding the id of the thread that
// opened it, so a test knows the read has begun and which thread reads. With
// PELTA_SLOW_FILE_READS set, each slowed read adds a line to that file with the time it began
// (CLOCK_MONOTONIC, in nanoseconds), so a test can count the reads begun after a moment it knows.
// Nothing else is slowed.

#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "preload_named_file.h"

namespace {

// The streams opened on the named file (a few at a time at most).
constexpr int kMostStreams = 16;
std::atomic<FILE*> slowed[kMostStreams];

bool IsNamed(const char* path) {
    return preload::PathEndsIn(path, std::getenv("PELTA_SLOW_FILE"));
}

void Remember(FILE* file) {
    for (std::atomic<FILE*>& slot : slowed) {
        FILE* empty = nullptr;
        if (slot.compare_exchange_strong(empty, file)) break;
    }
    static std::atomic<bool> said{false};
    const char* mark = std::getenv("PELTA_SLOW_FILE_OPENED");
    if (mark != nullptr && !said.exchange(true)) {
        // Written whole to a temporary and renamed, so the file is never seen empty.
        const std::string temporary = std::string(mark) + ".part";
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) return;
        const std::string thread = std::to_string(::gettid());
        const bool written = ::write(fd, thread.data(), thread.size()) == ssize_t(thread.size());
        ::close(fd);
        if (written) ::rename(temporary.c_str(), mark);
    }
}

void Forget(FILE* file) {
    for (std::atomic<FILE*>& slot : slowed) {
        FILE* held = file;
        slot.compare_exchange_strong(held, nullptr);
    }
}

bool IsSlowed(FILE* file) {
    for (const std::atomic<FILE*>& slot : slowed)
        if (slot.load() == file) return true;
    return false;
}

void NoteReadBegun() {
    const char* reads = std::getenv("PELTA_SLOW_FILE_READS");
    if (reads == nullptr) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const std::string line =
        std::to_string(int64_t(now.tv_sec) * 1'000'000'000 + now.tv_nsec) + "\n";
    // One write of a whole line to a file opened for appending: lines of two reads never mix.
    const int fd = ::open(reads, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd < 0) return;
    (void)!::write(fd, line.data(), line.size());
    ::close(fd);
}

template <typename Function>
Function Next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

FILE* fopen(const char* path, const char* mode) {
    static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
    FILE* file = next(path, mode);
    if (file != nullptr && IsNamed(path)) Remember(file);
    return file;
}

FILE* fopen64(const char* path, const char* mode) {
    static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
    FILE* file = next(path, mode);
    if (file != nullptr && IsNamed(path)) Remember(file);
    return file;
}

size_t fread(void* buffer, size_t size, size_t count, FILE* file) {
    static const auto next = Next<size_t (*)(void*, size_t, size_t, FILE*)>("fread");
    if (IsSlowed(file)) {
        NoteReadBegun();
        static std::atomic<bool> stalled{false};
        const char* stall = std::getenv("PELTA_SLOW_FILE_STALL");
        if (stall != nullptr && !stalled.exchange(true)) ::dlopen(stall, RTLD_NOW);
        const char* wait = std::getenv("PELTA_SLOW_FILE_WAIT_MS");
        std::this_thread::sleep_for(
            std::chrono::milliseconds(wait != nullptr ? std::atoi(wait) : 100));
    }
    return next(buffer, size, count, file);
}

int fclose(FILE* file) {
    static const auto next = Next<int (*)(FILE*)>("fclose");
    Forget(file);
    return next(file);
}

}  // extern "C"
