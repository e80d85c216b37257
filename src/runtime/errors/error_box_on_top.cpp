/*
 * Fills the error box's hooks. Opening turns the screen mask off and flushes pending saves when
 * asked; waiting refreshes the debug window and handles hot keys after a key reset.
 */
#include "runtime/errors/error_box_on_top.h"

#include "core/errors/error_box.h"
#include "presentation/services/presentation_services.h"
#include "presentation/testplay/debug_window.h"
#include "runtime/hotkeys/hot_keys.h"
#include "save/services/save_services.h"

void ConnectErrorBox() {
    ErrorBoxReport& box = ErrorBox();
    box.Opening = [](bool flush) {
        SetMaskEnabled(0);
        if (flush) FlushSaveSlots();
    };
    box.Wait = [] {
        RefreshDebugWindow();
        if (WaitForErrorConfirmation() == ErrorWaitEnd::kResetKeys) HandleHotKeys();
    };
}
