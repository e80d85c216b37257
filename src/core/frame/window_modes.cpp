/*
 * Carries out the window-size switches over the current kit backend. Maximising drops the border
 * before it maximises, and restoring un-maximises before it brings the border back. The display
 * size takes the display under the pointer and falls back to the first display.
 */
#include "core/frame/window_modes.h"

#include <vector>

#include "kit/backend/backend.h"

bool WindowIsMaximised() {
    return kit::CurrentBackend().IsWindowMaximized();
}

void MaximiseWindow() {
    kit::Backend& backend = kit::CurrentBackend();
    backend.SetBorderless(true);
    backend.MaximizeWindow();
}

void RestoreWindowFromMaximised() {
    kit::Backend& backend = kit::CurrentBackend();
    backend.RestoreWindow();
    backend.SetBorderless(false);
}

void DisplayClientSize(int& width, int& height) {
    const kit::Backend& backend = kit::CurrentBackend();
    const std::vector<kit::DesktopRect> displays = backend.Displays();
    const int index = backend.DisplayUnderPointer();
    // Zeroed first so that an empty display list leaves 0 x 0; an index outside the list, such as
    // a negative one, falls back to display 0.
    width = height = 0;
    if (index >= 0 && index < static_cast<int>(displays.size())) {
        width = displays[index].width;
        height = displays[index].height;
    } else if (!displays.empty()) {
        width = displays[0].width;
        height = displays[0].height;
    }
}
