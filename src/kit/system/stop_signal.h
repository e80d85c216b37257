#pragma once

// The signals that ask the player to stop (SIGTERM, SIGINT, SIGHUP: a kill, Ctrl+C, a closed
// terminal or an ended session). Each is taken as a request to close the game, as the window's
// close button is: the game shuts down in order and writes its settings. A stop asked for this
// way has no person in front of it, so nothing on the way out may wait for an answer.

namespace kit {

// Installs the handlers. Called before SDL starts, so that SDL leaves these signals to them.
void CatchStopSignals();

// The signal that asked the player to stop, or 0 while none has.
int StopSignal();

// For tests: as if `signal` had arrived (0 forgets it).
void SetStopSignalForTest(int signal);

}  // namespace kit
