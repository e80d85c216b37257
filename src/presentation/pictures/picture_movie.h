#pragma once

// Movie pictures: a movie file plays on an image handle, its frames decoded ahead of the game
// clock so that no frame ever waits on the decoder.

#include <cstdint>
#include <string>

struct Picture;

// An image handle that shows the movie of `path`; -1 when it cannot be opened or decoded.
int32_t OpenMoviePicture(const std::string& path);
// Starts the movie on `image` from its beginning at the volume the BGM master volume (0..100)
// gives it; nothing when the image holds no movie.
void StartMoviePicture(int32_t image, int32_t bgm_master_volume);

// A show starts the movie of the picture's image again from its beginning.
void RestartPictureMovie(Picture& picture);
// The movie's play position in ms (its length when it stopped within 24 ms of its end) and
// its length in ms; for a picture without a movie whatever the kit answers for no movie (-1).
int32_t MoviePicturePosition(const Picture& picture);
int32_t MoviePictureLength(const Picture& picture);
