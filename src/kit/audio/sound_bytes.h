#pragma once

// A sound file's bytes as one block in memory, shared by all who read it: the loader that read
// the file, the handle made from it and its duplicates, every decoder and rewinding job over it.
// Shared, never copied, so a big file is held once; it is freed with the last of them. The
// bytes never change once shared, so any thread may read them.

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {

using SoundBytes = std::shared_ptr<const std::vector<uint8_t>>;

}  // namespace kit
