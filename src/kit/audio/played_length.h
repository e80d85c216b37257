#pragma once

// How many frames a sound file plays, which its header may not say: a stream written through a
// pipe has no total in its header, and a file cut short announces more than it holds.

#include <cstdint>

#include "kit/audio/decoder.h"

namespace kit {

// The frames `bytes` plays at its own rate: the decoder's announced length when the frame
// before it can be read, else the frames counted by decoding the whole file. 0 when the bytes
// are no sound.
int64_t CountPlayedFrames(const SoundBytes& bytes);

}  // namespace kit
