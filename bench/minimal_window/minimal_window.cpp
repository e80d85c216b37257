// The least a player must do before its first frame is on the screen, as the reference of the
// start benchmark (bench_startup): start SDL's video, open a window, take the renderer the
// player takes (accelerated, software on the screenless drivers), upload one frame of the game
// screen's size into a streaming texture and present it. Then it writes the same line the
// player writes for its first game frame and keeps its window until it is asked to close.
//   bench_minimal_window <window width> <window height> <screen width> <screen height> [<rate>]
// With a rate (frames per second), it idles as a game standing still at that rate would, as
// the reference of the idle benchmark (bench/idle_under_x.sh): at every frame's time it handles
// the window's events, then sleeps to the next frame's time. Without one it sleeps until an
// event comes. With a number of frames after the rate (not with music), it shows a change every
// that many frames, the least way SDL offers to show a part of a window: four rectangles of the
// window's surface (the size of a water tile's field and of three walkers) filled anew and handed
// to the window alone, the surface kept off OpenGL as the player keeps it. Every tenth frame is
// about what the demo's town standing still shows (bench/idle_under_x.sh).
//   bench_minimal_window <window and screen sizes as above> <rate> <frames between changes>
//
// Built with MINIMAL_WINDOW_MUSIC (bench_minimal_music, a program of its own so that the start
// reference maps no synthesizer), it also plays a MIDI file, looping, the least way the
// synthesizer the player uses offers: SDL's audio opened as the player opens it (48 kHz, stereo
// floats, 1024 frames a callback), and each callback one write of the synthesizer, made with the
// settings of the player's MIDI module (its rate, gain 0.5, samples read as instruments are
// used), whose own player plays the file. Given one file after the rate, it plays that Ogg
// Vorbis file instead, looping, the least way its decoder offers: SDL's audio opened at the
// file's own rate and channels, and each callback filled by the decoder's float output.
//   bench_minimal_music <window and screen sizes as above> <rate> <sound font> <MIDI file>
//   bench_minimal_music <window and screen sizes as above> <rate> <Ogg Vorbis file>

#include <SDL.h>
#include <time.h>
#ifdef MINIMAL_WINDOW_MUSIC
#include <fluidsynth.h>
#include <vorbis/vorbisfile.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

long long Micros(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<long long>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

int Argument(int argc, char** argv, int index, int fallback) {
    return index < argc ? std::max(1, std::atoi(argv[index])) : fallback;
}

#ifdef MINIMAL_WINDOW_MUSIC
void WriteSynth(void* synth, Uint8* stream, int bytes) {
    const int frames = bytes / int(2 * sizeof(float));
    fluid_synth_write_float(static_cast<fluid_synth_t*>(synth), frames, stream, 0, 2, stream, 1, 2);
}

// Plays `song` with the font at `font`, looping, until the program ends; false when it cannot.
bool PlayMusic(const char* font, const char* song) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    fluid_settings_t* settings = new_fluid_settings();
    if (settings == nullptr) return false;
    fluid_settings_setnum(settings, "synth.sample-rate", 48000);
    fluid_settings_setnum(settings, "synth.gain", 0.5);
    fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
    fluid_settings_setint(settings, "synth.threadsafe-api", 0);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = synth != nullptr ? new_fluid_player(synth) : nullptr;
    if (player == nullptr || fluid_synth_sfload(synth, font, 1) == FLUID_FAILED ||
        fluid_player_add(player, song) != FLUID_OK) {
        return false;
    }
    fluid_player_set_loop(player, -1);
    fluid_player_play(player);
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = WriteSynth;
    want.userdata = synth;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

// Fills a callback from the Ogg Vorbis file, from its start again at its end; silence when the
// file gives nothing.
void ReadOgg(void* file, Uint8* stream, int bytes) {
    auto* ogg = static_cast<OggVorbis_File*>(file);
    const int channels = ov_info(ogg, -1)->channels;
    float* out = reinterpret_cast<float*>(stream);
    int frames = bytes / int(channels * sizeof(float));
    bool rewound = false;
    while (frames > 0) {
        float** pcm = nullptr;
        int section = 0;
        const long got = ov_read_float(ogg, &pcm, frames, &section);
        if (got > 0) {
            for (long i = 0; i < got; ++i)
                for (int c = 0; c < channels; ++c) *out++ = pcm[c][i];
            frames -= int(got);
            rewound = false;
        } else if (got == 0 && !rewound && ov_pcm_seek(ogg, 0) == 0) {
            rewound = true;
        } else {
            std::memset(out, 0, size_t(frames) * size_t(channels) * sizeof(float));
            return;
        }
    }
}

// Plays the Ogg Vorbis file at `path`, looping, until the program ends; false when it cannot.
bool PlayOgg(const char* path) {
    static OggVorbis_File ogg;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || ov_fopen(path, &ogg) != 0) return false;
    const vorbis_info* info = ov_info(&ogg, -1);
    SDL_AudioSpec want{};
    want.freq = int(info->rate);
    want.format = AUDIO_F32SYS;
    want.channels = Uint8(info->channels);
    want.samples = 1024;
    want.callback = ReadOgg;
    want.userdata = &ogg;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return false;
    SDL_PauseAudioDevice(device, 0);
    return true;
}
#endif

// Fills the rectangles with a colour of the frame's number and shows them alone.
void ShowChange(SDL_Window* window, long frame) {
    static const SDL_Rect kChanged[] = {
        {96, 160, 160, 128}, {320, 224, 32, 32}, {416, 96, 32, 40}, {512, 320, 32, 40}};
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return;
    const Uint32 colour = 0xFF000000u | ((Uint32(frame) * 2654435761u) >> 8);
    for (const SDL_Rect& rect : kChanged) SDL_FillRect(surface, &rect, colour);
    SDL_UpdateWindowSurfaceRects(window, kChanged, int(std::size(kChanged)));
}

}  // namespace

int main(int argc, char** argv) {
    const int window_width = Argument(argc, argv, 1, 640);
    const int window_height = Argument(argc, argv, 2, 480);
    const int screen_width = Argument(argc, argv, 3, window_width);
    const int screen_height = Argument(argc, argv, 4, window_height);
#ifdef MINIMAL_WINDOW_MUSIC
    const int change_every = 0;
#else
    const int change_every = argc > 6 ? std::max(0, std::atoi(argv[6])) : 0;
    if (change_every > 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window =
        SDL_CreateWindow("minimal window", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         window_width, window_height, SDL_WINDOW_SHOWN);
    if (window == nullptr) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 1;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool screenless = driver != nullptr && (std::strcmp(driver, "dummy") == 0 ||
                                                  std::strcmp(driver, "offscreen") == 0);
    // Shown in part, the window is drawn as the player draws it there: by SDL's software
    // renderer, whose target is the window's surface.
    SDL_Renderer* renderer = screenless || change_every > 0
                                 ? nullptr
                                 : SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
    if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                     SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height)
                 : nullptr;
    if (texture == nullptr) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 1;
    }
    const std::vector<uint32_t> frame(size_t(screen_width) * size_t(screen_height), 0xFF204060u);
    SDL_UpdateTexture(texture, nullptr, frame.data(), screen_width * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    std::fprintf(stderr, "pelta: first frame %lld cpu %lld\n", Micros(CLOCK_MONOTONIC),
                 Micros(CLOCK_PROCESS_CPUTIME_ID));
    std::fflush(stderr);
#ifdef MINIMAL_WINDOW_MUSIC
    const char* song = argc == 7 ? argv[6] : argc >= 8 ? argv[7] : "(no file)";
    if (argc < 7 || !(argc == 7 ? PlayOgg(argv[6]) : PlayMusic(argv[6], argv[7]))) {
        std::fprintf(stderr, "minimal music: cannot play %s\n", song);
        return 1;
    }
#endif
    SDL_Event event;
    const int rate = argc > 5 ? std::max(0, std::atoi(argv[5])) : 0;
    if (rate > 0) {
        const long long period_ns = 1'000'000'000LL / rate;
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        long frame_number = 0;
        for (bool quit = false; !quit;) {
            while (SDL_PollEvent(&event) != 0) quit = quit || event.type == SDL_QUIT;
            if (change_every > 0 && ++frame_number % change_every == 0)
                ShowChange(window, frame_number);
            next.tv_nsec += period_ns;
            next.tv_sec += next.tv_nsec / 1'000'000'000;
            next.tv_nsec %= 1'000'000'000;
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    } else {
        while (SDL_WaitEvent(&event) != 0 && event.type != SDL_QUIT) {
        }
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
