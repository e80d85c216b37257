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
// failure (folder missing or not writable, disk full, rename refused). The temporary file is named
// after the target: its name, ".tmp" and six letters or digits. The writer holds a lock on it
// while it writes.
bool ReplaceFileAtomically(const std::string& path, std::span<const uint8_t> bytes);

// A process that dies between making the temporary file and renaming it leaves the temporary
// behind. This removes such temporaries of `path` (resolved as above): files beside it whose name
// is exactly its name, ".tmp" and six letters or digits, that are regular files (not links), were
// last changed before this process started and are locked by no living writer. Any other file is
// left alone. Returns how many were removed.
int RemoveAbandonedTemporaries(const std::string& path);

}  // namespace kit
