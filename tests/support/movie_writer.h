#pragma once

// Writes a small test movie with FFmpeg's own libraries: by default MPEG-4 video in an AVI file,
// 64 x 48, 10 frames a second; other containers and codecs on request (an Ogg file of Theora
// and Vorbis, an MPEG program stream of MPEG-1 video and MP2 sound), written with the muxers'
// own defaults. Frame i is a colour that darkens with i and a white 8 x 8 square that moves 5
// pixels right per frame, so that each frame can be told apart; a numbered movie's bottom 8 rows
// spell i in binary instead, one 8 x 8 block a bit (white for 1), lowest bit on the left. A sound
// track, when asked for, is a sine tone as long as the video (sample n at time n / rate, the first
// frame's time): channel c at amplitude / (c + 1), so the sides can be told apart, written after
// each frame's video for that frame's share of the time. With `click_every_s` the tone sounds only
// for the first 10 ms of every such period (clicks).

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

struct TestMovieSound {
    int rate = 0;  // 0: no sound track
    int channels = 1;
    double hz = 440;
    double amplitude = 0.5;
    AVCodecID codec = AV_CODEC_ID_PCM_S16LE;
    double click_every_s = 0;  // 0: a continuous tone
};

struct TestMovieFormat {
    const char* container = "avi";  // a muxer name: "avi", "ogg", "mpeg", "mp4"
    AVCodecID video = AV_CODEC_ID_MPEG4;
    int fps = 10;
    bool numbered = false;  // the bottom rows spell the frame's number
    int width = 64;         // larger sizes make each decoded frame cost more memory
    int height = 48;
};

// The frame number a test movie's frame spells in its bottom rows (`pixel(x, y)` reads the
// picture as 0xAARRGGBB).
template <typename Pixel>
int TestMovieFrameNumber(Pixel pixel) {
    int number = 0;
    for (int bit = 0; bit < 8; ++bit)
        if (((pixel(bit * 8 + 4, 44) >> 8) & 0xFF) > 128) number |= 1 << bit;
    return number;
}

namespace movie_writer_detail {

// An encoder for the sound track and the stream it writes to.
struct SoundTrack {
    AVCodecContext* encoder = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    int64_t written = 0;  // samples per channel
};

inline bool OpenSoundTrack(AVFormatContext* format, const TestMovieSound& sound,
                           SoundTrack& track) {
    const AVCodec* codec = avcodec_find_encoder(sound.codec);
    if (!codec) return false;
    track.stream = avformat_new_stream(format, nullptr);
    track.encoder = avcodec_alloc_context3(codec);
    track.frame = av_frame_alloc();
    if (!track.stream || !track.encoder || !track.frame) return false;
    AVCodecContext* e = track.encoder;
    e->sample_rate = sound.rate;
    av_channel_layout_default(&e->ch_layout, sound.channels);
    e->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    e->time_base = AVRational{1, sound.rate};
    e->bit_rate = 128000;
    if (format->oformat->flags & AVFMT_GLOBALHEADER) e->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (avcodec_open2(e, codec, nullptr) < 0 ||
        avcodec_parameters_from_context(track.stream->codecpar, e) < 0)
        return false;
    track.stream->time_base = e->time_base;
    track.frame->format = e->sample_fmt;
    track.frame->sample_rate = e->sample_rate;
    return av_channel_layout_copy(&track.frame->ch_layout, &e->ch_layout) >= 0;
}

// Encodes the tone up to sample `until` (per channel); null `format`: nothing is written yet.
inline bool WriteSoundUntil(AVFormatContext* format, const TestMovieSound& sound, SoundTrack& track,
                            int64_t until, AVPacket* packet) {
    AVCodecContext* e = track.encoder;
    const int block = e->frame_size > 0 ? e->frame_size : 1024;
    auto drain = [&](AVFrame* input) {
        if (avcodec_send_frame(e, input) < 0) return false;
        while (avcodec_receive_packet(e, packet) == 0) {
            av_packet_rescale_ts(packet, e->time_base, track.stream->time_base);
            packet->stream_index = track.stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    };
    // Encoders with a fixed frame size take whole frames only; the last one is padded.
    while (until - track.written >= block || (until == INT64_MAX && track.written >= 0)) {
        const bool last = until == INT64_MAX;
        av_frame_unref(track.frame);
        track.frame->format = e->sample_fmt;
        track.frame->sample_rate = e->sample_rate;
        av_channel_layout_copy(&track.frame->ch_layout, &e->ch_layout);
        track.frame->nb_samples = block;
        if (av_frame_get_buffer(track.frame, 0) < 0) return false;
        const bool planar = av_sample_fmt_is_planar(e->sample_fmt) != 0;
        const AVSampleFormat packed = av_get_packed_sample_fmt(e->sample_fmt);
        for (int i = 0; i < block; ++i) {
            const double t = double(track.written + i) / sound.rate;
            const bool quiet = sound.click_every_s > 0 && std::fmod(t, sound.click_every_s) >= 0.01;
            for (int c = 0; c < sound.channels; ++c) {
                const double v =
                    quiet ? 0.0 : sound.amplitude / (c + 1) * std::sin(2 * M_PI * sound.hz * t);
                const int plane = planar ? c : 0;
                const int index = planar ? i : i * sound.channels + c;
                if (packed == AV_SAMPLE_FMT_S16) {
                    reinterpret_cast<int16_t*>(track.frame->extended_data[plane])[index] =
                        int16_t(std::lround(v * 32767));
                } else if (packed == AV_SAMPLE_FMT_FLT) {
                    reinterpret_cast<float*>(track.frame->extended_data[plane])[index] = float(v);
                } else {
                    return false;
                }
            }
        }
        track.frame->pts = track.written;
        track.written += block;
        if (!drain(track.frame)) return false;
        if (last) return drain(nullptr);
    }
    return true;
}

}  // namespace movie_writer_detail

inline bool WriteTestMovie(const std::string& path, int frames, const TestMovieSound& sound = {},
                           const TestMovieFormat& as = {}) {
    const int kWidth = as.width, kHeight = as.height;
    const int kRate = as.fps;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, as.container, path.c_str()) < 0)
        return false;
    const AVCodec* codec = avcodec_find_encoder(as.video);
    AVStream* stream = codec ? avformat_new_stream(format, nullptr) : nullptr;
    AVCodecContext* encoder = codec ? avcodec_alloc_context3(codec) : nullptr;
    bool ok = stream && encoder;
    if (ok) {
        encoder->width = kWidth;
        encoder->height = kHeight;
        encoder->time_base = AVRational{1, kRate};
        encoder->framerate = AVRational{kRate, 1};
        encoder->pix_fmt = AV_PIX_FMT_YUV420P;
        encoder->gop_size = 5;
        encoder->bit_rate = 400000;
        encoder->thread_count = 1;
        if (format->oformat->flags & AVFMT_GLOBALHEADER)
            encoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        ok = avcodec_open2(encoder, codec, nullptr) >= 0 &&
             avcodec_parameters_from_context(stream->codecpar, encoder) >= 0;
        stream->time_base = encoder->time_base;
    }
    movie_writer_detail::SoundTrack track;
    if (ok && sound.rate > 0) ok = movie_writer_detail::OpenSoundTrack(format, sound, track);
    ok = ok && avio_open(&format->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
         avformat_write_header(format, nullptr) >= 0;
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    SwsContext* scaler = sws_getContext(kWidth, kHeight, AV_PIX_FMT_BGRA, kWidth, kHeight,
                                        AV_PIX_FMT_YUV420P, SWS_POINT, nullptr, nullptr, nullptr);
    ok = ok && frame && packet && scaler;
    if (ok) {
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = kWidth;
        frame->height = kHeight;
        ok = av_frame_get_buffer(frame, 0) >= 0;
    }
    auto drain = [&](AVFrame* input) {
        if (avcodec_send_frame(encoder, input) < 0) return false;
        while (avcodec_receive_packet(encoder, packet) == 0) {
            av_packet_rescale_ts(packet, encoder->time_base, stream->time_base);
            packet->stream_index = stream->index;
            if (av_interleaved_write_frame(format, packet) < 0) return false;
        }
        return true;
    };
    std::vector<uint32_t> bgra(size_t(kWidth) * kHeight);
    for (int i = 0; ok && i < frames; ++i) {
        const uint32_t shade = uint32_t(220 - i * 15);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const bool square = x >= 4 + i * 5 && x < 12 + i * 5 && y >= 20 && y < 28;
                uint32_t colour = square
                                      ? 0xFFFFFFFFu
                                      : (0xFF000000u | (shade << 16) | (60u << 8) | (255 - shade));
                if (as.numbered && y >= 40)
                    colour = ((i >> (x / 8)) & 1) != 0 ? 0xFFFFFFFFu : 0xFF000000u;
                bgra[size_t(y) * kWidth + x] = colour;
            }
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(bgra.data())};
        const int strides[1] = {kWidth * 4};
        sws_scale(scaler, planes, strides, 0, kHeight, frame->data, frame->linesize);
        frame->pts = i;
        ok = ok && drain(frame);
        if (ok && track.encoder) {
            ok = movie_writer_detail::WriteSoundUntil(
                format, sound, track, int64_t(sound.rate) * (i + 1) / kRate, packet);
        }
    }
    ok = ok && drain(nullptr);
    if (ok && track.encoder)
        ok = movie_writer_detail::WriteSoundUntil(format, sound, track, INT64_MAX, packet);
    ok = ok && av_write_trailer(format) >= 0;
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    av_frame_free(&track.frame);
    avcodec_free_context(&track.encoder);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace test_support
