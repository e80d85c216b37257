#include "runtime/wiring/string_input_wiring.h"

#include <string>

#include "core/startup/subsystem_hooks.h"
#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/interpreter/interpreter_records.h"
#include "interpreter/string_input/string_input_box.h"
#include "map/current_map/map_services.h"
#include "presentation/fonts/font_cache.h"

void WireStringInput() {
    InterpreterLinks& links = Links();
    links.StartStringInput = [](int32_t max_length, bool cancellable, const std::string& initial) {
        return OpenStringInput(max_length, cancellable, initial, FontCacheState().KeyInputFontFace);
    };
    links.PollStringInput = PollStringInput;
    links.DeleteStringInput = DeleteStringInput;

    SubsystemHooks& hooks = Hooks();
    // The main interpreter's box is the first drawn in a frame: entries left behind by a reset
    // are dropped there, before any box is drawn.
    hooks.DrawStringInput = [] {
        SettleStringInputs();
        DrawStringInput(MainInterpreter());
    };
    hooks.DrawCommonEventTriggerInput = [] {
        for (CommonEventTrigger& trigger : Interpreters().CommonEventTriggers) {
            if (trigger.IsActive()) DrawStringInput(trigger.Interpreter.front());
        }
    };
    MapHooks().DrawStringInput = DrawStringInput;
}
