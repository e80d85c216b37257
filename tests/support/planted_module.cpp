// A shared object planted where the player looks for its modules, as someone who may write into
// a game's folder could: its constructor, run the moment it is loaded, writes the file the
// environment names in PELTA_PLANTED_MODULE_MARKER. It offers every module's entry, so that only
// the player's check of its modules keeps it out.

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

__attribute__((constructor)) void MarkLoaded() {
    const char* marker = std::getenv("PELTA_PLANTED_MODULE_MARKER");
    if (marker == nullptr) return;
    const int file = ::open(marker, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (file < 0) return;
    const char text[] = "planted module ran\n";
    if (::write(file, text, sizeof text - 1) < 0) {
    }
    ::close(file);
}

}  // namespace

// Each entry answers no version: whatever the module could do, its constructor has run by then.
#define PLANTED_ENTRY(name)                                                        \
    extern "C" __attribute__((visibility("default"))) const void* name(uint32_t) { \
        return nullptr;                                                            \
    }
PLANTED_ENTRY(pelta_midi_module_functions)
PLANTED_ENTRY(pelta_movie_module_functions)
PLANTED_ENTRY(pelta_http_module_functions)
PLANTED_ENTRY(pelta_tiff_module_functions)
