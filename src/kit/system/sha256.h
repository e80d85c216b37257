#pragma once

// SHA-256 of a run of bytes: the digest the player checks its modules by (a file that merely
// looks like a module, or was changed after the build, has another).

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {

// The digest of `size` bytes at `data`, as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const uint8_t* data, size_t size);

}  // namespace kit
