/*
 * Encodes float samples into sound-file bytes in memory. Wav converts each sample to the chosen
 * width, then writes the RIFF header, an optional "note" chunk and the data chunk, with sizes
 * taken from the converted data. OggVorbis drives libvorbis and libogg. The three header packets
 * are flushed onto pages first, and samples go in as blocks of up to 1024 frames. A zero-length
 * write then marks the end, so the encoder emits its last packets and the end-of-stream page.
 */
#include "sound_file_writers.h"

#include <ogg/ogg.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace sound_files {

namespace {

// Little-endian: low byte first.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

void AppendPage(std::vector<uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::vector<uint8_t> Wav(const std::vector<float>& samples, int rate, int channels, int bits,
                         const std::string& extra_chunk) {
    const int bytes_per_sample = bits / 8;
    std::vector<uint8_t> data;
    for (float s : samples) {
        // Samples outside -1..1 are clamped before scaling, so 1.5 is written at full scale.
        const double v = std::clamp<double>(s, -1.0, 1.0);
        if (bits == 8) {
            // 8-bit WAV samples are unsigned: 0 becomes 128, -1 becomes 1 and 1 becomes 255.
            data.push_back(uint8_t(std::lround(v * 127.0) + 128));
        } else if (bits == 16) {
            // Casting through int16_t keeps the two's-complement bits: -1 becomes -32767, written
            // as 0x8001.
            Put16(data, uint16_t(int16_t(std::lround(v * 32767.0))));
        } else if (bits == 24) {
            // 24-bit samples are the low three bytes of the int32, little-endian.
            const int32_t x = int32_t(std::lround(v * 8388607.0));
            data.push_back(uint8_t(x));
            data.push_back(uint8_t(x >> 8));
            data.push_back(uint8_t(x >> 16));
        } else {
            // For 32 bits, the float's bit pattern is copied as is.
            uint32_t raw;
            const float f = float(v);
            std::memcpy(&raw, &f, 4);
            Put32(data, raw);
        }
    }
    std::vector<uint8_t> out;
    PutText(out, "RIFF");
    // A note chunk takes its 8-byte chunk header, the text and a pad byte when the text length is
    // odd: 3 bytes of text give 12. The RIFF size counts "WAVE", the 24-byte fmt chunk, that, the
    // 8-byte data chunk header and the data.
    const size_t extra = extra_chunk.empty() ? 0 : 8 + extra_chunk.size() + extra_chunk.size() % 2;
    Put32(out, uint32_t(4 + 8 + 16 + extra + 8 + data.size()));
    PutText(out, "WAVE");
    PutText(out, "fmt ");
    Put32(out, 16);
    // Format tag 3 is IEEE float and 1 is integer PCM.
    Put16(out, bits == 32 ? 3 : 1);
    Put16(out, uint32_t(channels));
    Put32(out, uint32_t(rate));
    // Byte rate and block align: 44100 Hz stereo 16-bit gives 176400 and 4.
    Put32(out, uint32_t(rate * channels * bytes_per_sample));
    Put16(out, uint32_t(channels * bytes_per_sample));
    Put16(out, uint32_t(bits));
    if (!extra_chunk.empty()) {
        PutText(out, "note");
        Put32(out, uint32_t(extra_chunk.size()));
        PutText(out, extra_chunk);
        if (extra_chunk.size() % 2 != 0) out.push_back(0);
    }
    PutText(out, "data");
    Put32(out, uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

std::vector<uint8_t> OggVorbis(const std::vector<float>& samples, int rate, int channels,
                               float quality, const std::vector<std::string>& comments) {
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, channels, rate, quality);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    for (const std::string& text : comments) vorbis_comment_add(&comment, text.c_str());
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
    // Frames are whole sample groups; a trailing partial frame is dropped.
    const size_t frames = samples.size() / size_t(channels);
    size_t at = 0;
    bool eos = false;
    while (!eos) {
        // at never exceeds frames, so the subtraction cannot wrap.
        const size_t n = std::min<size_t>(1024, frames - at);
        if (n == 0) {
            // A write of 0 tells the encoder the input has ended, so the following blockout calls
            // drain the remaining blocks.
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
        // When the end of input produced no end-of-stream page, any remaining data is flushed and
        // the loop stops.
        if (n == 0 && !eos) {
            while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);
            eos = true;
        }
    }
    // The library states are cleared in the reverse of their init order.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace sound_files
