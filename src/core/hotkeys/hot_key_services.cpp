/*
 * Builds the hot keys' default services over the kit backend and the subsystem hooks, and keeps
 * one shared table of them that subsystems may overwrite entry by entry.
 */
#include <vector>

#include "core/game_state.h"
#include "core/hotkeys/hot_keys.h"
#include "core/startup/subsystem_hooks.h"
#include "kit/backend/backend.h"

namespace {

HotKeyServices MakeDefaults() {
    HotKeyServices s;
    s.IsMaximised = [] { return kit::CurrentBackend().IsWindowMaximized(); };
    // Same order as the window-mode functions: borderless before maximising here, and un-maximise
    // before restoring the border below.
    s.Maximise = [] {
        kit::Backend& backend = kit::CurrentBackend();
        backend.SetBorderless(true);
        backend.MaximizeWindow();
    };
    s.Restore = [] {
        kit::Backend& backend = kit::CurrentBackend();
        backend.RestoreWindow();
        backend.SetBorderless(false);
    };
    // Picks the display under the pointer, else display 0, else 0 x 0 when no display exists.
    s.DisplayClientSize = [](int& width, int& height) {
        const kit::Backend& backend = kit::CurrentBackend();
        const std::vector<kit::DesktopRect> displays = backend.Displays();
        const int index = backend.DisplayUnderPointer();
        width = height = 0;
        if (index >= 0 && index < static_cast<int>(displays.size())) {
            width = displays[index].width;
            height = displays[index].height;
        } else if (!displays.empty()) {
            width = displays[0].width;
            height = displays[0].height;
        }
    };
    // The colour and size arguments are ignored; the text goes through the debug text hook in its
    // own face, and the width below is measured the same way.
    s.DrawText = [](int x, int y, const std::string& text, kit::Colour, int) {
        Hooks().DrawDebugText(x, y, text);
    };
    s.TextWidth = [](const std::string& text, int) { return Hooks().DebugTextWidth(text); };
    return s;
}

}  // namespace

HotKeyServices& HotKeyLinks() {
    // Built from the defaults on the first call; entries replaced later persist until
    // ResetHotKeyLinks.
    static HotKeyServices services = MakeDefaults();
    return services;
}

void ResetHotKeyLinks() {
    // Assigns a fresh default table into the same static object, so references from HotKeyLinks
    // stay valid, but every installed service is lost.
    HotKeyLinks() = MakeDefaults();
}
