#pragma once

// The renderer's notice that its drawing device was restored. A software renderer never loses
// its device, so the notice only comes when a test (or a future GPU backend) raises it; the
// runtime registers the routine that reloads its images.

#include <functional>

namespace kit {

// Replaces the routine run after the device was restored (an empty function removes it).
void SetDeviceRestoredCallback(std::function<void()> callback);
// Runs the registered routine, as the backend does after restoring the device.
void NotifyDeviceRestored();

}  // namespace kit
