#include "presentation/pictures/picture_movie.h"

int32_t OpenMoviePicture(const std::string&) {
    // Movies are not decoded yet: the show reports that the file could not be made an image.
    return -1;
}

void StartMoviePicture(int32_t, int32_t) {}

void RestartPictureMovie(Picture&) {}

int32_t MoviePicturePosition(const Picture&) {
    return -1;
}

int32_t MoviePictureLength(const Picture&) {
    return -1;
}
