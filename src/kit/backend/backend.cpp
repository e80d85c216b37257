#include "kit/backend/backend.h"

#include <atomic>
#include <mutex>

#include "kit/backend/headless_backend.h"

namespace kit {

namespace {

// The one platform object of the process. It is no game state: replacing it is how a test or
// the player's start-up chooses where frames, input and time come from. Never destroyed at exit:
// the game state destroyed then may still reach it, and after the display's connection broke
// the backend could not close its window anyway. The player ends it itself (SetBackend(nullptr))
// when it leaves main.
std::unique_ptr<Backend>& BackendSlot() {
    static auto* backend = new std::unique_ptr<Backend>();
    return *backend;
}

}  // namespace

void SetBackend(std::unique_ptr<Backend> backend) {
    BackendSlot() = std::move(backend);
}

Backend& CurrentBackend() {
    auto& slot = BackendSlot();
    if (!slot) slot = std::make_unique<HeadlessBackend>();
    return *slot;
}

}  // namespace kit
