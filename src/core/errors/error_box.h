#pragma once

// The error screen's report upward. The core logs a run-time error and keeps its text; the box
// over the game and the wait for the player belong to the game on top of every subsystem, which
// switches the screen mask off and writes the pending saves before the error is logged, draws
// the box, refreshes the debug window and lets F11 and F12 act while it waits. Until the game
// connects its own, the core draws the box over the kit and waits for the confirmation alone; a
// test stands in for the display or the player here.

#include <functional>
#include <string>

struct ErrorBoxReport {
    // Before the error is logged; `flush` asks for the pending saves to be written. The core
    // holds neither the screen mask nor the saves, so by default nothing happens here.
    std::function<void(bool flush)> Opening;
    // Draws the box and its three lines on the drawing screen (DrawErrorBoxOverKit by default).
    std::function<void(const std::string&, const std::string&, const std::string&)> Draw;
    // After the box is shown: waits for the player to confirm it (WaitForErrorConfirmation by
    // default).
    std::function<void()> Wait;
};

ErrorBoxReport& ErrorBox();
// Puts the core's own box and wait back.
void ResetErrorBox();

// How the wait at the error box ended.
enum class ErrorWaitEnd {
    kConfirmed,    // the decide button or the left mouse button, pressed or held long enough
    kResetKeys,    // F11 or F12 held: the hot keys act on them
    kWindowClosed  // the game ends
};
// The wait for the player's confirmation: reads the input about 60 times a second until the
// decide button or the left mouse button is pressed, or held for ten passes more, or F11 or F12
// is held. A window closed meanwhile ends the game.
ErrorWaitEnd WaitForErrorConfirmation();
