#include "kit/gfx/device_events.h"

namespace kit {
namespace {
std::function<void()>& Callback() {
    static std::function<void()> callback;
    return callback;
}
}  // namespace

void SetDeviceRestoredCallback(std::function<void()> callback) {
    Callback() = std::move(callback);
}

void NotifyDeviceRestored() {
    // A copy, so the routine may replace itself while it runs.
    std::function<void()> callback = Callback();
    if (callback) callback();
}

}  // namespace kit
