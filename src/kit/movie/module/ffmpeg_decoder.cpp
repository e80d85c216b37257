#include "kit/movie/module/ffmpeg_decoder.h"

extern "C" {
#include <libavutil/imgutils.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace kit {
namespace {

// How far video may be read ahead of the picture to reach the sound: a container that
// carries its sound in long stretches needs about a second; a track that ends before the
// picture must not make the whole file be read.
constexpr int64_t kVideoAheadMs = 3000;
constexpr size_t kVideoAheadBytes = size_t(64) << 20;
// Sound whose timestamp is this close to where it follows on is taken as following on
// (timestamps are rounded to their container's units).
constexpr int kSoundSlackMs = 5;
// A longer gap in the sound's timestamps is taken for damage and not filled; nor is a gap
// while this much sound waits to be taken (a damaged file's timestamps must not turn a few
// bytes into seconds of silence over and over).
constexpr int64_t kLongestSoundGapMs = 10000;

}  // namespace

int FfmpegDecoder::ReadInput(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t left = in->size - in->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buffer, in->bytes + in->position, size_t(n));
    in->position += n;
    return n;
}

int64_t FfmpegDecoder::SeekInput(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t size = in->size;
    if ((whence & AVSEEK_SIZE) != 0) return size;
    int64_t to = offset;
    if ((whence & 3) == SEEK_CUR) to = in->position + offset;
    if ((whence & 3) == SEEK_END) to = size + offset;
    if (to < 0 || to > size) return -1;
    in->position = to;
    return to;
}

FfmpegDecoder::~FfmpegDecoder() {
    Close();
}

bool FfmpegDecoder::Open(const uint8_t* bytes, size_t size) {
    input_.bytes = bytes;
    input_.size = int64_t(size);
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    if (!buffer) return false;
    io_ = avio_alloc_context(buffer, kBufferSize, 0, &input_, ReadInput, nullptr, SeekInput);
    if (!io_) {
        av_free(buffer);
        return false;
    }
    format_ = avformat_alloc_context();
    if (!format_) return false;
    format_->pb = io_;
    if (avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) {
        format_ = nullptr;  // freed by the failed open
        return false;
    }
    if (avformat_find_stream_info(format_, nullptr) < 0) return false;
    video_stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video_stream_ < 0) return false;
    video_ = OpenDecoder(video_stream_);
    if (!video_) return false;
    audio_stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (audio_stream_ >= 0) audio_ = OpenDecoder(audio_stream_);
    // A sound track that cannot be decoded leaves the movie silent; it still plays.
    if (audio_ && !OpenSoundConverter()) avcodec_free_context(&audio_);
    width_ = video_->width;
    height_ = video_->height;
    // The kit holds the size to what it can show (kit/movie/movie_decoder.cpp) before any frame.
    if (width_ <= 0 || height_ <= 0) return false;
    const AVStream* stream = format_->streams[video_stream_];
    time_base_ = stream->time_base;
    if (time_base_.num <= 0 || time_base_.den <= 0) return false;
    // The time line starts at the video's first timestamp; without one, at the file's.
    if (stream->start_time != AV_NOPTS_VALUE) {
        origin_ = stream->start_time;
    } else if (format_->start_time != AV_NOPTS_VALUE) {
        origin_ = av_rescale_q(format_->start_time, AV_TIME_BASE_Q, time_base_);
    }
    AVRational rate =
        stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
    frame_ms_ = rate.num > 0 && rate.den > 0 ? 1000.0 * rate.den / rate.num : 1000.0 / 30;
    if (stream->nb_frames > 0) {
        stated_length_ms_ = double(stream->nb_frames) * frame_ms_;
    } else if (format_->duration > 0) {
        // The file's end as its header or its last timestamps tell, on the time line.
        const int64_t start = format_->start_time != AV_NOPTS_VALUE ? format_->start_time : 0;
        const double origin_us = double(av_rescale_q(origin_, time_base_, AV_TIME_BASE_Q));
        stated_length_ms_ = (double(start) + double(format_->duration) - origin_us) / 1000.0;
    }
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
    return frame_ && packet_;
}

int FfmpegDecoder::LengthMs() const {
    return int(std::clamp(stated_length_ms_, 0.0, double(INT32_MAX)));
}

AVCodecContext* FfmpegDecoder::OpenDecoder(int stream) {
    const AVCodecParameters* parameters = format_->streams[stream]->codecpar;
    const AVCodec* codec = avcodec_find_decoder(parameters->codec_id);
    if (!codec) return nullptr;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context) return nullptr;
    context->thread_count = 1;
    if (avcodec_parameters_to_context(context, parameters) < 0 ||
        avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return nullptr;
    }
    return context;
}

bool FfmpegDecoder::OpenSoundConverter() {
    if (audio_->sample_rate < 1000 || audio_->sample_rate > 384000) return false;
    sound_rate_ = audio_->sample_rate;
    sound_channels_ = audio_->ch_layout.nb_channels >= 2 ? 2 : 1;
    sound_frame_ = av_frame_alloc();
    return sound_frame_ && ConvertFrom(audio_->ch_layout, audio_->sample_fmt, sound_rate_);
}

// Sets the converter up for input of this layout, format and rate; the output stays float at
// the track's first rate and channel count, whatever a damaged or changing stream does.
bool FfmpegDecoder::ConvertFrom(const AVChannelLayout& layout, int format, int rate) {
    swr_free(&converter_);
    converter_input_ok_ = false;
    if (rate < 1000 || rate > 384000 || format < 0 || format >= AV_SAMPLE_FMT_NB ||
        layout.nb_channels < 1 || layout.nb_channels > 64) {
        return false;
    }
    AVChannelLayout in_layout{};
    if (av_channel_layout_check(&layout) && layout.order != AV_CHANNEL_ORDER_UNSPEC) {
        if (av_channel_layout_copy(&in_layout, &layout) < 0) return false;
    } else {
        av_channel_layout_default(&in_layout, layout.nb_channels);
    }
    AVChannelLayout out_layout{};
    av_channel_layout_default(&out_layout, sound_channels_);
    const int made = swr_alloc_set_opts2(&converter_, &out_layout, AV_SAMPLE_FMT_FLT, sound_rate_,
                                         &in_layout, AVSampleFormat(format), rate, 0, nullptr);
    av_channel_layout_uninit(&out_layout);
    if (made < 0 || !converter_ || swr_init(converter_) < 0) {
        av_channel_layout_uninit(&in_layout);
        swr_free(&converter_);
        return false;
    }
    av_channel_layout_uninit(&converter_layout_);
    converter_layout_ = in_layout;
    converter_format_ = format;
    converter_rate_ = rate;
    converter_input_ok_ = true;
    return true;
}

bool FfmpegDecoder::ConverterTakes(const AVFrame* frame) const {
    return converter_input_ok_ && frame->format == converter_format_ &&
           frame->sample_rate == converter_rate_ &&
           av_channel_layout_compare(&frame->ch_layout, &converter_layout_) == 0;
}

void FfmpegDecoder::TakeSound(float* to, int64_t* first) {
    if (sound_.empty()) return;
    *first = sound_first_;
    std::copy(sound_.begin(), sound_.end(), to);
    sound_first_ += int64_t(sound_.size() / size_t(sound_channels_));
    sound_.clear();
}

int64_t FfmpegDecoder::SoundDecodedUntilMs() const {
    if (!audio_ || sound_ended_) return INT64_MAX;
    if (!sound_placed_) return INT64_MIN;
    const int64_t end = sound_first_ + int64_t(sound_.size() / size_t(sound_channels_));
    return end * 1000 / sound_rate_;
}

void FfmpegDecoder::ReadSoundUntil(int64_t ms) {
    while (SoundDecodedUntilMs() < ms) {
        if (video_packet_bytes_ > kVideoAheadBytes) return;
        if (!video_packets_.empty()) {
            const AVPacket* last = video_packets_.back();
            const int64_t at = last->pts != AV_NOPTS_VALUE ? last->pts : last->dts;
            if (at != AV_NOPTS_VALUE &&
                av_rescale_q(at - origin_, time_base_, AVRational{1, 1000}) > ms + kVideoAheadMs)
                return;
        }
        if (!ReadPacket()) return;
    }
}

bool FfmpegDecoder::ReadPacket() {
    if (file_ended_) return false;
    if (av_read_frame(format_, packet_) < 0) {
        file_ended_ = true;
        if (audio_) DecodeSound(nullptr);  // the frames it held back
        sound_ended_ = true;
        return false;
    }
    if (packet_->stream_index == video_stream_) {
        AVPacket* kept = av_packet_alloc();
        if (kept) {
            av_packet_move_ref(kept, packet_);
            video_packet_bytes_ += size_t(std::max(kept->size, 0));
            video_packets_.push_back(kept);
        }
    } else if (audio_ && packet_->stream_index == audio_stream_) {
        DecodeSound(packet_);
    }
    av_packet_unref(packet_);
    return true;
}

void FfmpegDecoder::DropVideoPackets() {
    for (AVPacket* packet : video_packets_) av_packet_free(&packet);
    video_packets_.clear();
    video_packet_bytes_ = 0;
}

bool FfmpegDecoder::Next(uint32_t* pixels, int64_t* ms) {
    for (;;) {
        const int got = avcodec_receive_frame(video_, frame_);
        if (got == 0) {
            if (Convert(pixels, ms)) return true;
            break;  // a frame that cannot be shown ends the movie
        }
        if (got == AVERROR(EAGAIN)) {
            if (!video_packets_.empty()) {
                AVPacket* packet = video_packets_.front();
                video_packets_.pop_front();
                video_packet_bytes_ -=
                    std::min(video_packet_bytes_, size_t(std::max(packet->size, 0)));
                avcodec_send_packet(video_, packet);
                av_packet_free(&packet);
                continue;
            }
            if (ReadPacket()) continue;
            if (!video_drained_) {
                video_drained_ = true;
                avcodec_send_packet(video_, nullptr);  // the frames held back
                continue;
            }
        }
        break;  // drained, or broken
    }
    // The movie ends after the last frame shown.
    end_ms_ = last_frame_ms_ == INT64_MIN ? 0 : int64_t(std::llround(next_frame_ms_));
    return false;
}

void FfmpegDecoder::SeekTo(int milliseconds) {
    const int64_t target =
        origin_ + av_rescale_q(int64_t(milliseconds), AVRational{1, 1000}, time_base_);
    av_seek_frame(format_, video_stream_, target, AVSEEK_FLAG_BACKWARD);
    avcodec_flush_buffers(video_);
    DropVideoPackets();
    file_ended_ = false;
    video_drained_ = false;
    if (audio_) {
        avcodec_flush_buffers(audio_);
        if (converter_) swr_init(converter_);  // forgets what it held back
        sound_.clear();
        sound_first_ = 0;
        sound_placed_ = false;
        sound_ended_ = false;
    }
}

// Sends a sound packet (null: the end) and converts every frame it gives.
void FfmpegDecoder::DecodeSound(const AVPacket* packet) {
    if (avcodec_send_packet(audio_, packet) < 0) return;
    const size_t channels = size_t(sound_channels_);
    while (avcodec_receive_frame(audio_, sound_frame_) == 0) {
        if (!ConverterTakes(sound_frame_) &&
            !ConvertFrom(sound_frame_->ch_layout, sound_frame_->format,
                         sound_frame_->sample_rate)) {
            av_frame_unref(sound_frame_);  // a frame no converter can take is skipped
            continue;
        }
        const int64_t pts = sound_frame_->pts != AV_NOPTS_VALUE
                                ? sound_frame_->pts
                                : sound_frame_->best_effort_timestamp;
        // A frame at another rate than the track's first comes out longer or shorter.
        const int room = std::max(swr_get_out_samples(converter_, sound_frame_->nb_samples), 0);
        const size_t at = sound_.size();
        sound_.resize(at + size_t(room) * channels);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_.data() + at)};
        const int got = swr_convert(converter_, out, room,
                                    const_cast<const uint8_t**>(sound_frame_->extended_data),
                                    sound_frame_->nb_samples);
        sound_.resize(at + size_t(std::max(got, 0)) * channels);
        av_frame_unref(sound_frame_);
        PlaceSound(pts, at);
    }
}

// Puts the frames converted from `at` on where their timestamp says: the first after opening
// or a seek sets where the sound starts; later ones are followed on, with silence over a gap
// and an overlap cut from the new frames.
void FfmpegDecoder::PlaceSound(int64_t pts, size_t at) {
    const size_t channels = size_t(sound_channels_);
    const int64_t before = int64_t(at / channels);
    if (pts == AV_NOPTS_VALUE) {
        sound_placed_ = true;  // follows on; an untimed first frame starts at 0
        return;
    }
    const AVRational in_frames{1, sound_rate_};
    const int64_t start = av_rescale_q(pts, format_->streams[audio_stream_]->time_base, in_frames) -
                          av_rescale_q(origin_, time_base_, in_frames);
    if (!sound_placed_) {
        sound_first_ = start - before;
        sound_placed_ = true;
        return;
    }
    const int64_t late = start - (sound_first_ + before);
    const int64_t slack = int64_t(sound_rate_) * kSoundSlackMs / 1000;
    const int64_t longest = int64_t(sound_rate_) * kLongestSoundGapMs / 1000;
    if (late > slack && late <= longest && int64_t(sound_.size() / channels) + late <= longest) {
        sound_.insert(sound_.begin() + ptrdiff_t(at), size_t(late) * channels, 0.0f);
    } else if (late < -slack) {
        const size_t made = sound_.size() - at;
        const size_t cut = std::min(size_t(-late) * channels, made);
        sound_.erase(sound_.begin() + ptrdiff_t(at), sound_.begin() + ptrdiff_t(at + cut));
    }
}

bool FfmpegDecoder::Convert(uint32_t* pixels, int64_t* out_ms) {
    // A frame without a timestamp (program streams give one only where a packet of the stream
    // starts) follows the one before it.
    const int64_t pts = frame_->best_effort_timestamp;
    const double ms =
        pts != AV_NOPTS_VALUE
            ? double(av_rescale_q(pts - origin_, time_base_, AVRational{1, 1000000})) / 1000
            : next_frame_ms_;
    const int64_t frame_ms = int64_t(std::llround(ms));
    next_frame_ms_ = ms + frame_ms_;
    // A damaged or changing stream can decode a frame of another size than the stream
    // declared: it is scaled from its own size to the picture's, never read past its end.
    if (frame_->width <= 0 || frame_->height <= 0) {
        av_frame_unref(frame_);
        return false;
    }
    scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                   AVPixelFormat(frame_->format), width_, height_, AV_PIX_FMT_BGRA,
                                   SWS_POINT, nullptr, nullptr, nullptr);
    if (!scaler_) {
        av_frame_unref(frame_);
        return false;
    }
    uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
    int strides[4] = {width_ * 4, 0, 0, 0};
    sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    const size_t count = size_t(width_) * size_t(height_);
    for (size_t i = 0; i < count; ++i) pixels[i] |= 0xFF000000u;  // movies are opaque
    av_frame_unref(frame_);
    last_frame_ms_ = frame_ms;
    *out_ms = frame_ms;
    return true;
}

void FfmpegDecoder::Close() {
    DropVideoPackets();
    swr_free(&converter_);
    av_channel_layout_uninit(&converter_layout_);
    av_frame_free(&sound_frame_);
    sws_freeContext(scaler_);
    av_packet_free(&packet_);
    av_frame_free(&frame_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (format_) avformat_close_input(&format_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

}  // namespace kit
