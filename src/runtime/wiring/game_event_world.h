#pragma once

// The world the interpreters of the running game act in: the current map schedules the main
// interpreter's work and answers for its events and characters, the screen closes its windows
// and transition when the main event is ended from outside, and the downloads say whether a job
// still runs. The runtime's wiring connects it (ConnectEventWorld).

class EventWorld;

EventWorld& GameEventWorld();
