#pragma once

// The message window shows the text of a show-message command: its text renderer reveals and
// draws the text, a key-wait cursor blinks while the text waits for the player, and when the
// window closes it releases the interpreter that waits for it. It draws no frame of its own.
// The one window of the run lives with the game's records (Game().Part<MessageWindow>()).

#include <cstdint>

#include "kit/gfx/owned_image.h"
#include "presentation/text/text_renderer.h"

struct MessageWindow {
    TextRenderer Renderer;
    bool IsOpen = false;
    bool ShowWaitCursor = false;
    // The key-wait cursor's frames, one below the other; replacing the window deletes it.
    kit::OwnedImage WaitCursorImage;
    int32_t IsPlaced = 0;
    int32_t OpenDelay = 0;
    int32_t WaitCursorCounter = 0;
    int32_t WaitCursorFrames = 1;
    int32_t WaitCursorWidth = 0;
    int32_t WaitCursorHeight = 0;
    bool WaitCursorLoaded = false;
};

MessageWindow& TheMessageWindow();
// Deletes the key-wait cursor's image (the window's one image).
void FreeMessageSkin();

void BeginMessageText();
void PlaceMessageWindow();
