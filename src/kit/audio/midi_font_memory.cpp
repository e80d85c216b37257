#include "kit/audio/midi_font_memory.h"

#include <sys/mman.h>

#include <limits>

namespace kit {

namespace {

// The module and the libraries it maps take some 30 MB of address space, the synthesizer and a
// General MIDI font's instruments some 30 MB more before any sample is read.
constexpr uint64_t kLoadMargin = uint64_t(64) << 20;

}  // namespace

size_t SoundFontLoadBytes(uint64_t font_bytes) {
    const uint64_t most = std::numeric_limits<size_t>::max();
    return font_bytes > most - kLoadMargin ? size_t(most) : size_t(font_bytes + kLoadMargin);
}

bool MemoryCanBeHad(size_t bytes) {
    void* room = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return false;
    munmap(room, bytes);
    return true;
}

}  // namespace kit
