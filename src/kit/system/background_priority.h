#pragma once

// Work a thread does ahead of its need (reading the font configuration) gives way to the game's
// own thread: where both share one
// busy core, the frames, the first one above all, come first, and the work fills the time the
// game thread sleeps between them. Where there are cores to spare nothing changes.

namespace kit {

// Lowers the scheduling priority of the calling thread alone (not of the process or its other
// threads), fifteen steps of niceness below its own and at most to the lowest; it never raises
// it. A thread cannot raise it again: call it only on threads made for such work.
void GiveWayToTheGameThread();

}  // namespace kit
