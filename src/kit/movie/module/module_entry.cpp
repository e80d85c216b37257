// The movie module's only exported symbol: the table of its decoder's steps, as plain C calls.
// No exception leaves the module: a step that runs out of memory fails as a damaged movie does.

#include <new>
#include <string_view>

#include "kit/movie/module/ffmpeg_decoder.h"
#include "kit/movie/movie_module_api.h"

// Wraps the decoder in the type that the C table's calls pass around, so the C++ class never
// appears in the C interface.
struct PeltaMovieDecoder {
    kit::FfmpegDecoder decoder;
};

namespace {

PeltaMovieDecoder* Open(const uint8_t* bytes, size_t size) {
    auto* movie = new (std::nothrow) PeltaMovieDecoder;
    if (movie == nullptr) return nullptr;
    bool opened = false;
    try {
        // Open can throw bad_alloc. It is caught so that running out of memory fails like an
        // undecodable file, and the half-opened decoder is freed below.
        opened = movie->decoder.Open(bytes, size);
    } catch (const std::bad_alloc&) {
    }
    if (!opened) {
        delete movie;
        return nullptr;
    }
    return movie;
}

void Close(PeltaMovieDecoder* movie) {
    delete movie;
}

void Describe(const PeltaMovieDecoder* movie, PeltaMovieInfo* info) {
    const kit::FfmpegDecoder& d = movie->decoder;
    info->width = d.width();
    info->height = d.height();
    info->length_ms = d.LengthMs();
    info->sound_rate = d.sound_rate();
    info->sound_channels = d.sound_channels();
}

int NextFrame(PeltaMovieDecoder* movie, uint32_t* pixels, int64_t* ms) {
    try {
        // Running out of memory while decoding returns 0, the same answer as the end of the movie
        // or a damaged frame.
        return movie->decoder.Next(pixels, ms) ? 1 : 0;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

int64_t EndMs(const PeltaMovieDecoder* movie) {
    return movie->decoder.EndMs();
}

void Seek(PeltaMovieDecoder* movie, int32_t ms) {
    try {
        movie->decoder.SeekTo(ms);
    } catch (const std::bad_alloc&) {
    }
}

void ReadSoundUntil(PeltaMovieDecoder* movie, int64_t ms) {
    try {
        movie->decoder.ReadSoundUntil(ms);
    } catch (const std::bad_alloc&) {
    }
}

int64_t SoundDecodedUntilMs(const PeltaMovieDecoder* movie) {
    return movie->decoder.SoundDecodedUntilMs();
}

size_t SoundWaiting(const PeltaMovieDecoder* movie) {
    return movie->decoder.SoundWaiting();
}

size_t TakeSound(PeltaMovieDecoder* movie, float* to, size_t room, int64_t* first) {
    const size_t waiting = movie->decoder.SoundWaiting();
    // Sound moves all or nothing. For example, with 4096 floats waiting and room for 2048, this
    // returns 0 and the sound stays in the decoder, the same result as when nothing waits.
    if (waiting == 0 || waiting > room) return 0;
    movie->decoder.TakeSound(to, first);
    return waiting;
}

constexpr PeltaMovieModuleFunctions kFunctions{
    PELTA_MOVIE_MODULE_VERSION,
    Open,
    Close,
    Describe,
    NextFrame,
    EndMs,
    Seek,
    ReadSoundUntil,
    SoundDecodedUntilMs,
    SoundWaiting,
    TakeSound,
};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PeltaMovieModuleFunctions*
pelta_movie_module_functions(uint32_t version) {
    // A caller asking for any other version gets null, so it never calls through a table laid out
    // differently.
    return version == PELTA_MOVIE_MODULE_VERSION ? &kFunctions : nullptr;
}

// The kit looks the entry up by this name and calls it through this type.
static_assert(std::string_view(PELTA_MOVIE_MODULE_ENTRY) == "pelta_movie_module_functions");
// Assigning the entry to the kit's function-pointer type stops the build if its signature and that
// type differ.
[[maybe_unused]] static constexpr PeltaMovieModuleEntry kEntryHasItsType =
    pelta_movie_module_functions;
