// Movie files come from game folders and archives: any bytes must open or be refused cleanly,
// and an opened movie must play, seek and hand its sound to the mixer without fault.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "kit/audio/audio.h"
#include "kit/backend/headless_backend.h"
#include "kit/gfx/graphics.h"
#include "kit/movie/movie.h"
#include "kit/movie/movie_module.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        kit::UseHeadlessBackend();
        kit::ResetGfx(320, 240);
        kit::OpenAudioOutput(kit::AudioOutputKind::kHeadless, 48000);
        // Without the decoder module every input would be refused unread.
        if (kit::TheMovieModule() == nullptr) std::abort();
        return true;
    }();
    (void)ready;
    const std::string path = "/tmp/pelta_fuzz_movie_" + std::to_string(getpid()) + ".avi";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    kit::MoviePlayer& movies = kit::Movies();
    const int image = movies.Open(path);
    if (image >= 0) {
        movies.Play(image);
        for (int i = 0; i < 8; ++i) {
            movies.Advance(50);
            kit::RenderAudioFrames(2400);
        }
        movies.Seek(image, 100);
        movies.SetRate(image, 2.0);
        movies.Advance(50);
        kit::RenderAudioFrames(2400);
        movies.CloseAll();
        kit::Gfx().DeleteImage(image);
    }
    std::remove(path.c_str());
    return 0;
}
