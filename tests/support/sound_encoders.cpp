// Ogg Vorbis and Ogg Opus writers for the tests and benchmarks.

#include <ogg/ogg.h>
#include <opus/opus.h>
#include <vorbis/vorbisenc.h>

#include <cstring>
#include <ctime>

#include "support/sound_fixtures.h"

namespace test_sounds {

namespace {

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> OggVorbis(const std::vector<float>& samples, int rate, int channels,
                               const std::string& comment_text) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, 0.4f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (!comment_text.empty()) vorbis_comment_add(&comment, comment_text.c_str());
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    std::vector<uint8_t> out;
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
    const size_t frames = samples.size() / size_t(channels);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[(at + i) * size_t(channels) + size_t(c)];
            vorbis_analysis_wrote(&dsp, int(n));
            at += n;
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    AppendPage(out, page);
                    if (ogg_page_eos(&page)) eos = true;
                }
            }
        }
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            eos = true;
        }
    }
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> OggOpus(const std::vector<float>& samples, int channels) {
    int error = 0;
    OpusEncoder* encoder = opus_encoder_create(48000, channels, OPUS_APPLICATION_AUDIO, &error);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 2);
    std::vector<uint8_t> out;
    // Identification and comment headers.
    unsigned char head[19] = {'O',  'p',  'u',  's',  'H', 'e', 'a', 'd', 1, uint8_t(channels),
                              0x38, 0x01, 0x80, 0xBB, 0,   0,   0,   0,   0};
    ogg_packet packet{};
    packet.packet = head;
    packet.bytes = 19;
    packet.b_o_s = 1;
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
    const size_t frames = samples.size() / size_t(channels);
    constexpr int kFrame = 960;
    std::vector<float> chunk(size_t(kFrame * channels));
    unsigned char data[4000];
    int64_t granule = 312;  // pre-skip
    int64_t number = 2;
    for (size_t at = 0; at < frames; at += kFrame) {
        std::fill(chunk.begin(), chunk.end(), 0.0f);
        const size_t n = std::min<size_t>(kFrame, frames - at);
        std::memcpy(chunk.data(), samples.data() + at * size_t(channels),
                    n * size_t(channels) * sizeof(float));
        const int bytes = opus_encode_float(encoder, chunk.data(), kFrame, data, sizeof data);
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

}  // namespace test_sounds
