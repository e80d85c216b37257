#pragma once

// Connects the string-input box to the interpreters that poll it and to the frame's drawing
// (the main interpreter, the map events' parallel pages, the parallel common events).
void WireStringInput();
