#pragma once

// The renderer's report upward that the images the game made must be made again: after the
// drawing device was restored, or after the screen mode changed. The images belong to the game
// above the kit (window skins, caches, pictures, transitions), so the player connects its reload
// here when it wires the game, and the hook census checks that it did. A software renderer never
// loses its device: the restore is raised by a test (or a future GPU backend); the change of
// screen mode is raised by the code that switches between window and full screen.

#include <functional>

namespace kit {

enum class DeviceChange {
    kRestored,           // the device came back: every image is refilled in place
    kScreenModeChanged,  // window and full screen swapped: every image is made anew
};

struct DeviceEventsReport {
    // Makes the game's images again after `change`. The kit holds none of them, so by default
    // nothing happens here.
    std::function<void(DeviceChange change)> ReloadImages = [](DeviceChange) {};
};

DeviceEventsReport& DeviceEvents();
// Puts the report back to its default.
void ResetDeviceEvents();

// Report the change, as the backend does after restoring the device and the screen-mode switch
// does after the window changed.
void NotifyDeviceRestored();
void NotifyScreenModeChanged();

}  // namespace kit
