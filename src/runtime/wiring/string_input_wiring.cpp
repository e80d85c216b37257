#include "runtime/wiring/string_input_wiring.h"

#include <string>

#include "interpreter/interpreter/interpreter_links.h"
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

    MapHooks().DrawStringInput = DrawStringInput;
}
