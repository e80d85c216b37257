#pragma once

// One open movie file, used by one thread at a time: its bytes and the movie module's decoder
// over them (kit/movie/movie_module_api.h), which reads the container, decodes the video and the
// first sound track, and converts them to the renderer's pixels and to interleaved float.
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

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kit/movie/movie_module_api.h"

namespace kit {

struct DecodedFrame {
    int64_t ms = 0;
    std::vector<uint32_t> pixels;
};

class MovieDecoder {
  public:
    // Decodes through `module`'s functions (null: no module, so nothing opens).
    explicit MovieDecoder(const PeltaMovieModuleFunctions* module) : module_(module) {}
    ~MovieDecoder();
    MovieDecoder(const MovieDecoder&) = delete;
    MovieDecoder& operator=(const MovieDecoder&) = delete;

    // False when there is no module, or the bytes hold no movie whose video can be decoded at a
    // size an image can have.
    bool Open(std::string bytes);

    int width() const { return info_.width; }
    int height() const { return info_.height; }
    // The length the file states (the end of its last frame as far as the header tells), held
    // to what an int of milliseconds holds. EndMs gives the true end once it is reached.
    int LengthMs() const { return info_.length_ms; }
    // The end of the last frame (its time plus one frame); -1 until Next has returned nothing.
    int64_t EndMs() const;

    // The sound's rate and channels (1 or 2); 0 for a movie without sound.
    int sound_rate() const { return info_.sound_rate; }
    int sound_channels() const { return info_.sound_channels; }
    // The sound decoded since the last call, taken out and added to `to`: interleaved frames
    // from time-line frame `*first` on. Nothing (and `*first` untouched) when no sound is
    // waiting.
    void TakeSound(std::vector<float>& to, int64_t* first);
    // Reads on until the sound decoded reaches `ms` on the time line, the file ends, or the
    // video passed on the way would take too much memory.
    void ReadSoundUntil(int64_t ms);
    // How far the sound is decoded (ms on the time line); INT64_MAX once no more will come.
    int64_t SoundDecodedUntilMs() const;

    // The next frame in display order; nothing at the end of the file or on an error.
    std::optional<DecodedFrame> Next();

    void SeekTo(int milliseconds);

  private:
    const PeltaMovieModuleFunctions* module_;
    // Read by the decoder where they are, for as long as it lives.
    std::string bytes_;
    PeltaMovieDecoder* decoder_ = nullptr;
    PeltaMovieInfo info_{};
};

}  // namespace kit
