#pragma once

// The SDL backend for tests that drive it without a display: SDL's dummy video driver (or its
// offscreen one where the dummy cannot start) and its dummy audio driver.

#include <SDL.h>

#include <memory>
#include <string>

#include "kit/backend/sdl_backend.h"

namespace test_support {

// The backend, or null with `error` set when SDL has no screenless driver here: the caller
// skips its test.
std::unique_ptr<kit::SdlBackend> StartScreenlessSdl(std::string* error = nullptr);

// The same with a window titled `title` open, made the kit's backend. Null, with `error` set,
// when SDL or the window cannot start.
kit::SdlBackend* UseScreenlessSdlWindow(const std::string& title, std::string* error);

// Synthetic events, as SDL would deliver them to the window: a failed push fails the test.
void PushSdlEvent(SDL_Event event);
void PushSdlKey(SDL_Scancode code, bool down);
// The dummy driver gives no window the focus by itself: tests push this one first.
void PushSdlFocusGained();

}  // namespace test_support
