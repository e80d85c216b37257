#pragma once

// The screenshot key: the frame just drawn is written as a PNG file in the program folder, a
// notice is shown, and the game waits for a key.

#include <string>

// Takes the screenshot and waits until the player confirms it, presses F11 or F12 (handled
// from the wait), or closes the window.
void TakeScreenshotAndWait();

// Writes the current drawing screen as a PNG file; false when it cannot be written.
bool WriteScreenshot(const std::string& path);
