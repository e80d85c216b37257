#pragma once

// A line on standard error where memory may be gone: a thread of the player's own that ran out
// of it and gives its work up, or the game's end for want of it. The line is the caller's own
// bytes (a fixed text, or one put together in a buffer on the caller's stack) and goes out by
// write(2), which asks for no memory and is safe in a signal handler, where the C library's
// streams may want a buffer. One call writes the line at once, so lines said by two threads at
// the same moment are not mixed.

#include <string_view>

namespace kit {

// Writes `line` (its newline included) to standard error, as much of it as can be written.
void SayWithoutMemory(std::string_view line);

}  // namespace kit
