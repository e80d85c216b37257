#include "kit/movie/movie.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "kit/audio/audio.h"
#include "kit/backend/backend.h"
#include "kit/backend/headless_backend.h"
#include "kit/files/file_layer.h"
#include "kit/gfx/bitmap.h"
#include "kit/gfx/graphics.h"

namespace kit {
namespace {

constexpr size_t kFramesAhead = 6;
// Sound handed to the mixer ahead of what it plays: enough to cover a late frame or two,
// short enough that a game that stops calling Advance falls silent soon.
constexpr int kSoundLeadMs = 200;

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

// One open file: demuxer, video decoder, the sound's decoder with its converter to interleaved
// float (one or two channels at the stream's rate) and the converter to the renderer's pixels.
// Used by one thread at a time. The sound is decoded as its packets come between the video
// frames and collected until TakeSound takes it.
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
        // A sound track that cannot be decoded leaves the movie silent; it still plays.
        if (audio_ && !OpenSoundConverter()) avcodec_free_context(&audio_);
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
            frame_count_ = int64_t(std::min(
                double(format_->duration) / AV_TIME_BASE * 1000.0 / frame_ms_, double(INT32_MAX)));
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        return frame_ && packet_;
    }

    int width() const { return width_; }
    int height() const { return height_; }
    // A damaged header may claim any length: it is held to what an int of milliseconds holds.
    int LengthMs() const {
        return int(std::clamp(double(frame_count_) * frame_ms_, 0.0, double(INT32_MAX)));
    }
    // The sound's rate and channels (1 or 2); 0 for a movie without sound.
    int sound_rate() const { return audio_ ? sound_rate_ : 0; }
    int sound_channels() const { return audio_ ? sound_channels_ : 0; }
    // The sound decoded since the last call (interleaved frames), moved into `to`.
    void TakeSound(std::vector<float>& to) {
        to.insert(to.end(), sound_.begin(), sound_.end());
        sound_.clear();
    }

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
                if (audio_) DecodeSound(nullptr);
                continue;
            }
            if (packet_->stream_index == video_stream_) {
                avcodec_send_packet(video_, packet_);
            } else if (audio_ && packet_->stream_index == audio_stream_) {
                DecodeSound(packet_);
            }
            av_packet_unref(packet_);
        }
    }

    void SeekTo(int milliseconds) {
        const int64_t target = av_rescale_q(int64_t(milliseconds), AVRational{1, 1000}, time_base_);
        av_seek_frame(format_, video_stream_, target, AVSEEK_FLAG_BACKWARD);
        avcodec_flush_buffers(video_);
        if (audio_) {
            avcodec_flush_buffers(audio_);
            if (converter_) swr_init(converter_);  // forgets what it held back
            sound_.clear();
            // The seek lands on a key frame at or before the position: sound before the
            // position is dropped, so it starts where the picture does.
            sound_skip_until_ms_ = milliseconds;
        }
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

    bool OpenSoundConverter() {
        if (audio_->sample_rate < 1000 || audio_->sample_rate > 384000) return false;
        sound_rate_ = audio_->sample_rate;
        sound_channels_ = audio_->ch_layout.nb_channels >= 2 ? 2 : 1;
        sound_frame_ = av_frame_alloc();
        return sound_frame_ && ConvertFrom(audio_->ch_layout, audio_->sample_fmt, sound_rate_);
    }

    // Sets the converter up for input of this layout, format and rate; the output stays float
    // at the track's first rate and channel count, whatever a damaged or changing stream does.
    bool ConvertFrom(const AVChannelLayout& layout, int format, int rate) {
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
        const int made =
            swr_alloc_set_opts2(&converter_, &out_layout, AV_SAMPLE_FMT_FLT, sound_rate_,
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

    bool ConverterTakes(const AVFrame* frame) const {
        return converter_input_ok_ && frame->format == converter_format_ &&
               frame->sample_rate == converter_rate_ &&
               av_channel_layout_compare(&frame->ch_layout, &converter_layout_) == 0;
    }

    // Sends a sound packet (null: the end) and converts every frame it gives.
    void DecodeSound(const AVPacket* packet) {
        if (avcodec_send_packet(audio_, packet) < 0) return;
        const AVRational time_base = format_->streams[audio_stream_]->time_base;
        const size_t channels = size_t(sound_channels_);
        while (avcodec_receive_frame(audio_, sound_frame_) == 0) {
            if (!ConverterTakes(sound_frame_) &&
                !ConvertFrom(sound_frame_->ch_layout, sound_frame_->format,
                             sound_frame_->sample_rate)) {
                av_frame_unref(sound_frame_);  // a frame no converter can take is skipped
                continue;
            }
            int64_t skip = 0;
            const int64_t pts = sound_frame_->best_effort_timestamp;
            if (sound_skip_until_ms_ >= 0 && pts != AV_NOPTS_VALUE) {
                const int64_t start_ms = av_rescale_q(pts, time_base, AVRational{1, 1000});
                const double early_ms = double(sound_skip_until_ms_) - double(start_ms);
                skip = int64_t(std::clamp(early_ms * sound_rate_ / 1000, 0.0, 1e12));
            }
            // A frame at another rate than the track's first comes out longer or shorter.
            const int room = swr_get_out_samples(converter_, sound_frame_->nb_samples);
            const size_t at = sound_.size();
            sound_.resize(at + size_t(std::max(room, 0)) * channels);
            uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound_.data() + at)};
            const int got = swr_convert(converter_, out, std::max(room, 0),
                                        const_cast<const uint8_t**>(sound_frame_->extended_data),
                                        sound_frame_->nb_samples);
            sound_.resize(at + size_t(std::max(got, 0)) * channels);
            av_frame_unref(sound_frame_);
            if (skip <= 0) {
                sound_skip_until_ms_ = -1;
                continue;
            }
            // Frames before the seek's position go (all of them when the whole frame is early).
            const size_t made = sound_.size() - at;
            const size_t drop = size_t(skip) >= made / channels ? made : size_t(skip) * channels;
            sound_.erase(sound_.begin() + ptrdiff_t(at), sound_.begin() + ptrdiff_t(at + drop));
            if (drop == made) continue;
            sound_skip_until_ms_ = -1;
        }
    }

    std::optional<DecodedFrame> Convert() {
        DecodedFrame out;
        int64_t pts = frame_->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = 0;
        out.ms = av_rescale_q(pts, time_base_, AVRational{1, 1000});
        out.pixels.resize(size_t(width_) * size_t(height_));
        // A damaged or changing stream can decode a frame of another size than the stream
        // declared: it is scaled from its own size to the picture's, never read past its end.
        if (frame_->width <= 0 || frame_->height <= 0) {
            av_frame_unref(frame_);
            return std::nullopt;
        }
        scaler_ = sws_getCachedContext(scaler_, frame_->width, frame_->height,
                                       AVPixelFormat(frame_->format), width_, height_,
                                       AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!scaler_) {
            av_frame_unref(frame_);
            return std::nullopt;
        }
        uint8_t* planes[4] = {reinterpret_cast<uint8_t*>(out.pixels.data()), nullptr, nullptr,
                              nullptr};
        int strides[4] = {width_ * 4, 0, 0, 0};
        sws_scale(scaler_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        for (uint32_t& p : out.pixels) p |= 0xFF000000u;  // movies are opaque
        av_frame_unref(frame_);
        return out;
    }

    void Close() {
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

    MemoryInput input_;
    AVIOContext* io_ = nullptr;
    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* converter_ = nullptr;
    AVChannelLayout converter_layout_{};  // the input the converter is set up for
    int converter_format_ = -1;
    int converter_rate_ = 0;
    bool converter_input_ok_ = false;
    int sound_rate_ = 0;
    AVFrame* sound_frame_ = nullptr;
    std::vector<float> sound_;
    int sound_channels_ = 0;
    int64_t sound_skip_until_ms_ = -1;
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

// The mixer's gain for a movie volume of 0..10000: hundredths of a decibel below full level
// (10000 is full level, 0 silence).
double MovieGain(int volume) {
    if (volume <= 0) return 0.0;
    return std::pow(10.0, double(std::min(volume, 10000) - 10000) / 2000.0);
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
    int sound_rate = 0;  // 0: no sound
    int sound_channels = 0;
    int32_t voice = kNoSound;  // the mixer's stream voice, opened when the sound first plays
    size_t sound_at = 0;       // floats of `sound` already handed to the voice

    // Shared with the worker.
    std::mutex lock;
    std::condition_variable wake;
    std::deque<DecodedFrame> queue;
    std::vector<float> sound;  // decoded sound waiting for the voice (interleaved)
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
        CloseStreamVoice(voice);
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
            std::vector<float> decoded_sound;
            decoder->TakeSound(decoded_sound);
            hold.lock();
            if (generation != for_generation || seek_to) continue;
            sound.insert(sound.end(), decoded_sound.begin(), decoded_sound.end());
            if (next)
                queue.push_back(std::move(*next));
            else
                decoder_ended = true;
        }
    }

    void RequestSeek(int ms) {
        // The sound queued for the old position goes with the voice that held it.
        CloseStreamVoice(voice);
        voice = kNoSound;
        sound_at = 0;
        if (!threaded) {
            decoder->SeekTo(ms);
            queue.clear();
            sound.clear();
            decoder_ended = false;
            return;
        }
        {
            std::lock_guard<std::mutex> hold(lock);
            seek_to = ms;
            ++generation;
            queue.clear();
            sound.clear();
            decoder_ended = false;
        }
        wake.notify_all();
    }

    // The newest frame due at the position, taken off the queue; frames before it are
    // skipped. Headless, the decoder runs here until it is due.
    std::optional<DecodedFrame> TakeDue() {
        std::optional<DecodedFrame> due;
        if (!threaded) {
            // As the worker does: up to the due frame, and a few frames ahead (whose sound
            // comes with them).
            for (;;) {
                while (!queue.empty() && queue.front().ms <= position_ms) {
                    due = std::move(queue.front());
                    queue.pop_front();
                }
                if (decoder_ended || queue.size() >= kFramesAhead) break;
                std::optional<DecodedFrame> next = decoder->Next();
                if (next) {
                    queue.push_back(std::move(*next));
                } else {
                    decoder_ended = true;
                }
            }
            decoder->TakeSound(sound);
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

    // Hands decoded sound to the mixer, keeping about kSoundLeadMs queued ahead of what it
    // plays; a paused or ended movie's voice stops where it is.
    void PumpSound() {
        if (sound_rate == 0) return;
        std::lock_guard<std::mutex> hold(lock);
        TrimSound();
        if (voice != kNoSound && IsSoundPlaying(voice) < 0) voice = kNoSound;  // audio reset
        if (!playing || rate <= 0) {
            if (voice != kNoSound) StopSound(voice);
            return;
        }
        if (CurrentAudioOutput() == AudioOutputKind::kNone) {
            // Nothing would take the sound: it is dropped as it comes.
            CloseStreamVoice(voice);
            voice = kNoSound;
            DropSound(SIZE_MAX);
            return;
        }
        if (voice == kNoSound) {
            voice = OpenStreamVoice(sound_rate, sound_channels);
            if (voice == kNoSound) return;
            SetStreamGain(voice, MovieGain(volume));
            SetSoundFrequency(voice, FrequencyFor(rate));
        }
        if (IsSoundPlaying(voice) == 0) PlaySound(voice, PlayMode::kLoop, false);
        const size_t lead = size_t(double(sound_rate) * kSoundLeadMs / 1000 * std::max(rate, 1.0));
        const size_t queued = StreamQueuedFrames(voice);
        if (queued >= lead) return;
        const size_t channels = size_t(sound_channels);
        const size_t ready = (sound.size() - sound_at) / channels;
        const size_t taken =
            PushStreamSamples(voice, sound.data() + sound_at, std::min(ready, lead - queued));
        sound_at += taken * channels;
    }

    int FrequencyFor(double speed) const {
        return speed == 1.0 ? -1 : int(std::lround(sound_rate * speed));
    }

  private:
    // Drops what the voice took, and the oldest sound beyond two seconds (a voice that does
    // not play, while the decoder keeps on). Called with the lock held.
    void TrimSound() {
        const size_t limit = size_t(sound_rate) * 2 * size_t(sound_channels);
        if (sound.size() - sound_at > limit) sound_at = sound.size() - limit;
        DropSound(sound_at);
    }
    void DropSound(size_t floats) {
        floats = std::min(floats, sound.size());
        sound.erase(sound.begin(), sound.begin() + ptrdiff_t(floats));
        sound_at -= std::min(sound_at, floats);
    }
};

// The audio system must outlive the movies, whose sound voices it holds: it is made first.
MoviePlayer::MoviePlayer() {
    CountSounds();
}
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
    movie->sound_rate = decoder->sound_rate();
    movie->sound_channels = decoder->sound_channels();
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
    if (Movie* m = Find(image)) {
        m->playing = false;
        if (m->voice != kNoSound) StopSound(m->voice);
    }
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
    Movie* m = Find(image);
    if (!m) return;
    m->rate = std::max(0.0, rate);
    // The sound plays faster or slower with the picture (and higher or lower with it).
    if (m->voice != kNoSound && m->rate > 0) SetSoundFrequency(m->voice, m->FrequencyFor(m->rate));
}

void MoviePlayer::SetVolume(int image, int volume) {
    Movie* m = Find(image);
    if (!m) return;
    m->volume = std::clamp(volume, 0, 10000);
    if (m->voice != kNoSound) SetStreamGain(m->voice, MovieGain(m->volume));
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
        m.PumpSound();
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
