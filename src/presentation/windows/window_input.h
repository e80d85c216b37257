#pragma once

// The confirm inputs the windows react to, as edges: pressed in this frame and not in the
// last one. Each window keeps its own "last held" flags so that it sees every edge once.

struct WindowPresses {
    bool decide = false;
    bool cancel = false;
    bool mouse_left = false;
};

// Samples the held state now and updates the three "was held" flags.
WindowPresses SampleWindowPresses(bool& decide_was, bool& cancel_was, bool& mouse_was);
