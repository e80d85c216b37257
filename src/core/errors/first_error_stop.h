#pragma once

// Work over many items (a range of variables, pictures or database rows) stops at its first
// error and once the game is ending. Without it a range running past the end of a variable set
// shows one error per remaining target, and after the player closed the window on an error
// screen runs through every remaining target unseen, keeping the process busy long after it
// was asked to end.

#include <cstdint>

class FirstErrorStop {
  public:
    // Counts from the errors reported so far.
    FirstErrorStop();
    // True once an error was reported after construction (shown or kept quiet) or the game is
    // ending (run state -1).
    bool Reached() const;

  private:
    uint64_t errors_at_start_;
};

// True once the game is ending: the window closed, also while an error screen was shown.
bool GameIsEnding();
