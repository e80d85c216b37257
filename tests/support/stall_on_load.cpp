// Loaded by the slowed reads of tests/support/slow_file_read.cpp (dlopen): its constructor
// waits PELTA_STALL_SECONDS seconds, so the thread that loads it waits inside the dynamic
// linker, holding the lock every later load, and the process's exit, takes.

#include <unistd.h>

#include <cstdlib>

namespace {

__attribute__((constructor)) void Stall() {
    const char* seconds = std::getenv("PELTA_STALL_SECONDS");
    if (seconds != nullptr) sleep(unsigned(std::atoi(seconds)));
}

}  // namespace
