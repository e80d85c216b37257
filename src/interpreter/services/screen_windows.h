#pragma once

// What the interpreters ask of the screen when the main event is ended from outside: the
// message and choice windows close, a transition that holds the game ends at once. Screen
// presentation sits above the interpreter, so these are declared here and defined by the
// presentation library (presentation/windows/message_window.cpp, choice_window.cpp,
// presentation/transition/screen_transition.cpp); the interpreter's CMakeLists puts it after
// the interpreter on every link line.

void CloseMessageWindow();
void CloseChoiceWindow();
// Ends a running transition at once.
void CancelTransition();
