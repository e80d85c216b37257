#pragma once

// Connects the string-input box to the string command, the frame's drawing (the main
// interpreter, the map events' parallel pages, the parallel common events) and the font
// services' face for the box.
void WireStringInput();
