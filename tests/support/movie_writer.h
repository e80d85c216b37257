#pragma once

// Writes a small test movie with FFmpeg's own libraries: MPEG-4 video in an AVI file, 64 x 48,
// 10 frames a second. Frame i is a colour that darkens with i and a white 8 x 8 square that
// moves 5 pixels right per frame, so that each frame can be told apart.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

inline bool WriteTestMovie(const std::string& path, int frames) {
    constexpr int kWidth = 64, kHeight = 48, kRate = 10;
    AVFormatContext* format = nullptr;
    if (avformat_alloc_output_context2(&format, nullptr, "avi", path.c_str()) < 0) return false;
    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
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
                bgra[size_t(y) * kWidth + x] =
                    square ? 0xFFFFFFFFu
                           : (0xFF000000u | (shade << 16) | (60u << 8) | (255 - shade));
            }
        ok = av_frame_make_writable(frame) >= 0;
        const uint8_t* planes[1] = {reinterpret_cast<const uint8_t*>(bgra.data())};
        const int strides[1] = {kWidth * 4};
        sws_scale(scaler, planes, strides, 0, kHeight, frame->data, frame->linesize);
        frame->pts = i;
        ok = ok && drain(frame);
    }
    ok = ok && drain(nullptr) && av_write_trailer(format) >= 0;
    sws_freeContext(scaler);
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
    if (format && format->pb) avio_closep(&format->pb);
    avformat_free_context(format);
    return ok;
}

}  // namespace test_support
