#include "kit/backend/backend.h"

#include <atomic>
#include <mutex>

#include "kit/backend/headless_backend.h"

namespace kit {

namespace {

// The one platform object of the process. It is no game state: replacing it is how a test or
// the player's start-up chooses where frames, input and time come from.
std::unique_ptr<Backend>& BackendSlot() {
    static std::unique_ptr<Backend> backend;
    return backend;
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
