#pragma once

// Movies on image handles. A movie file (".avi", ".mp4", ".mpg", ".ogv": whatever FFmpeg's
// libraries read, in the movie module loaded at the first Open: kit/movie/movie_module.h) plays
// into an image of its video size: the image always shows the newest decoded frame whose time
// has come. Time is the caller's: Advance hands over the game clock's milliseconds once per
// frame, so a paused game pauses its movies.
//
// Positions are on the movie's own time line, which starts at its first frame whatever time
// the file's streams start at; a movie ends after its last frame.
//
// Frames are decoded ahead on a worker thread per movie into a small queue, so a frame never
// waits for the decoder (a frame that is not decoded yet is simply shown later). On the
// headless backend decoding runs synchronously inside Advance, so that tests are
// deterministic. The movie's sound (its first sound track) is decoded ahead of the picture and
// played through a stream voice of the mixer, placed by its timestamps and kept in step with
// the movie's position: it plays, pauses, seeks and changes speed with the picture, at the
// movie's volume.
//
// Handles are the image handles of kit::Gfx(); a movie whose image was deleted is closed at the
// next Advance. All calls come from the game thread.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/movie/movie_module_api.h"

namespace kit {

class MoviePlayer {
  public:
    // Where the movie module's functions come from, asked at every Open; null when there is no
    // module (a movie then fails to open as a file that is no movie does).
    using ModuleSource = const PeltaMovieModuleFunctions* (*)();

    // Movies decode through the process's module (TheMovieModule).
    MoviePlayer();
    explicit MoviePlayer(ModuleSource module);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Opens a movie read through the file layer; the image handle showing its first frame, or
    // -1 when the file is missing, is no movie or its video cannot be decoded.
    int Open(const std::string& path);
    // Whether the image plays a movie.
    bool IsMovie(int image) const;
    // Play type 1 plays from the present position; pausing keeps the position.
    void Play(int image);
    void Pause(int image);
    void Seek(int image, int milliseconds);
    // 1.0 is normal speed.
    void SetRate(int image, double rate);
    // 0..10000: hundredths of a decibel above -100 dB (10000 full level, 0 silence).
    void SetVolume(int image, int volume);
    // Position and length in ms; -1 for an image that plays no movie.
    int Position(int image) const;
    int Length(int image) const;
    bool Playing(int image) const;
    // The game clock moved on by `milliseconds`: every playing movie shows its frame of the new
    // position; a movie that reaches its end stops there.
    void Advance(double milliseconds);
    // Closes every movie (their images stay as they are).
    void CloseAll();

  private:
    struct Movie;
    Movie* Find(int image) const;
    ModuleSource module_;
    std::vector<std::unique_ptr<Movie>> movies_;
};

// The movies of the running game (made on first use).
MoviePlayer& Movies();

}  // namespace kit
