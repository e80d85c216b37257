// Ogg Vorbis and Ogg Opus writers for the tests and benchmarks.

#include <ogg/ogg.h>
#include <opus/opus.h>

#include <cmath>
#include <cstring>
#include <ctime>

#include "sound_file_writers.h"
#include "support/sound_fixtures.h"

namespace test_sounds {

namespace {

// A page as it lies in a file: the header bytes, then the body bytes.
void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

// An Ogg file's pages with `serial` as their serial number (checksums made right again).
std::vector<uint8_t> WithSerial(const std::vector<uint8_t>& ogg, int serial) {
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, long(ogg.size()));
    std::vector<uint8_t> out;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) == 1) {
        // Header bytes 14 to 17 hold the serial number, least significant byte first; the checksum
        // covers the header, so it is set again after the change.
        for (int i = 0; i < 4; ++i) page.header[14 + i] = uint8_t(uint32_t(serial) >> (8 * i));
        ogg_page_checksum_set(&page);
        AppendPage(out, page);
    }
    ogg_sync_clear(&sync);
    return out;
}

std::vector<float> QuietTone(int frames) {
    std::vector<float> tone(static_cast<size_t>(frames));
    // A sine at 0.06 radians a sample and a quarter of full scale: at 48000 Hz about 458 Hz.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = 0.25f * float(std::sin(double(i) * 0.06));
    return tone;
}

}  // namespace

std::vector<uint8_t> OggVorbis(const std::vector<float>& samples, int rate, int channels,
                               const std::string& comment_text) {
    std::vector<std::string> comments;
    // An empty `comment_text` gives no comment at all rather than an empty one.
    if (!comment_text.empty()) comments.push_back(comment_text);
    return sound_files::OggVorbis(samples, rate, channels, 0.4f, comments);
}

std::vector<uint8_t> OggOpus(const std::vector<float>& samples, int channels, int serial) {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);
    std::vector<uint8_t> out;
    // Identification and comment headers.
    unsigned char head[19] = {'O',  'p',  'u',  's',  'H', 'e', 'a', 'd', 1, uint8_t(channels),
                              0x38, 0x01, 0x80, 0xBB, 0,   0,   0,   0,   0};
    ogg_packet packet{};
    packet.packet = head;
    packet.bytes = 19;
    packet.b_o_s = 1;
    // Each header packet is flushed onto a page of its own before the next is added.
    ogg_stream_packetin(&stream, &packet);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
    unsigned char tags[16] = {'O', 'p', 'u', 's', 'T', 'a', 'g', 's',
                              4,   0,   0,   0,   't', 'e', 's', 't'};
    std::vector<unsigned char> tag_packet(tags, tags + 16);
    tag_packet.insert(tag_packet.end(), {0, 0, 0, 0});
    packet = ogg_packet{};
    packet.packet = tag_packet.data();
    packet.bytes = long(tag_packet.size());
    packet.packetno = 1;
    ogg_stream_packetin(&stream, &packet);
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
    // Samples are interleaved, so a frame holds one sample of each channel.
    const size_t frames = samples.size() / size_t(channels);
    constexpr int kFrame = 960;
    std::vector<float> chunk(size_t(kFrame * channels));
    unsigned char data[4000];
    int64_t granule = 312;  // pre-skip
    int64_t number = 2;
    for (size_t at = 0; at < frames; at += kFrame) {
        // Clearing the chunk pads the last, short frame with silence to the full 960 frames.
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        const size_t n = std::min<size_t>(kFrame, frames - at);
        std::memcpy(chunk.data(), samples.data() + at * size_t(channels),
                    n * size_t(channels) * sizeof(float));
        const int bytes = opus_encode_float(encoder, chunk.data(), kFrame, data, sizeof data);
        // The granule grows by the real frames, not the padded 960: for 1000 frames the pages end
        // at 1272 and then 1312, which is 1000 once 312 is taken off.
        granule += int64_t(n);
        packet = ogg_packet{};
        packet.packet = data;
        packet.bytes = bytes;
        packet.granulepos = granule;
        packet.packetno = number++;
        packet.e_o_s = at + kFrame >= frames ? 1 : 0;
        ogg_stream_packetin(&stream, &packet);
        while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
    }
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
    ogg_stream_clear(&stream);
    opus_encoder_destroy(encoder);
    return out;
}

// Each link is encoded on its own with the serial number of its position, 1 to `links`, and the
// links are joined end to end.
std::vector<uint8_t> ChainedOggOpus(int links, int frames_per_link) {
    const std::vector<float> tone = QuietTone(frames_per_link);
    std::vector<uint8_t> chain;
    for (int link = 1; link <= links; ++link) {
        const std::vector<uint8_t> one = OggOpus(tone, 1, link);
        chain.insert(chain.end(), one.begin(), one.end());
    }
    return chain;
}

std::vector<uint8_t> ChainedOggVorbis(int links, int frames_per_link) {
    // Vorbis is encoded once, and each link is that file with its pages renumbered to the link's
    // serial.
    const std::vector<uint8_t> one = OggVorbis(QuietTone(frames_per_link), 48000, 1);
    std::vector<uint8_t> chain;
    for (int link = 1; link <= links; ++link) {
        const std::vector<uint8_t> numbered = WithSerial(one, link);
        chain.insert(chain.end(), numbered.begin(), numbered.end());
    }
    return chain;
}

std::vector<uint8_t> OggPageBeginningStream(uint32_t serial, uint8_t byte) {
    return OggPageOfStream(serial, byte, true);
}

std::vector<uint8_t> OggPageOfStream(uint32_t serial, uint8_t byte, bool begins) {
    // 27 fixed header bytes and one lacing value; flag 0x02 marks the page that begins a stream.
    unsigned char header[28] = {'O', 'g', 'g', 'S', 0, uint8_t(begins ? 0x02 : 0)};
    for (int i = 0; i < 4; ++i) header[14 + i] = uint8_t(serial >> (8 * i));
    header[26] = 1;  // one lacing value: a packet of one byte
    header[27] = 1;
    unsigned char body[1] = {byte};
    ogg_page page{header, sizeof header, body, sizeof body};
    // The checksum is computed only after all header fields are written.
    ogg_page_checksum_set(&page);
    std::vector<uint8_t> out;
    AppendPage(out, page);
    return out;
}

std::vector<size_t> OggPageStarts(const std::vector<uint8_t>& ogg) {
    std::vector<size_t> starts;
    // Walks page by page until fewer than 27 bytes remain or no "OggS" starts there; a body's
    // length is the sum of its lacing values, so a one-byte page moves `at` on by 29.
    for (size_t at = 0; at + 27 <= ogg.size() && std::memcmp(ogg.data() + at, "OggS", 4) == 0;) {
        starts.push_back(at);
        const size_t segments = ogg[at + 26];
        size_t body = 0;
        for (size_t i = 0; i < segments && at + 27 + i < ogg.size(); ++i) body += ogg[at + 27 + i];
        at += 27 + segments + body;
    }
    return starts;
}

std::vector<uint8_t> WithJunkStreams(const std::vector<uint8_t>& ogg, int count) {
    const std::vector<size_t> pages = OggPageStarts(ogg);
    // The junk pages go after the first page, before the rest of the stream; with a single page
    // they go at the end.
    const size_t second = pages.size() > 1 ? pages[1] : ogg.size();
    std::vector<uint8_t> out(ogg.begin(), ogg.begin() + ptrdiff_t(second));
    out.reserve(ogg.size() + size_t(count) * 29);
    for (int i = 0; i < count; ++i) {
        // Each junk page is 29 bytes, as reserved above, and has a serial of its own counting up
        // from 0x40000000.
        const std::vector<uint8_t> page = OggPageBeginningStream(0x40000000u + uint32_t(i), 0x42);
        out.insert(out.end(), page.begin(), page.end());
    }
    out.insert(out.end(), ogg.begin() + ptrdiff_t(second), ogg.end());
    return out;
}

}  // namespace test_sounds
