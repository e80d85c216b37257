#include "runtime/wiring/string_input_wiring.h"

#include "interpreter/interpreter/interpreter_links.h"
#include "interpreter/string_input/string_input_box.h"
#include "map/current_map/map_services.h"

void WireStringInput() {
    InterpreterLinks& links = Links();
    links.PollStringInput = PollStringInput;
    links.DeleteStringInput = DeleteStringInput;

    MapHooks().DrawStringInput = DrawStringInput;
}
