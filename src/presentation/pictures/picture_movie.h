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

// The movie part of a picture's per-frame step: the state a load restored is applied once;
// then the picture reads its movie's position and playing state back, and a looping movie that
// stopped starts again from its beginning.
void StepPictureMovie(Picture& picture);
// Once per frame, before the pictures' steps: every movie moves on by the frame's game time.
void AdvancePictureMovies();

// The movie effect codes: 18 sets the speed (above 0 plays at p1 percent, else pauses), 19 seeks
// to p1 ms, 20 sets the volume to p1 percent of the BGM master volume. The picture's movie
// fields change even when its image holds no movie.
void ChangePictureMovie(Picture& picture, int code, int32_t p1);

// A show starts the movie of the picture's image again from its beginning.
void RestartPictureMovie(Picture& picture);
// The movie's play position in ms (its length when it stopped within 24 ms of its end) and
// its length in ms; -1 for a picture without a movie.
int32_t MoviePicturePosition(const Picture& picture);
int32_t MoviePictureLength(const Picture& picture);
