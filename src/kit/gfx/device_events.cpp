#include "kit/gfx/device_events.h"

namespace kit {

DeviceEventsReport& DeviceEvents() {
    static DeviceEventsReport report;
    return report;
}

void ResetDeviceEvents() {
    DeviceEvents() = DeviceEventsReport{};
}

namespace {
void Report(DeviceChange change) {
    // A copy, so the reload may replace the report while it runs.
    const std::function<void(DeviceChange)> reload = DeviceEvents().ReloadImages;
    reload(change);
}
}  // namespace

void NotifyDeviceRestored() {
    Report(DeviceChange::kRestored);
}

void NotifyScreenModeChanged() {
    Report(DeviceChange::kScreenModeChanged);
}

}  // namespace kit
