// Loaded into a player (LD_PRELOAD) by bench/present_intervals_under_x.sh: writes the time at
// which each frame was handed to the window (the return of SDL_RenderPresent, the system's
// monotonic clock in microseconds) as one line of the file that PELTA_PRESENT_TIMES names.
// Nothing in the player changes; the times are written as they come, so a player ended by a
// signal leaves them all.

#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

namespace {

using PresentFunction = void (*)(SDL_Renderer*);

int OpenTimesFile() {
    const char* path = std::getenv("PELTA_PRESENT_TIMES");
    if (path == nullptr) return -1;
    return open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer) {
    static const auto next =
        reinterpret_cast<PresentFunction>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static const int file = OpenTimesFile();
    if (next != nullptr) next(renderer);
    if (file < 0) return;
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length =
        std::snprintf(line, sizeof line, "%lld\n",
                      static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000);
    if (length > 0) (void)!write(file, line, static_cast<size_t>(length));
}
