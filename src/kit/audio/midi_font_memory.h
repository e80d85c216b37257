#pragma once

// The memory a sound font's load may need, asked of the system before the synthesizer's library
// is: the library does not survive running out of memory in its load (it dereferences an
// allocation that failed), so a font that cannot have its memory is not loaded at all, and MIDI
// stays off.

#include <cstddef>
#include <cstdint>

namespace kit {

// What loading a font of `font_bytes` may take: the font's own size (its samples are read into
// memory as the songs' instruments are first played, at most the whole font) and a margin for
// the synthesizer's libraries, its instruments and its voices.
size_t SoundFontLoadBytes(uint64_t font_bytes);

// Whether `bytes` of memory can be had now: a writable mapping of that size is asked of the
// system (within the process's address-space limit and the system's commit limit) and given
// back at once, its pages never touched.
bool MemoryCanBeHad(size_t bytes);

}  // namespace kit
