#pragma once

// A library that ends the process with exit on a thread beside the game's (the OpenMP runtime
// that FluidSynth starts, refused memory as the MIDI module's libraries are mapped or as it
// renders in the mix) begins the process's exit there while the game's thread goes on: the
// exit's destructors free the game's state, the message dictionary, the audio system and the
// synthesizer under that thread and under the library's own frames, and the process crashed
// there instead of ending. The check registered here ends the process at once, with status 1
// and no word of its own (the library said its line), when the exit began on a thread other
// than the process's first, the game's; an exit begun there runs as before.

namespace kit {

// Registers the check again. The exit calls what was registered last first, so the check comes
// before the destructors of everything made before this call: the player calls it as it begins
// and again once the start has made what the frames use. A registration refused for want of
// memory leaves the exit as it was.
void CheckExitsOffTheGameThread();

}  // namespace kit
