#pragma once

// The links of a chained Ogg file: files joined end to end, as authors make them with cat.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

// Where each link starts: at a page that begins a stream after pages that did not (a stream of
// the serial number an earlier link used, as `cat a.opus a.opus` makes, starts a new link as
// well). Pages are found as the Ogg decoders find them (libogg's sync, which checks each page's
// checksum and skips junk), fed a piece at a time so that the scan holds little beyond the file.
// Empty when the links are not laid end to end (a page of a stream that the present link did not
// begin, or a stream begun twice in one link), and when a stop of the player was asked for while
// the scan went from link to link (OpenGivenUp).
std::vector<size_t> OggLinkStarts(const uint8_t* data, size_t size);

}  // namespace kit
