#pragma once

// The window's sizes that the hot keys and the system values switch between, over the kit.
// Maximised means the frameless window that covers the display.

bool WindowIsMaximised();
void MaximiseWindow();
// Back from maximised to a bordered window.
void RestoreWindowFromMaximised();
// The usable area for a window on the display under the pointer (else the first display), in
// pixels; 0 x 0 when there is no display.
void DisplayClientSize(int& width, int& height);
