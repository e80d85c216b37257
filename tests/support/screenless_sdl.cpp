/*
 * Starts the kit's SDL backend with SDL's dummy audio driver and a screenless video driver, and
 * feeds it synthetic input. UseScreenlessSdlWindow builds on StartScreenlessSdl, opens a window
 * and hands ownership to the kit through SetBackend. The push helpers post events on SDL's own
 * queue and fail the running test through gtest when SDL refuses one.
 */
#include "support/screenless_sdl.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "kit/backend/backend.h"

namespace test_support {

std::unique_ptr<kit::SdlBackend> StartScreenlessSdl(std::string* error) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    kit::SdlStartFailure why;
    // The dummy driver is tried first; `why` keeps the failure of the last driver tried, so the
    // error reports offscreen's failure.
    for (const char* driver : {"dummy", "offscreen"}) {
        ::setenv("SDL_VIDEODRIVER", driver, 1);
        if (auto backend = kit::SdlBackend::Create(&why)) return backend;
    }
    if (error != nullptr)
        *error = "SDL cannot start a screenless video driver here: " + why.sdl_error;
    return nullptr;
}

kit::SdlBackend* UseScreenlessSdlWindow(const std::string& title, std::string* error) {
    std::unique_ptr<kit::SdlBackend> sdl = StartScreenlessSdl(error);
    if (!sdl) return nullptr;
    kit::WindowSettings settings;
    settings.title = title;
    if (!sdl->OpenWindow(settings)) {
        if (error != nullptr) *error = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    // The pointer is taken before the move, since `sdl` is empty afterwards; the kit's backend
    // owns the object the returned pointer names.
    kit::SdlBackend* backend = sdl.get();
    kit::SetBackend(std::move(sdl));
    return backend;
}

void PushSdlEvent(SDL_Event event) {
    // ASSERT_EQ in a void helper returns from this helper only, so the caller keeps running after
    // a failed push.
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

void PushSdlKey(SDL_Scancode code, bool down) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = SDL_GetKeyFromScancode(code);
    PushSdlEvent(event);
}

void PushSdlFocusGained() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
    // The event names window 1, so it reaches a window that SDL numbered 1.
    event.window.windowID = 1;
    PushSdlEvent(event);
}

}  // namespace test_support
