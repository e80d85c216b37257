#pragma once

// The choice window shows the choices of a show-choices command, one line per choice, in a
// frame cut from a nine-piece image, with a blinking nine-piece cursor over the highlighted
// line. Up and down (or the mouse) move the cursor; decide, cancel, or the left and right keys
// when the command allows them close it, and the result goes to the waiting interpreter as
// the branch state of the command's indent. The one window of the run lives with the game's
// records (Game().Part<ChoiceWindow>()).
//
// Positions are game pixels; they are multiplied by the window scale only when drawn.

#include <cstdint>
#include <vector>

#include "kit/gfx/owned_image.h"
#include "presentation/text/text_renderer.h"

struct ChoiceWindow {
    ChoiceWindow() { Renderer.ChoiceLayout = true; }

    TextRenderer Renderer;  // one line per choice
    int32_t SkinShown = 0;  // 1: the frame fades in when the window is placed
    bool IsOpen = false;
    // The frame image, then its 9 pieces row by row. Replacing the window deletes them.
    std::vector<kit::OwnedImage> SkinPieces;
    // The cursor image, then its pieces: 3 across, 3 x CursorFrames down; frame f uses
    // 9f + 1 .. 9f + 9.
    std::vector<kit::OwnedImage> CursorPieces;
    int32_t SkinPieceWidth = 0;
    int32_t CursorPieceWidth = 0;
    int32_t SkinPieceHeight = 0;
    int32_t CursorPieceHeight = 0;
    int32_t CursorFrames = 1;
    int32_t CursorAnimCounter = 0;
    int32_t SkinAlpha = 0;
    int32_t BlinkPhase = 0;
    int32_t CursorAlpha = 0;
    int32_t Cursor = 0;  // the highlighted line; 98..100 and the cancel value when closing
    int32_t IsPlaced = 0;
    int32_t WindowX = 0;  // left of the text area
    int32_t WindowY = 0;  // top of the window
    int32_t WindowWidth = 0;
    int32_t WindowHeight = 0;
    int32_t OpenDelay = 0;
    bool SkinLoaded = false;
    bool CursorLoaded = false;
};

ChoiceWindow& TheChoiceWindow();

// Special cursor values a close can deliver (plus 2 in the branch state).
constexpr int32_t kChoiceLeftKey = 98;
constexpr int32_t kChoiceRightKey = 99;
constexpr int32_t kChoiceForcedClose = 100;

// A rectangle in game pixels, right and bottom exclusive.
struct ChoiceRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

// The frame around the list and the cursor over `line`, as the window draws them.
ChoiceRect ChoiceFrameRect(const ChoiceWindow& w);
ChoiceRect ChoiceCursorRect(const ChoiceWindow& w, int32_t line);

// Lays the list out and picks the first cursor; may close the window at once when no choice
// can be shown.
void OpenChoiceWindow();
void PlaceChoiceWindow();
// Deletes every image of the frame and the cursor.
void FreeChoiceSkin();
