#include "kit/movie/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "kit/backend/backend.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/graphics.h"

namespace kit {
namespace {

constexpr size_t kFramesAhead = 6;

struct DecodedFrame {
    int64_t ms = 0;
    std::vector<uint32_t> pixels;
};

// The file's bytes, read by FFmpeg through callbacks (so archives and any-case names work).
struct MemoryInput {
    std::string bytes;
    int64_t position = 0;
};

int ReadPacket(void* opaque, uint8_t* buffer, int size) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t left = int64_t(in->bytes.size()) - in->position;
    if (left <= 0) return AVERROR_EOF;
    const int n = int(std::min<int64_t>(left, size));
    std::memcpy(buffer, in->bytes.data() + in->position, size_t(n));
    in->position += n;
    return n;
}

int64_t SeekInput(void* opaque, int64_t offset, int whence) {
    auto* in = static_cast<MemoryInput*>(opaque);
    const int64_t size = int64_t(in->bytes.size());
    if ((whence & AVSEEK_SIZE) != 0) return size;
    int64_t to = offset;
    if ((whence & 3) == SEEK_CUR) to = in->position + offset;
    if ((whence & 3) == SEEK_END) to = size + offset;
    if (to < 0 || to > size) return -1;
    in->position = to;
    return to;
}

// One open file: demuxer, video decoder, the sound's decoder (whose frames are dropped) and
// the converter to the renderer's pixels. Used by one thread at a time.
class Decoder {
  public:
    ~Decoder() { Close(); }

    bool Open(std::string bytes) {
        input_.bytes = std::move(bytes);
        constexpr int kBufferSize = 1 << 16;
        auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
        if (!buffer) return false;
        io_ = avio_alloc_context(buffer, kBufferSize, 0, &input_, ReadPacket, nullptr, SeekInput);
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
        width_ = video_->width;
        height_ = video_->height;
        if (!IsAcceptableImageSize(width_, height_)) return false;
        const AVStream* stream = format_->streams[video_stream_];
        time_base_ = stream->time_base;
        AVRational rate =
            stream->avg_frame_rate.num > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        frame_ms_ = rate.num > 0 ? 1000.0 * rate.den / rate.num : 1000.0 / 30;
        frame_count_ = stream->nb_frames;
        if (frame_count_ <= 0 && format_->duration > 0)
            frame_count_ = int64_t(double(format_->duration) / AV_TIME_BASE * 1000.0 / frame_ms_);
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        return frame_ && packet_;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    int LengthMs() const { return int(double(frame_count_) * frame_ms_); }

    // The next frame in display order; nothing at the end of the file or on an error.
    std::optional<DecodedFrame> Next() {
        for (;;) {
            const int got = avcodec_receive_frame(video_, frame_);
            if (got == 0) return Convert();
            if (got != AVERROR(EAGAIN)) return std::nullopt;  // drained or broken
            if (ended_) return std::nullopt;
            if (av_read_frame(format_, packet_) < 0) {
                ended_ = true;
                avcodec_send_packet(video_, nullptr);  // drain the frames held back
                continue;
            }
            if (packet_->stream_index == video_stream_) {
                avcodec_send_packet(video_, packet_);
            } else if (audio_ && packet_->stream_index == audio_stream_) {
                DropSound();
            }
            av_packet_unref(packet_);
        }
    }

    void SeekTo(int milliseconds) {
        const int64_t target = av_rescale_q(int64_t(milliseconds), AVRational{1, 1000}, time_base_);
        av_seek_frame(format_, video_stream_, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(video_);
        if (audio_) avcodec_flush_buffers(audio_);
        ended_ = false;
    }

  private:
    AVCodecContext* OpenDecoder(int stream) {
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

    // The sound has no mixer to go to yet: decoded and dropped.
    void DropSound() {
        if (avcodec_send_packet(audio_, packet_) < 0) return;
        AVFrame* sound = av_frame_alloc();
        while (sound && avcodec_receive_frame(audio_, sound) == 0) av_frame_unref(sound);
        av_frame_free(&sound);
    }

    std::optional<DecodedFrame> Convert() {
        DecodedFrame out;
        int64_t pts = frame_->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = 0;
        out.ms = av_rescale_q(pts, time_base_, AVRational{1, 1000});
        out.pixels.resize(size_t(width_) * size_t(height_));
        scaler_ =
            sws_getCachedContext(scaler_, width_, height_, AVPixelFormat(frame_->format), width_,
                                 height_, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler_) return std::nullopt;
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr,
                              nullptr};
        int strides[4] = {width_ * 4, 0, 0, 0};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, height_, planes, strides);
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;  // movies are opaque
        av_frame_unref(frame_);
        return out;
    }

    void Close() {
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

    MemoryInput input_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    int video_stream_ = -1;
    int audio_stream_ = -1;
    int width_ = 0, height_ = 0;
    AVRational time_base_{1, 1000};
    double frame_ms_ = 33.3;
    int64_t frame_count_ = 0;
    bool ended_ = false;
};

bool DecodesOnTheGameThread() {
    return dynamic_cast<HeadlessBackend*>(&CurrentBackend()) != nullptr;
}

}  // namespace

// A movie: its decoder, either driven by a worker thread that keeps a few frames ahead, or
// (headless) by the game thread itself.
struct MoviePlayer::Movie {
    int image = -1;
    // The image's pixels when the movie opened: a renderer made anew since (tests) may hand the
    // same handle number to another image, which the movie must never write into.
    const uint32_t* pixels = nullptr;
    int length_ms = 0;
    double position_ms = 0;
    double rate = 1.0;
    int volume = 10000;
    bool playing = false;
    bool at_end = false;
    int64_t shown_ms = -1;
    std::unique_ptr<Decoder> decoder;

    // Shared with the worker.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<DecodedFrame> queue;
    bool decoder_ended = false;
    bool stop = false;
    std::optional<int> seek_to;
    uint64_t generation = 0;  // bumped by every seek: frames of an older one are dropped
    std::thread worker;
    bool threaded = false;

    ~Movie() {
        if (threaded) {
            {
                std::lock_guard<std::mutex> hold(lock);
                stop = true;
            }
            wake.notify_all();
            worker.join();
        }
    }

    void Work() {
        std::unique_lock<std::mutex> hold(lock);
        for (;;) {
            wake.wait(hold, [&] {
                return stop || seek_to.has_value() ||
                       (!decoder_ended && queue.size() < kFramesAhead);
            });
            if (stop) return;
            std::optional<int> seek = std::exchange(seek_to, std::nullopt);
            const uint64_t for_generation = generation;
            hold.unlock();
            if (seek) decoder->SeekTo(*seek);
            std::optional<DecodedFrame> next = decoder->Next();
            hold.lock();
            if (generation != for_generation || seek_to) continue;
            if (next)
                queue.push_back(std::move(*next));
            else
                decoder_ended = true;
        }
    }

    void RequestSeek(int ms) {
        if (!threaded) {
            decoder->SeekTo(ms);
            queue.clear();
            decoder_ended = false;
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            seek_to = ms;
            ++generation;
            queue.clear();
            decoder_ended = false;
        }
        wake.notify_all();
    }

    // The newest frame due at the position, taken off the queue; frames before it are
    // skipped. Headless, the decoder runs here until it is due.
    std::optional<DecodedFrame> TakeDue() {
        std::optional<DecodedFrame> due;
        if (!threaded) {
            while (!decoder_ended) {
                if (queue.empty()) {
                    std::optional<DecodedFrame> next = decoder->Next();
                    if (!next) {
                        decoder_ended = true;
                        break;
                    }
                    queue.push_back(std::move(*next));
                }
                if (queue.front().ms > position_ms) break;
                due = std::move(queue.front());
                queue.pop_front();
            }
            if (decoder_ended && queue.empty() && position_ms >= length_ms) at_end = true;
            return due;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            while (!queue.empty() && queue.front().ms <= position_ms) {
                due = std::move(queue.front());
                queue.pop_front();
            }
            if (decoder_ended && queue.empty() && position_ms >= length_ms) at_end = true;
        }
        wake.notify_all();
        return due;
    }
};

MoviePlayer::MoviePlayer() = default;
MoviePlayer::~MoviePlayer() {
    CloseAll();
}

MoviePlayer::Movie* MoviePlayer::Find(int image) const {
    for (const auto& movie : movies_)
        if (movie->image == image && image >= 0) return movie.get();
    return nullptr;
}

int MoviePlayer::Open(const std::string& path) {
    std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) return -1;
    auto decoder = std::make_unique<Decoder>();
    if (!decoder->Open(std::move(*bytes))) return -1;
    std::optional<DecodedFrame> first = decoder->Next();
    if (!first) return -1;
    Bitmap bitmap;
    bitmap.width = decoder->width();
    bitmap.height = decoder->height();
    bitmap.pixels = std::move(first->pixels);
    const int image = Gfx().AddBitmap(std::move(bitmap));
    if (image < 0) return -1;
    auto movie = std::make_unique<Movie>();
    movie->image = image;
    movie->pixels = Gfx().Pixels(image).pixels;
    movie->length_ms = decoder->LengthMs();
    movie->shown_ms = first->ms;
    movie->decoder = std::move(decoder);
    movie->threaded = !DecodesOnTheGameThread();
    if (movie->threaded) {
        Movie* raw = movie.get();
        movie->worker = std::thread([raw] { raw->Work(); });
    }
    movies_.push_back(std::move(movie));
    return image;
}

bool MoviePlayer::IsMovie(int image) const {
    return Find(image) != nullptr;
}

void MoviePlayer::Play(int image) {
    if (Movie* m = Find(image)) {
        m->playing = true;
        m->at_end = false;
    }
}

void MoviePlayer::Pause(int image) {
    if (Movie* m = Find(image)) m->playing = false;
}

void MoviePlayer::Seek(int image, int milliseconds) {
    Movie* m = Find(image);
    if (!m) return;
    m->position_ms = std::clamp(milliseconds, 0, std::max(m->length_ms, 0));
    m->at_end = false;
    m->shown_ms = -1;
    m->RequestSeek(int(m->position_ms));
}

void MoviePlayer::SetRate(int image, double rate) {
    if (Movie* m = Find(image)) m->rate = std::max(0.0, rate);
}

void MoviePlayer::SetVolume(int image, int volume) {
    if (Movie* m = Find(image)) m->volume = std::clamp(volume, 0, 10000);
}

int MoviePlayer::Position(int image) const {
    const Movie* m = Find(image);
    return m ? int(m->position_ms) : -1;
}

int MoviePlayer::Length(int image) const {
    const Movie* m = Find(image);
    return m ? m->length_ms : -1;
}

bool MoviePlayer::Playing(int image) const {
    const Movie* m = Find(image);
    return m && m->playing;
}

void MoviePlayer::Advance(double milliseconds) {
    // Movies whose image was deleted go.
    std::erase_if(movies_, [](const std::unique_ptr<Movie>& m) {
        return Gfx().Pixels(m->image).pixels != m->pixels;
    });
    for (const auto& movie : movies_) {
        Movie& m = *movie;
        if (m.playing)
            m.position_ms = std::min<double>(m.position_ms + milliseconds * m.rate, m.length_ms);
        std::optional<DecodedFrame> due = m.TakeDue();
        if (due && due->ms != m.shown_ms) {
            PixelRows rows = Gfx().Pixels(m.image);
            if (rows.pixels && rows.width * rows.height == int(due->pixels.size())) {
                auto* to = const_cast<uint32_t*>(rows.pixels);
                for (int y = 0; y < rows.height; ++y)
                    std::memcpy(to + size_t(y) * (rows.stride_bytes / 4),
                                due->pixels.data() + size_t(y) * rows.width,
                                size_t(rows.width) * 4);
                Gfx().MarkImageChanged(m.image);
            }
            m.shown_ms = due->ms;
        }
        if (m.at_end) m.playing = false;
    }
}

void MoviePlayer::CloseAll() {
    movies_.clear();
}

MoviePlayer& Movies() {
    static MoviePlayer player;
    return player;
}

}  // namespace kit
