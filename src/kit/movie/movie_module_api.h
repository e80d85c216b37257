#pragma once

// The interface between the kit and the movie decoder module: a shared module of its own
// (pelta-movie.so, next to the player) that holds the only code linking the video libraries, so
// that a start of the player maps none of them (a hundred and more libraries) until a game opens
// its first movie.
//
// Plain C types only: the module is found and loaded at run time, and nothing of either side's
// C++ objects crosses. The module offers one symbol, PELTA_MOVIE_MODULE_ENTRY, a function that
// hands out the table below for the version asked for (null for a version it does not know). Every
// call of a decoder comes from one thread at a time; the table itself never changes.
//
// Times are in milliseconds on the movie's own time line (0 is its first frame); see
// kit/movie/movie_decoder.h for what each step does.

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define PELTA_MOVIE_MODULE_VERSION 1u

typedef struct PeltaMovieDecoder PeltaMovieDecoder;

typedef struct PeltaMovieInfo {
    int32_t width;
    int32_t height;
    // The length the file states.
    int32_t length_ms;
    // 0 for a movie without (decodable) sound; channels 1 or 2.
    int32_t sound_rate;
    int32_t sound_channels;
} PeltaMovieInfo;

typedef struct PeltaMovieModuleFunctions {
    uint32_t version;
    // Opens the movie held in `bytes`, which stay unchanged and alive until `close`; null when
    // they hold no movie whose video can be decoded.
    PeltaMovieDecoder* (*open)(const uint8_t* bytes, size_t size);
    void (*close)(PeltaMovieDecoder* decoder);
    void (*describe)(const PeltaMovieDecoder* decoder, PeltaMovieInfo* info);
    // The next frame in display order, converted into `pixels` (width x height, BGRA, opaque)
    // with its time in `*ms`: 1, or 0 at the end of the file or on an error.
    int (*next_frame)(PeltaMovieDecoder* decoder, uint32_t* pixels, int64_t* ms);
    // The end of the last frame; -1 until next_frame has returned 0.
    int64_t (*end_ms)(const PeltaMovieDecoder* decoder);
    void (*seek)(PeltaMovieDecoder* decoder, int32_t ms);
    void (*read_sound_until)(PeltaMovieDecoder* decoder, int64_t ms);
    // INT64_MAX once no more sound will come, INT64_MIN before its place is known.
    int64_t (*sound_decoded_until_ms)(const PeltaMovieDecoder* decoder);
    // The floats of decoded sound waiting to be taken (interleaved, whole frames).
    size_t (*sound_waiting)(const PeltaMovieDecoder* decoder);
    // Moves the waiting sound into `to` when it fits in `room` floats and gives its first
    // time-line frame in `*first`; the floats moved (0, and nothing moved, when it does not fit).
    size_t (*take_sound)(PeltaMovieDecoder* decoder, float* to, size_t room, int64_t* first);
} PeltaMovieModuleFunctions;

typedef const PeltaMovieModuleFunctions* (*PeltaMovieModuleEntry)(uint32_t version);

#define PELTA_MOVIE_MODULE_ENTRY "pelta_movie_module_functions"

#ifdef __cplusplus
}
#endif
