/*
 * Installs the string-input box's drawing function into the map hook table.
 */
#include "runtime/wiring/string_input_wiring.h"

#include "interpreter/string_input/string_input_box.h"
#include "map/current_map/map_services.h"

void WireStringInput() {
    MapHooks().DrawStringInput = DrawStringInput;
}
