#pragma once

// What the two test-play views (the picture inspector on F7 and the variable viewer on F9) share:
// each takes over the main loop until it is left. It draws over a copy of the screen as it was
// when the view opened, under a black box blended at 190, in the debug font, flips, and polls
// the input itself every 16 ms while the window's messages are processed; the game does not
// advance meanwhile. Closing the main window ends the game and leaves the view at once.

#include <string>

#include "kit/gfx/owned_image.h"
#include "kit/gfx/pixel.h"

class DebugViewScreen {
  public:
    // Copies the back buffer (the frame just drawn).
    DebugViewScreen();
    // Puts the copy back (the next flip shows the game again), deletes it, and sets the text
    // size back.
    ~DebugViewScreen();
    DebugViewScreen(const DebugViewScreen&) = delete;
    DebugViewScreen& operator=(const DebugViewScreen&) = delete;

    // A fresh page: the copy, then the black box over it.
    void BeginPage();
    void Text(int x, int y, const std::string& text, kit::Colour colour);
    // Shows the page.
    void Show();
    // Waits 16 ms, processes the window's messages and updates the input. False when the main
    // window was closed: the game ends (its run state is -1) and the view must be left.
    bool Poll();

  private:
    kit::OwnedImage copy_;
};

// Colours the views write in.
inline constexpr kit::Colour kViewWhite = kit::MakeColour(255, 255, 255);
inline constexpr kit::Colour kViewHeader = kit::MakeColour(255, 255, 111);
inline constexpr kit::Colour kViewGrey = kit::MakeColour(220, 220, 220);
