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

}  // namespace

OggCodec OggPacketCodec(const uint8_t* packet, size_t size) {
    if (size >= 7 && packet[0] == 1 && std::memcmp(packet + 1, "vorbis", 6) == 0)
        return OggCodec::kVorbis;
    if (size >= 8 && std::memcmp(packet, "OpusHead", 8) == 0) return OggCodec::kOpus;
    return OggCodec::kOther;
}

OggLinks FindOggLinks(const uint8_t* data, size_t size) {
    constexpr size_t kPiece = 64 * 1024;
    OggLinks found;
    bool sound = true;
    bool in_headers = false;  // the pages since the last link began all begin streams
    bool chosen = false;      // the last link's stream was found
    uint32_t played = 0;      // its serial number
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    size_t fed = 0;
    size_t offset = 0;
    ogg_page page;
    while (sound) {
        const long step = ogg_sync_pageseek(&sync, &page);
        if (step == 0) {
            if (fed == size) break;
            // A piece of pages costs the scan a few milliseconds at the most; a file of one piece
            // is opened whatever comes.
            if (fed > 0 && OpenGivenUp()) {
                sound = false;
                break;
            }
            const size_t piece = std::min(kPiece, size - fed);
            char* buffer = ogg_sync_buffer(&sync, long(piece));
            if (buffer == nullptr) {
                sound = false;
                break;
            }
            std::copy(data + fed, data + fed + piece, buffer);
            ogg_sync_wrote(&sync, long(piece));
            fed += piece;
            continue;
        }
        if (step < 0) {
            offset += size_t(-step);  // bytes that are no page (or a page that fails its checksum)
            continue;
        }
        const size_t page_at = offset;
        offset += size_t(step);
        const uint32_t stream = uint32_t(ogg_page_serialno(&page));
        if (ogg_page_bos(&page) != 0) {
            if (!in_headers) {
                found.links.push_back({OggCodec::kOther, found.spans.size(), 0});
                chosen = false;
                in_headers = true;
            }
            if (chosen && stream == played) {
                sound = false;  // the stream begun twice in one link
            } else if (!chosen) {
                const OggCodec codec =
                    OggPacketCodec(page.body, page.body_len > 0 ? size_t(page.body_len) : 0);
                if (codec != OggCodec::kOther) {
                    chosen = true;
                    played = stream;
                    found.links.back().codec = codec;
                    AddPage(found, page_at, size_t(step));
                }
            }
            continue;
        }
        in_headers = false;
        if (chosen && stream == played) AddPage(found, page_at, size_t(step));
    }
    ogg_sync_clear(&sync);
    if (!sound) found = {};
    return found;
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
