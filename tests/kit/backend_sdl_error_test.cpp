// SDL's start failing when SDL could keep no text of why (its error text is null when it could
// not make room for one, as memory ran out at a player's start): the backend reports the failure
// with an empty reason instead of reading the null text.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

#include "kit/backend/sdl_backend.h"

namespace {

std::atomic<bool> error_text_lost{false};

}  // namespace

// The kit's calls of SDL_GetError come here (this program's own definition is bound before the
// library's): SDL's text, or none while error_text_lost holds.
extern "C" const char* SDL_GetError(void) {
    if (error_text_lost.load()) return nullptr;
    using GetError = const char* (*)();
    static const auto real = reinterpret_cast<GetError>(dlsym(RTLD_NEXT, "SDL_GetError"));
    return real();
}

namespace {

TEST(SdlBackendStart, AFailedStartWhoseErrorTextWasLostHasAnEmptyReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // No such driver: SDL's start fails.
            setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
            error_text_lost = true;
            kit::SdlStartFailure failure;
            failure.sdl_error = "unchanged";
            const bool refused = kit::SdlBackend::Create(&failure) == nullptr;
            _exit(refused && failure.sdl_error.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
