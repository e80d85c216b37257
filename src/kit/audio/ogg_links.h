#pragma once

// The links of a chained Ogg file (files joined end to end, as authors make them with cat), and
// the pages of the one stream each link plays.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kit {

enum class OggCodec { kOther, kVorbis, kOpus };

// Bytes of the file that a link's reading sees, `at` bytes into what it sees.
struct OggSpan {
    size_t begin = 0;
    size_t size = 0;
    size_t at = 0;
};

struct OggLink {
    OggCodec codec = OggCodec::kOther;
    size_t first_span = 0;  // into OggLinks::spans
    size_t span_count = 0;
    size_t begin = 0;  // the byte of the file its first page begins at
};

struct OggLinks {
    std::vector<OggLink> links;
    std::vector<OggSpan> spans;
};

// The file's links, each from a page that begins a stream after pages that did not (a stream of
// the serial number an earlier link used, as `cat a.opus a.opus` makes, starts a new link as
// well). Each link plays the first stream its header pages begin whose first packet is a Vorbis
// or Opus header, and only that stream's pages are kept for it: the libraries are never shown
// the pages of other streams (they would read past them, and a header group of many streams
// costs them time that grows with the square of their count) nor bytes that are no page. Pages
// are found as the Ogg decoders find them (libogg's sync, which checks each page's checksum and
// skips junk), fed a piece at a time so that the scan holds little beyond the file and sees a
// stop of the player (OpenGivenUp) within a piece.
//
// Pages that begin streams no decoder plays and are followed by no other page of their own link
// (a header page alone) are no link: before or between links they are header pages of the next
// link, after the last they are left out.
//
// No links when the stream a link plays is begun twice in its header pages, when no page begins
// a stream, and when the player is to stop.
OggLinks FindOggLinks(const uint8_t* data, size_t size);

// The codec of the file's first link, as FindOggLinks finds it: the first Vorbis or Opus stream
// that the header pages of the first link begin (past bytes and pages of no link in front);
// kOther when they begin none. Reads no further than those header pages.
OggCodec FirstOggLinkCodec(const uint8_t* data, size_t size);

// The codec of a stream whose first packet begins `packet`.
OggCodec OggPacketCodec(const uint8_t* packet, size_t size);

// A link's pages read as one file, as the libraries' read callbacks ask for them.
class OggLinkReader {
  public:
    OggLinkReader() = default;
    OggLinkReader(const uint8_t* data, const OggLinks& links, size_t link);
    size_t Read(uint8_t* out, size_t bytes);
    // To `offset` from the start (SEEK_SET), the position (SEEK_CUR) or the end (SEEK_END);
    // false, and the position kept, when that lies outside the link.
    bool Seek(int64_t offset, int whence);
    int64_t Tell() const { return int64_t(position_); }
    size_t Size() const { return size_; }

  private:
    const uint8_t* data_ = nullptr;
    const OggSpan* spans_ = nullptr;
    size_t span_count_ = 0;
    size_t size_ = 0;
    size_t position_ = 0;
    size_t span_ = 0;  // the span that holds the position, or a later one
};

}  // namespace kit
