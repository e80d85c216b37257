#pragma once

// One open movie file, decoded by FFmpeg's libraries inside the movie module (see
// kit/movie/movie_module_api.h), used by one thread at a time: the demuxer, the video decoder, the
// first sound track's decoder with its converter to interleaved float, and the converter to the
// renderer's pixels.
//
// Times are on the movie's own time line: 0 is the video stream's start, so a file whose
// timestamps begin later (MPEG program streams start at about half a second) still shows its
// first frame at 0 and its sound in step with it. Sound is placed by its timestamps: a gap in
// them is filled with silence and an overlap cut, so that sound frame n of the track always
// belongs to movie time n / rate.
//
// Video frames are decoded one at a time (Next). Sound comes with the packets read for them,
// and ReadSoundUntil reads further ahead when a container carries its sound in long stretches
// (Ogg pages hold about a second): the video packets passed on the way are kept for Next.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cstdint>
#include <deque>
#include <vector>

namespace kit {

class FfmpegDecoder {
  public:
    FfmpegDecoder() = default;
    ~FfmpegDecoder();
    FfmpegDecoder(const FfmpegDecoder&) = delete;
    FfmpegDecoder& operator=(const FfmpegDecoder&) = delete;

    // False when the bytes hold no movie whose video can be decoded. The bytes are read where
    // they are: they must stay unchanged until the decoder is gone.
    bool Open(const uint8_t* bytes, size_t size);

    int width() const { return width_; }
    int height() const { return height_; }
    // The length the file states (the end of its last frame as far as the header tells), held
    // to what an int of milliseconds holds. EndMs gives the true end once it is reached.
    int LengthMs() const;
    // The end of the last frame (its time plus one frame); -1 until Next has returned nothing.
    int64_t EndMs() const { return end_ms_; }

    // The sound's rate and channels (1 or 2); 0 for a movie without sound.
    int sound_rate() const { return audio_ ? sound_rate_ : 0; }
    int sound_channels() const { return audio_ ? sound_channels_ : 0; }
    // The floats of sound decoded and not yet taken.
    size_t SoundWaiting() const { return sound_.size(); }
    // The sound decoded since the last take, moved into `to` (room for SoundWaiting() floats):
    // interleaved frames from time-line frame `*first` on.
    void TakeSound(float* to, int64_t* first);
    // Reads on until the sound decoded reaches `ms` on the time line, the file ends, or the
    // video passed on the way would take too much memory.
    void ReadSoundUntil(int64_t ms);
    // How far the sound is decoded (ms on the time line); INT64_MAX once no more will come.
    int64_t SoundDecodedUntilMs() const;

    // The next frame in display order into `pixels` (width x height), with its time in `*ms`;
    // false at the end of the file or on an error.
    bool Next(uint32_t* pixels, int64_t* ms);

    void SeekTo(int milliseconds);

  private:
    AVCodecContext* OpenDecoder(int stream);
    bool OpenSoundConverter();
    bool ConvertFrom(const AVChannelLayout& layout, int format, int rate);
    bool ConverterTakes(const AVFrame* frame) const;
    // Reads one packet: video is kept for Next, sound decoded. False at the end of the file.
    bool ReadPacket();
    void DecodeSound(const AVPacket* packet);
    void PlaceSound(int64_t pts, size_t at);
    bool Convert(uint32_t* pixels, int64_t* ms);
    void DropVideoPackets();
    void Close();

    struct MemoryInput {
        const uint8_t* bytes = nullptr;
        int64_t size = 0;
        int64_t position = 0;
    };
    static int ReadInput(void* opaque, uint8_t* buffer, int size);
    static int64_t SeekInput(void* opaque, int64_t offset, int whence);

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
    // The video stream's start in its own time base: the time line's 0.
    int64_t origin_ = 0;
    double frame_ms_ = 33.3;
    double stated_length_ms_ = 0;
    int64_t end_ms_ = -1;
    int64_t last_frame_ms_ = INT64_MIN;
    // Where the frame after the last one falls (a frame without a timestamp goes there).
    double next_frame_ms_ = 0;
    // Video packets read ahead for the sound, in file order, with their total size.
    std::deque<AVPacket*> video_packets_;
    size_t video_packet_bytes_ = 0;
    bool file_ended_ = false;
    bool video_drained_ = false;

    SwrContext* converter_ = nullptr;
    AVChannelLayout converter_layout_{};  // the input the converter is set up for
    int converter_format_ = -1;
    int converter_rate_ = 0;
    bool converter_input_ok_ = false;
    int sound_rate_ = 0;
    int sound_channels_ = 0;
    AVFrame* sound_frame_ = nullptr;
    // Decoded sound not yet taken: time-line frame `sound_first_` on; unplaced until the first
    // frame after opening or a seek gives a time.
    std::vector<float> sound_;
    int64_t sound_first_ = 0;
    bool sound_placed_ = false;
    bool sound_ended_ = false;
};

}  // namespace kit
