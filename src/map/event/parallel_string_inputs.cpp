/*
 * Draws a string-input box for every parallel-page interpreter, event by event in map order, then
 * interpreter by interpreter.
 */
#include "map/event/parallel_string_inputs.h"

#include "interpreter/string_input/string_input_box.h"
#include "map/current_map/game_current_map.h"
#include "map/event/game_event.h"

void DrawParallelPageStringInputs() {
    for (Game_Event& e : CurrentMap().MapEvents) {
        for (Game_EventInterpreter& in : e.ParallelInterpreters) DrawStringInput(in);
    }
}
