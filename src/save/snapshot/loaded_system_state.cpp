/*
 * Applies a SystemState just read from a save to the layers above the core, with each step gated
 * on the save's format version.
 */
#include "save/snapshot/loaded_system_state.h"

#include "core/system/system_state.h"
#include "interpreter/text/message_text.h"
#include "kit/input/input.h"
#include "presentation/effects/screen_effects.h"

void ApplyLoadedSystemState(SystemState& state, int format_version) {
    if (format_version <= 124) {
        state.PanoramaFile = ConvertOldControlTokens(state.PanoramaFile);
        state.FogFile = ConvertOldControlTokens(state.FogFile);
        for (std::string& text : state.SaveOnlyTexts) text = ConvertOldControlTokens(text);
    }
    // Saves before format 109 leave the cursor as it currently is.
    if (format_version >= 109) kit::SetMouseCursorShown(state.MouseCursorShown != 0);
    if (format_version >= 137) EnsureEffectScreen();
}
