#pragma once

// The string-input boxes of the map events' parallel pages, in map-event order (the frame draws
// them near its end). The box itself is the string-input box of the interpreter library.

void DrawParallelPageStringInputs();
