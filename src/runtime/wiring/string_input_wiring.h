#pragma once

// Connects the string-input box to the frame's drawing of the map events' parallel pages (the
// interpreters poll the box themselves).
void WireStringInput();
