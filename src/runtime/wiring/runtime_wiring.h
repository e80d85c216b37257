#pragma once

// Hands the interpreter's dispatch the table of commands that act on the world, fills the few
// named reports upward that the runtime answers (the device events' image reload, the pending
// saves, the error box), gives the variable store its view of the map's characters and the
// system values the world they act on, and connects the interpreters' run to the game's world.
// Called once before RunGame, and before the player makes a thread of its own (the kit's
// threads read the reports).
void WireSubsystems();
