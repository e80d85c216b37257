/*
 * Drives picture movies through the kit movie player: opening one, starting it at full picture
 * volume, changing speed, position or volume on request, and stepping it each frame. The picture
 * record mirrors the player's seek, speed, volume and playing values. StepPictureMovie pushes them
 * to the player once when MovieStateSaved is 1, then reads position and playing state back and
 * restarts a looping movie. Every volume goes through MovieVolume, a cubic curve of the percent
 * times the BGM master.
 */
#include "presentation/pictures/picture_movie.h"

#include <algorithm>
#include <cstdint>

#include "core/game_state.h"
#include "kit/movie/movie.h"
#include "presentation/pictures/picture.h"

namespace {

// The kit volume (0..10000) of a movie at `percent` of the BGM master volume `master`.
int32_t MovieVolume(int32_t percent, int32_t master) {
    // Far outside 0..100 the cube would overflow; the kit clamps the result anyway.
    const int64_t quiet =
        std::clamp<int64_t>(100 - int64_t(percent) * master / 100, -2000000, 2000000);
    // Worked example: percent 100 at master 50 gives quiet 50, and 50³/100 is 1250, so the result
    // is 8750. Master 100 gives 10000 and master 0 gives 0.
    return int32_t(std::clamp<int64_t>(10000 - quiet * quiet * quiet / 100, INT32_MIN, INT32_MAX));
}

}  // namespace

int32_t OpenMoviePicture(const std::string& path) {
    return kit::Movies().Open(path);
}

void StartMoviePicture(int32_t image, int32_t bgm_master_volume) {
    kit::MoviePlayer& movies = kit::Movies();
    if (!movies.IsMovie(image)) return;
    movies.Seek(image, 0);
    // The master is clamped to 0..100 here, so the start volume stays between 0 and 10000.
    movies.SetVolume(image, MovieVolume(100, std::clamp(bgm_master_volume, 0, 100)));
    movies.Play(image);
}

void RestartPictureMovie(Picture& p) {
    kit::MoviePlayer& movies = kit::Movies();
    if (!movies.IsMovie(p.Image)) return;
    movies.Seek(p.Image, 0);
    movies.Play(p.Image);
}

void ChangePictureMovie(Picture& p, int code, int32_t p1) {
    kit::MoviePlayer& movies = kit::Movies();
    switch (code) {
        // Speed in percent: 150 plays at rate 1.5. Zero or below pauses the movie and records
        // speed 0.
        case 18:
            if (p1 > 0) {
                movies.SetRate(p.Image, p1 * 0.01);
                movies.Play(p.Image);
                p.MovieSpeed = p1;
                p.MoviePlaying = 1;
            } else {
                movies.Pause(p.Image);
                p.MovieSpeed = 0;
                p.MoviePlaying = 0;
            }
            return;
        case 19:
            movies.Seek(p.Image, p1);
            p.MovieSeek = p1;
            return;
        case 20:
            movies.SetVolume(p.Image, MovieVolume(p1, Game().state.VolumeCorrections[0]));
            p.MovieVolume = p1;
            return;
        default:
            return;
    }
}

void StepPictureMovie(Picture& p) {
    if (p.MovieStateSaved != 1 && !p.IsMovie) return;  // most pictures: nothing to step
    kit::MoviePlayer& movies = kit::Movies();
    // A restored record's values are applied to the player once. The flag is then cleared, so
    // later frames only read back.
    if (p.MovieStateSaved == 1) {
        p.MovieStateSaved = 0;
        movies.Seek(p.Image, p.MovieSeek);
        movies.SetRate(p.Image, p.MovieSpeed * 0.01);
        movies.SetVolume(p.Image, MovieVolume(p.MovieVolume, Game().state.VolumeCorrections[0]));
        if (p.MoviePlaying == 1)
            movies.Play(p.Image);
        else
            movies.Pause(p.Image);
    }
    if (!p.IsMovie) return;
    const bool was_playing = p.MoviePlaying == 1;
    p.MovieSeek = movies.Position(p.Image);
    p.MoviePlaying = movies.Playing(p.Image) ? 1 : 0;
    // Only a movie that was playing at the last step and has stopped since is rewound. One paused
    // by request already holds MoviePlaying 0, so it is left alone.
    if (p.MovieLoop == 1 && was_playing && p.MoviePlaying == 0) {
        movies.Seek(p.Image, 0);
        p.MovieSeek = 0;
        movies.Play(p.Image);
        p.MoviePlaying = 1;
    }
}

void AdvancePictureMovies() {
    kit::Movies().Advance(Game().globals.TicksPerFrame * 1000.0 / 60.0);
}

int32_t MoviePicturePosition(const Picture& p) {
    const kit::MoviePlayer& movies = kit::Movies();
    const int32_t position = movies.Position(p.Image), length = movies.Length(p.Image);
    // A paused movie within 24 of its end reports its full length, so stopping just short of the
    // end reads as finished.
    if (p.MoviePlaying == 0 && length > 0 && length - position <= 24) return length;
    return position;
}

int32_t MoviePictureLength(const Picture& p) {
    return kit::Movies().Length(p.Image);
}
