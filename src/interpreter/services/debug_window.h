#pragma once

// The debug window of test play as the debug log's writers see it (the watches of variables
// and pictures, commands 106 and 107): whether it is open, and a request to show the log again
// at the end of the frame. The window belongs to screen presentation, above the interpreter, so
// these are declared here and defined by the presentation library
// (presentation/testplay/debug_window.cpp); the interpreter's CMakeLists puts it after the
// interpreter on every link line. Without a window (no test play, or it was closed) the first
// answers false and the request is kept for a window opened later.

bool DebugWindowIsOpen();
void RequestDebugWindowRefresh();
