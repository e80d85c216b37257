#pragma once

// Loop tags of music files: "LOOPSTART=" and "LOOPLENGTH=" followed by decimal digits, found
// in the first 1000 bytes of the file (in a comment or a text chunk; any container).

#include <cstddef>
#include <cstdint>

struct LoopTags {
    int64_t start = 0;
    int64_t length = 0;
    size_t at = 0;  // the byte the first tag found begins at
};

// Searches the first 1000 bytes (fewer for a shorter image); a later tag replaces an earlier
// one. Never reads past `size`. Values too large for 32 bits stop growing at the limit.
LoopTags FindLoopTags(const uint8_t* image, size_t size);
