#pragma once

// The SDL backend for tests that drive it without a display: SDL's dummy video driver (or its
// offscreen one where the dummy cannot start) and its dummy audio driver.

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

}  // namespace test_support
