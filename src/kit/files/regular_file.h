#pragma once

// Reading a file the player keeps beside the game (its settings, the save slots) without
// trusting what the name leads to: the file is opened so that a FIFO or a device never blocks
// the open, anything but a regular file is refused, and no more is read than the caller allows.

#include <cstdint>
#include <string>
#include <vector>

namespace kit {

enum class RegularFileRead {
    kRead,
    kMissing,     // not there, or not readable
    kNotAFile,    // a folder, a FIFO, a device, a socket
    kTooLarge,    // larger than the caller allows (with OverLimit::kRefuse)
    kReadFailed,  // opened, but the bytes could not all be read
};

enum class OverLimit {
    kRefuse,    // a larger file is not read at all
    kReadHead,  // the first `max_bytes` are read
};

// Reads the file at the host path `path` (used as written: no case resolution) into `bytes`,
// replacing what it held (its capacity is kept for reuse). On any result but kRead, `bytes` is
// left empty.
RegularFileRead ReadRegularFile(const std::string& path, uint64_t max_bytes, OverLimit over,
                                std::vector<uint8_t>& bytes);

}  // namespace kit
