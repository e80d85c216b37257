#include "kit/audio/ogg_links.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "kit/audio/decoder.h"

namespace kit {

namespace {

// Adds the page at `begin` to the last link's reading, to its last span when the page follows it
// in the file.
void AddPage(OggLinks& found, size_t begin, size_t size) {
    OggLink& link = found.links.back();
    if (link.span_count > 0) {
        OggSpan& last = found.spans.back();
        if (last.begin + last.size == begin) {
            last.size += size;
            return;
        }
    }
    const size_t at = link.span_count > 0 ? found.spans.back().at + found.spans.back().size : 0;
    found.spans.push_back({begin, size, at});
    ++link.span_count;
}

// The pages of a file, as the Ogg decoders find them (libogg's sync, which checks each page's
// checksum and skips junk), fed a piece at a time so that a scan holds little beyond the file and
// sees a stop of the player within a piece.
class PageScan {
  public:
    PageScan(const uint8_t* data, size_t size) : data_(data), size_(size) { ogg_sync_init(&sync_); }
    ~PageScan() { ogg_sync_clear(&sync_); }
    PageScan(const PageScan&) = delete;
    PageScan& operator=(const PageScan&) = delete;

    // The next page, `at` bytes into the file and `size` long; false at the end of the file, and
    // when the scan is given up (given_up()).
    bool Next(ogg_page& page, size_t& at, size_t& size) {
        for (;;) {
            const long step = ogg_sync_pageseek(&sync_, &page);
            if (step > 0) {
                at = offset_;
                size = size_t(step);
                offset_ += size;
                return true;
            }
            if (step < 0) {
                // Bytes that are no page, or a page that fails its checksum.
                offset_ += size_t(-step);
                continue;
            }
            if (fed_ == size_) return false;
            // A piece of pages costs the scan a few milliseconds at the most; a file of one piece
            // is scanned whatever comes.
            if (fed_ > 0 && OpenGivenUp()) {
                given_up_ = true;
                return false;
            }
            const size_t piece = std::min(kPiece, size_ - fed_);
            char* buffer = ogg_sync_buffer(&sync_, long(piece));
            if (buffer == nullptr) {
                given_up_ = true;
                return false;
            }
            std::copy(data_ + fed_, data_ + fed_ + piece, buffer);
            ogg_sync_wrote(&sync_, long(piece));
            fed_ += piece;
        }
    }
    bool given_up() const { return given_up_; }

  private:
    static constexpr size_t kPiece = 64 * 1024;
    const uint8_t* data_;
    size_t size_;
    ogg_sync_state sync_;
    size_t fed_ = 0;
    size_t offset_ = 0;
    bool given_up_ = false;
};

OggCodec PageCodec(const ogg_page& page) {
    return OggPacketCodec(page.body, page.body_len > 0 ? size_t(page.body_len) : 0);
}

}  // namespace

OggCodec OggPacketCodec(const uint8_t* packet, size_t size) {
    if (size >= 7 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0)
        return OggCodec::kVorbis;
    if (size >= 8 && std::memcmp(packet, "OpusHead", 8) == 0) return OggCodec::kOpus;
    return OggCodec::kOther;
}

OggLinks FindOggLinks(const uint8_t* data, size_t size) {
    OggLinks found;
    bool sound = true;
    bool in_headers = false;  // the pages since the last link began all begin streams
    bool chosen = false;      // the last link's stream was found
    uint32_t played = 0;      // its serial number
    PageScan scan(data, size);
    ogg_page page;
    size_t page_at = 0;
    size_t page_size = 0;
    while (sound && scan.Next(page, page_at, page_size)) {
        const uint32_t stream = uint32_t(ogg_page_serialno(&page));
        if (ogg_page_bos(&page) != 0) {
            if (!in_headers) {
                found.links.push_back({OggCodec::kOther, found.spans.size(), 0, page_at});
                chosen = false;
                in_headers = true;
            }
            if (chosen && stream == played) {
                sound = false;  // the stream begun twice in one link
            } else if (!chosen) {
                const OggCodec codec = PageCodec(page);
                if (codec != OggCodec::kOther) {
                    chosen = true;
                    played = stream;
                    found.links.back().codec = codec;
                    AddPage(found, page_at, page_size);
                }
            }
            continue;
        }
        in_headers = false;
        if (chosen && stream == played) AddPage(found, page_at, page_size);
    }
    // Pages that begin streams no decoder plays and nothing more, after the last link, are left
    // out as they are between links, where they join the next link's header pages.
    if (in_headers && !chosen) found.links.pop_back();
    if (!sound || scan.given_up()) found = {};
    return found;
}

OggCodec FirstOggLinkCodec(const uint8_t* data, size_t size) {
    PageScan scan(data, size);
    ogg_page page;
    size_t page_at = 0;
    size_t page_size = 0;
    bool in_headers = false;
    while (scan.Next(page, page_at, page_size)) {
        if (ogg_page_bos(&page) == 0) {
            if (in_headers) break;  // the first link's header pages began no Vorbis or Opus stream
            continue;
        }
        in_headers = true;
        const OggCodec codec = PageCodec(page);
        if (codec != OggCodec::kOther) return codec;
    }
    return OggCodec::kOther;
}

OggLinkReader::OggLinkReader(const uint8_t* data, const OggLinks& links, size_t link)
    : data_(data),
      spans_(links.spans.data() + links.links[link].first_span),
      span_count_(links.links[link].span_count) {
    if (span_count_ > 0) size_ = spans_[span_count_ - 1].at + spans_[span_count_ - 1].size;
}

size_t OggLinkReader::Read(uint8_t* out, size_t bytes) {
    size_t done = 0;
    while (done < bytes && position_ < size_) {
        while (spans_[span_].at + spans_[span_].size <= position_) ++span_;
        const OggSpan& span = spans_[span_];
        const size_t within = position_ - span.at;
        const size_t take = std::min(bytes - done, span.size - within);
        std::memcpy(out + done, data_ + span.begin + within, take);
        done += take;
        position_ += take;
    }
    return done;
}

bool OggLinkReader::Seek(int64_t offset, int whence) {
    int64_t target = offset;
    if (whence == SEEK_CUR) target += int64_t(position_);
    if (whence == SEEK_END) target += int64_t(size_);
    if (target < 0 || target > int64_t(size_)) return false;
    position_ = size_t(target);
    // The first span that ends past the position.
    span_ = size_t(std::partition_point(
                       spans_, spans_ + span_count_,
                       [&](const OggSpan& span) { return span.at + span.size <= position_; }) -
                   spans_);
    return true;
}

}  // namespace kit
