#include "sound_files.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <initializer_list>

namespace demo_sounds {

namespace {

void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put32BigEndian(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutText(std::vector<uint8_t>& out, const char* text) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(text[i]));
}
void PutBytes(std::vector<uint8_t>& out, std::initializer_list<uint8_t> bytes) {
    for (uint8_t b : bytes) out.push_back(b);
}
void PutVariableLength(std::vector<uint8_t>& out, uint32_t v) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(v & 0x7F);
        v >>= 7;
    } while (v != 0);
    while (n-- > 0) out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> WavFile(const std::vector<float>& samples, int rate) {
    std::vector<uint8_t> out;
    const uint32_t data_bytes = uint32_t(samples.size() * 2);
    PutText(out, "RIFF");
    Put32(out, 36 + data_bytes);
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate * 2));
    Put16(out, 2);
    Put16(out, 16);
    PutText(out, "data");
    Put32(out, data_bytes);
    for (float s : samples) {
        const long v = std::lround(std::clamp(s, -1.0f, 1.0f) * 32767.0f);
        Put16(out, uint32_t(uint16_t(int16_t(v))));
    }
    return out;
}

std::vector<uint8_t> MidiFile(std::vector<MidiEvent> events, int division, int tempo_us) {
    std::stable_sort(events.begin(), events.end(),
                     [](const MidiEvent& a, const MidiEvent& b) { return a.tick < b.tick; });
    std::vector<uint8_t> track;
    // Tempo first, at tick 0.
    PutBytes(track, {0x00, 0xFF, 0x51, 0x03, uint8_t(tempo_us >> 16), uint8_t(tempo_us >> 8),
                     uint8_t(tempo_us)});
    uint32_t at = 0;
    for (const MidiEvent& e : events) {
        PutVariableLength(track, e.tick - at);
        at = e.tick;
        for (uint8_t b : e.bytes) track.push_back(b);
    }
    PutBytes(track, {0x00, 0xFF, 0x2F, 0x00});  // end of track
    std::vector<uint8_t> out;
    PutText(out, "MThd");
    Put32BigEndian(out, 6);
    PutBytes(out, {0x00, 0x00, 0x00, 0x01, uint8_t(division >> 8), uint8_t(division)});
    PutText(out, "MTrk");
    Put32BigEndian(out, uint32_t(track.size()));
    for (uint8_t b : track) out.push_back(b);
    return out;
}

std::vector<uint8_t> OggVorbisFile(const std::vector<float>& stereo, int rate, int64_t loop_start,
                                   int64_t loop_length) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 2, rate, 0.3f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    if (loop_length > 0) {
        const std::string start = "LOOPSTART=" + std::to_string(loop_start);
        const std::string length = "LOOPLENGTH=" + std::to_string(loop_length);
        vorbis_comment_add(&comment, start.c_str());
        vorbis_comment_add(&comment, length.c_str());
    }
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
    const size_t frames = stereo.size() / 2;
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        const size_t n = std::min<size_t>(1024, frames - at);
        if (n == 0) {
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            for (size_t i = 0; i < n; ++i) {
                buffer[0][i] = stereo[(at + i) * 2];
                buffer[1][i] = stereo[(at + i) * 2 + 1];
            }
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

bool WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace demo_sounds
