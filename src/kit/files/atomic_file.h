#pragma once

// Replacing a file the player keeps so that no failure leaves half a file under its name: the
// bytes go to a temporary file in the same folder, are flushed to the disk, and the temporary
// file is then renamed over the target in one step. Any failure removes the temporary file and
// leaves the old file exactly as it was.

#include <cstdint>
#include <span>
#include <string>

namespace kit {

// `path` may use "\" or "/" and any case (resolved as the file layer resolves it). False on any
// failure (folder missing or not writable, disk full, rename refused).
bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace kit
